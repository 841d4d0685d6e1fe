/*
 * Keeps per-workstation settings as text in two INI files and reads them back, choosing one of
 * three stored forms for each name. A value is either sealed by ProtectedStore, written as plain
 * text, or scrambled with the installation key and written as four hex digits per code unit. A
 * process-wide store is created lazily from the deployment key unless one was installed first, and
 * the free read_setting and write_setting helpers all go through it. The store's mutex serialises
 * every read and write. Defaults for absent values come from the settings catalogue.
 */
#include "data/settings_store.h"

#include <QDir>
#include <QStandardPaths>

#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/settings_catalog.h"

// The key position starts at 1: with key "abc", text unit 0 is shifted by 'b', unit 1 by 'c' and
// unit 2 by 'a'. The char16_t cast wraps both the sum and the difference, so decoding undoes
// encoding for every unit value. An empty key returns an empty string instead of dividing by zero.
QString scramble_text(const QString& text, const QString& key, bool decode) {
    if (key.isEmpty()) {
        return QString();
    }
    QString result(text.size(), QChar());
    const qsizetype length = key.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t k = key.at((i + 1) % length).unicode();
        const char16_t c = text.at(i).unicode();
        result[i] = QChar(static_cast<char16_t>(decode ? c - k : c + k));
    }
    return result;
}

namespace {
const QStringList& plain_names() {
    static const QStringList names = {"proxy_url",        "develop_url",   "local_version",
                                      "auto_run",         "FR_PORT_COM",   "FR_PORT_BaudRate",
                                      "launcher_version", "server_version"};
    return names;
}

// Each UTF-16 unit becomes exactly four lowercase hex digits; for example, unit 0x41 becomes
// "0041". The stored text therefore has four times as many characters as the input.
QString to_hex_units(const QString& text) {
    QString hex;
    hex.reserve(text.size() * 4);
    for (QChar c : text) {
        hex += QString::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return hex;
}

// This is the inverse of to_hex_units. It rejects a length that is not a multiple of 4 or any
// group that is not hex, and leaves *text untouched in both cases. Four hex digits never exceed
// 0xffff, so the cast to char16_t loses nothing.
bool from_hex_units(const QString& hex, QString* text) {
    if (hex.size() % 4 != 0) {
        return false;
    }
    QString out(hex.size() / 4, QChar());
    for (qsizetype i = 0; i < out.size(); ++i) {
        bool ok = false;
        const uint unit = QStringView(hex).mid(i * 4, 4).toUInt(&ok, 16);
        if (!ok) {
            return false;
        }
        out[i] = QChar(static_cast<char16_t>(unit));
    }
    *text = out;
    return true;
}
}  // namespace

// The folder is created before the two QSettings objects are bound to files inside it.
SettingsStore::SettingsStore(const QString& folder, const QString& scramble_key)
    : folder_(folder), key_(scramble_key), protected_(folder) {
    QDir().mkpath(folder_);
    terminal_ = std::make_unique<QSettings>(folder_ + "/Brisola.ini", QSettings::IniFormat);
    launcher_ = std::make_unique<QSettings>(folder_ + "/Brisola_launcher.ini", QSettings::IniFormat);
}

bool SettingsStore::is_plain_name(const QString& name) {
    return plain_names().contains(name);
}

// These four names are also in plain_names, so every launcher value is written unscrambled.
bool SettingsStore::is_launcher_name(const QString& name) {
    return name == "local_version" || name == "auto_run" || name == "launcher_version" ||
           name == "server_version";
}

QSettings& SettingsStore::file_for(const QString& name) const {
    return is_launcher_name(name) ? *launcher_ : *terminal_;
}

// The checks run in a fixed order: protected first, then plain, then scrambled. A value that fails
// to unseal, is not valid hex, or cannot be unscrambled because no key is set returns the fallback
// rather than unreadable text.
QString SettingsStore::read(const QString& name, const QString& fallback) const {
    QMutexLocker lock(&mutex_);
    const QVariant stored = file_for(name).value(name);
    if (!stored.isValid()) {
        return fallback;
    }
    const QString text = stored.toString();
    if (ProtectedStore::is_protected_setting(name)) {
        QString clear;
        QString error;
        if (!protected_.open(text, &clear, &error)) {
            diag_log("Не удалось прочитать защищённую настройку " + name + ": " + error);
            return fallback;
        }
        return clear;
    }
    if (is_plain_name(name)) {
        return text;
    }
    QString scrambled;
    if (key_.isEmpty() || !from_hex_units(text, &scrambled)) {
        return fallback;
    }
    return scramble_text(scrambled, key_, true);
}

// The file is written only when no reason was recorded. sync() flushes at once, so the status
// check reports a failed write to this caller instead of leaving it to a later flush.
bool SettingsStore::write(const QString& name, const QString& value, QString* error) {
    QMutexLocker lock(&mutex_);
    QString why;
    QString stored;
    if (ProtectedStore::is_protected_setting(name)) {
        if (!protected_.seal(value, &stored, &why)) {
            stored.clear();
        }
    } else if (is_plain_name(name)) {
        stored = value;
    } else if (key_.isEmpty()) {
        why = "не задан ключ настроек";
    } else {
        stored = to_hex_units(scramble_text(value, key_, false));
    }
    if (why.isEmpty()) {
        QSettings& file = file_for(name);
        file.setValue(name, stored);
        file.sync();
        if (file.status() != QSettings::NoError) {
            why = "не удалось записать файл настроек " + file.fileName();
        }
    }
    if (!why.isEmpty() && error) {
        *error = why;
    }
    return why.isEmpty();
}

// Returns the raw text without unsealing or unscrambling it.
QString SettingsStore::stored_form(const QString& name) const {
    QMutexLocker lock(&mutex_);
    return file_for(name).value(name).toString();
}

QString default_settings_folder() {
    const QString from_env = qEnvironmentVariable("BRISOLA_CONFIG_DIR");
    if (!from_env.isEmpty()) {
        return from_env;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Brisola";
}

namespace {
// A function-local holder shared by install_settings_store and settings_store.
std::shared_ptr<SettingsStore>& store_slot() {
    static std::shared_ptr<SettingsStore> store;
    return store;
}
}  // namespace

void install_settings_store(std::shared_ptr<SettingsStore> store) {
    store_slot() = std::move(store);
}

// When no store has been installed, the first call builds one from default_settings_folder() and
// the deployment's scramble key. Every call after that returns the same store until another store
// is installed.
SettingsStore& settings_store() {
    auto& store = store_slot();
    if (!store) {
        store = std::make_shared<SettingsStore>(default_settings_folder(), deployment().scramble_key());
    }
    return *store;
}

QString setting_default(const QString& name) {
    return catalog_default(name);
}

// The catalogue default is the fallback, so a missing value reads as its documented default; for
// example, "btn_w" reads as "125".
QString read_setting(const QString& name) {
    return read_setting(name, setting_default(name));
}

QString read_setting(const QString& name, const QString& fallback) {
    return settings_store().read(name, fallback);
}

bool write_setting(const QString& name, const QString& value, QString* error) {
    return settings_store().write(name, value, error);
}

// The fallback is passed as text, so a missing value parses back to the fallback. The text is
// trimmed first, so " 42 " gives 42, while "4.5" or "abc" gives the fallback.
int read_setting_int(const QString& name, int fallback) {
    bool ok = false;
    const int value = read_setting(name, QString::number(fallback)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}
