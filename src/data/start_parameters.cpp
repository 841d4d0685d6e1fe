/*
 * Handles the setting chores of each program start and applies the outlet-type presets.
 * start_parameters reads the two names shown on the main screen, writes the first-start defaults
 * and the values forced at each start, and then swaps in a downloaded launcher. apply_outlet_type
 * writes the preset Hide flags, menuType and pointType. Every read and write goes through
 * read_setting and write_setting.
 */
#include "data/start_parameters.h"

#include <QFile>
#include <utility>
#include <vector>

#include "data/diag_log.h"
#include "data/settings_store.h"

namespace {
// Writes the pairs in order and stops at the first failure.
bool write_all(const std::vector<std::pair<QString, QString>>& values, QString* error) {
    for (const auto& [name, value] : values) {
        if (!write_setting(name, value, error)) {
            return false;
        }
    }
    return true;
}

// The empty fallback makes a missing value and a stored empty value both count as empty, which
// reading with the catalogue default would hide.
bool is_empty_setting(const QString& name) {
    return read_setting(name, QString()).isEmpty();
}

bool write_start_defaults(QString* error) {
    // The catalogue default of "saveLogin" is "1", so only an explicit empty fallback tells a first
    // start apart.
    if (is_empty_setting("saveLogin") &&
        !write_all({{"saveLogin", "1"}, {"format_sale", "1"}, {"chat", "0"}, {"quality_visible", "0"}},
                   error)) {
        return false;
    }
    std::vector<std::pair<QString, QString>> forced;
    // Example on a first start: the block above writes four values, so this pass finds format_sale
    // = "1" and quality_visible = "0" and adds only search_in_global and default_lang. A stored
    // format_sale of "0" is also forced back to "1".
    const QString format_sale = read_setting("format_sale", QString());
    if (format_sale.isEmpty() || format_sale == "0") {
        forced.push_back({"format_sale", "1"});
    }
    if (is_empty_setting("quality_visible")) {
        forced.push_back({"quality_visible", "0"});
    }
    if (is_empty_setting("search_in_global")) {
        forced.push_back({"search_in_global", "1"});
    }
    if (is_empty_setting("default_lang")) {
        forced.push_back({"default_lang", "0"});
    }
    return write_all(forced, error);
}

// A launcher downloaded as "Brisola_Start_new.exe" replaces "Brisola_Start.exe" once. The copy goes
// to a side file first so that a failed copy never leaves the folder without a launcher; any failure
// leaves the mark unset and the next start tries again.
void install_new_launcher(const QString& exe_dir) {
    const QString fresh = exe_dir + "/Brisola_Start_new.exe";
    const QString target = exe_dir + "/Brisola_Start.exe";
    const QString side = target + ".copy";
    // A "1" mark means the new launcher was already installed, so a fresh file left in the folder
    // is not copied again.
    if (!QFile::exists(fresh) || read_setting("Brisola_Start_new", QString()) == "1") {
        return;
    }
    QFile::remove(side);
    if (!QFile::copy(fresh, side)) {
        return;
    }
    // QFile::rename does not overwrite an existing file, so the old launcher is removed first.
    QFile::remove(target);
    if (!QFile::rename(side, target)) {
        QFile::remove(side);
        return;
    }
    // The result is not checked. If the mark is not stored, the next start finds it unset and
    // copies the launcher again.
    write_setting("Brisola_Start_new", "1");
}
}  // namespace

bool start_parameters(const app_state& state, start_names* names) {
    if (names) {
        // The names are read before any defaults are written, and a missing name gives its empty
        // catalogue default.
        names->ap_name = read_setting("AP_NAME");
        names->wp_name = read_setting("WP_NAME");
    }
    QString error;
    const bool written = write_start_defaults(&error);
    if (!written) {
        diag_log("Произошла ошибка при установке стартовых параметров! " + error);
    }
    // The launcher step runs whatever the defaults gave, and its outcome does not affect the
    // return value.
    install_new_launcher(state.exe_dir);
    return written;
}

QStringList outlet_type_names() {
    return {"Не выбрано",        "Ресторан, Кафе", "Фастфуд, Столовая",
            "Розничный магазин", "Салон Красоты",  "Бильярд, Караоке, Баня"};
}

// Example: index 2 sets HideBarcode, HideGuest, HideObject and HideService to "1", keeps
// HideDiscount and menuType at "0", and appends pointType = "2". Indexes 0 and 4 leave every flag
// at "0".
bool apply_outlet_type(int index) {
    if (index < 0 || index >= outlet_type_names().size()) {
        return false;
    }
    std::vector<std::pair<QString, QString>> values = {{"HideBarcode", "0"},  {"HideGuest", "0"},
                                                       {"HideObject", "0"},   {"HideService", "0"},
                                                       {"HideDiscount", "0"}, {"menuType", "0"}};
    // Changes only names already in the list; any other name is ignored.
    auto set = [&values](const QString& name, const QString& value) {
        for (auto& entry : values) {
            if (entry.first == name) {
                entry.second = value;
            }
        }
    };
    switch (index) {
        case 1:
        case 5:
            set("HideBarcode", "1");
            break;
        case 2:
            for (const char* name : {"HideBarcode", "HideGuest", "HideObject", "HideService"}) {
                set(name, "1");
            }
            break;
        case 3:
            for (const char* name : {"HideGuest", "HideObject", "HideService", "menuType"}) {
                set(name, "1");
            }
            break;
        default:
            break;
    }
    values.push_back({"pointType", QString::number(index)});
    QString error;
    // write_all stops at the first failure, so the values before it stay written; the error text
    // is dropped here.
    return write_all(values, &error);
}
