// Start-up from launch to the code pad with a large catalogue in the local SQLite file. The cloud round
// trips are left out: the workplace sign-in is a stub and every prompt is answered at once, so what is
// measured is the terminal's own work (settings, database, configuration table, log database, outlet
// configuration, screens).

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/terminal.h"
#include "app/instance_lock.h"
#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "bench_database.h"
#include "data/app_state.h"
#include "data/bulk_insert.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "schema_scripts.h"
#include "summary.h"
#include "ui/dialogs.h"

namespace {
// Builds two program folders once, one with a 300k-item SQLite catalogue and one with none, then
// times repeated launches of Terminal up to a visible code pad. make_folder writes settings,
// creates every schema table, sets the c_base options and the outlet rows, bulk-writes groups,
// items, barcodes and stock, and checks the item count. launch installs deployment and settings,
// takes the instance lock, answers dialogs through QuietDialogs, stubs sign-in and times itself.
// The summary compares the large folder's median with 1.5 s and quotes the empty one beside it.
constexpr int kCatalogueItems = 300000;
// 300 groups; with 300000 items each group gets 1000.
constexpr int kItemGroups = 300;
// Rows per BulkInsert; 300000 items go in as six chunks of 50000.
constexpr int kWriteChunk = 50000;
constexpr double kMaxStartupSeconds = 1.5;
constexpr int kOutlet = 1;
constexpr int kWorkplace = 1;
constexpr int kWarehouse = 1;

const char* const kStartupLarge = "startup_to_code_pad/sqlite_300k_items";
// For comparison only: the same outlet with no items; the gap is what the catalogue costs.
const char* const kStartupEmpty = "startup_to_code_pad/sqlite_no_items";

// Every prompt answered "no" at once; a start-up that asks anything is not the start-up measured.
class QuietDialogs : public DialogService {
public:
    bool show_message(const message_request& request) override { return record(request.text, false); }
    // Returns the starting value unchanged, as if confirmed without typing.
    QString ask_keypad(const keypad_request& request) override {
        record(request.prompt, false);
        return request.initial;
    }
    QString ask_text(const QString& title) override {
        record(title, false);
        return {};
    }
    std::optional<int> choose_row(const row_choice_request& request) override {
        record(request.caption, false);
        return std::nullopt;
    }
    void show_popup(const QString& title, const QString&) override { record(title, false); }

    // Text of every dialog raised, in order; launch treats a non-empty list as failure and joins
    // it into its message.
    QStringList shown;

private:
    bool record(const QString& text, bool answer) {
        shown << text;
        return answer;
    }
};

// EAN-13 with its check digit, on the in-store prefix 2.
QString barcode(qint64 item) {
    // 12 digits, prefix 20 and the item number padded to 10, weighted 1 and 3 alternately from the
    // left; item 1 gives sum 2 + 3 = 5 and check digit 5, so 2000000000015.
    const QString digits = "20" + QString::number(item).rightJustified(10, '0');
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        sum += digits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

QString write_chunks(TDM_BASE& base, const QString& table, const QStringList& columns, qint64 rows,
                     const std::function<QVariantList(qint64 row)>& make) {
    // Rows are numbered from 1; e.g. 120000 rows give chunks 1-50000, 50001-100000 and
    // 100001-120000, each in a fresh BulkInsert, and the first failure returns with the table
    // name.
    for (qint64 first = 1; first <= rows; first += kWriteChunk) {
        QList<QVariantList> chunk;
        const qint64 last = std::min(rows, first + kWriteChunk - 1);
        chunk.reserve(last - first + 1);
        for (qint64 row = first; row <= last; ++row) {
            chunk.append(make(row));
        }
        BulkInsert insert(base, table, columns);
        if (!insert.write(chunk)) {
            return table + ": " + insert.error();
        }
    }
    return {};
}

// Returns an empty string on success, otherwise the SQL followed by the driver's error from
// prepare or exec.
QString exec(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        return sql + ": " + query.lastError().text();
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    return query.exec() ? QString() : sql + ": " + query.lastError().text();
}

// The local database of a synchronised shop: every table of the structure scripts, the outlet, the
// workplace, and `items` goods in groups, each with its barcode, price and stock.
QString fill_database(TDM_BASE& base, qint64 items) {
    QSqlDatabase db = base.dbConnect();
    QString error;
    // The schema comes from the SQLite structure scripts; an empty script set ends the fill with
    // the loader's error.
    const SchemaScripts scripts = SchemaScripts::load(default_schema_folder(), "sqlite", &error);
    if (scripts.empty()) {
        return error;
    }
    for (const table_script& table : scripts.tables()) {
        for (const QString& statement : table.statements) {
            QSqlQuery query(db);
            if (!query.exec(statement)) {
                return table.table + ": " + query.lastError().text();
            }
        }
    }
    // Only the failed state stops the fill; any other result of checkConfigTable is accepted.
    if (checkConfigTable(db, "sqlite") == config_table_state::failed) {
        return "c_base could not be made";
    }
    // Written into c_base one by one; the first key that set_option refuses names the failure.
    const std::pair<const char*, QString> options[] = {
        {"idap", QString::number(kOutlet)},
        {"who_sync", QString::number(kWorkplace)},
        {"account_id", "1"},
        {"base_version", "1"},
        {"is_remains_actual", "1"},
        {"s_items", "2024-03-05 09:00:00"},
        {"temp_remains_dt", "2024-03-05 09:00:00"},
    };
    for (const auto& [key, value] : options) {
        if (!set_option(key, value, db)) {
            return QString("c_base: ") + key;
        }
    }
    for (const auto& [sql, values] : std::initializer_list<std::pair<const char*, QVariantList>>{
             {"INSERT INTO s_clients (id, name) VALUES (?, ?)", {1, "Покупатель"}},
             {"INSERT INTO s_warehouse (id, name) VALUES (?, ?)", {kWarehouse, "Склад магазина"}},
             {"INSERT INTO s_automated_point (id, name, menuid, cashid, cashclientid, warehouseid, "
              "sell_price_id) "
              "VALUES (?, ?, ?, ?, ?, ?, ?)",
              {kOutlet, "Магазин", 1, 1, 1, kWarehouse, 0}},
             {"INSERT INTO t_workplace (workplaceid, login, isonline, lastaction) VALUES (?, ?, ?, ?)",
              {kWorkplace, "kassa.shop1", 0, 0}},
         }) {
        if (!(error = exec(db, sql, values)).isEmpty()) {
            return error;
        }
    }
    // The empty folder stops here with only the outlet, workplace, client and warehouse rows,
    // giving the comparison run.
    if (items == 0) {
        return {};
    }
    // Items spread evenly: with 300000 items per_group is 1000, so row 1500 gets parentid 1 + 1499
    // / 1000 = 2; item ids start after the group ids, so row 1 becomes id 301.
    const qint64 per_group = items / kItemGroups;
    const auto item_id = [](qint64 row) { return kItemGroups + row; };
    // Groups take ids 1 to 300 with parentid 0 and isgroup 1, written before the items whose
    // parentid names them.
    error = write_chunks(base, "s_items", {"id", "parentid", "isgroup", "name", "search_item_name"},
                         kItemGroups, [](qint64 row) -> QVariantList {
                             const QString name = QString("Группа %1").arg(row);
                             return {row, 0, 1, name, name.toUpper()};
                         });
    if (error.isEmpty()) {
        // Each item's name carries a weight of 50 + row % 950 g and its price is 10 + (row % 5000)
        // / 4, e.g. row 7 gives 11.75.
        error = write_chunks(base, "s_items",
                             {"id", "parentid", "isgroup", "name", "articul", "plu", "mainShtrih", "price",
                              "i_useInMenu", "measurement", "search_item_name"},
                             items, [&](qint64 row) -> QVariantList {
                                 const QString name =
                                     QString("Товар %1 упаковка %2 г").arg(row).arg(50 + row % 950);
                                 return {item_id(row),
                                         1 + (row - 1) / per_group,
                                         0,
                                         name,
                                         QString("A-%1").arg(row),
                                         row,
                                         barcode(row),
                                         10.0 + static_cast<double>(row % 5000) / 4,
                                         1,
                                         0,
                                         name.toUpper()};
                             });
    }
    if (error.isEmpty()) {
        // Same barcode and price as the item row, so a scanned code leads to the item with the
        // same price.
        error = write_chunks(
            base, "s_shtrih", {"itemid", "shtrih", "measureid", "price"}, items,
            [&](qint64 row) -> QVariantList {
                return {item_id(row), barcode(row), 0, 10.0 + static_cast<double>(row % 5000) / 4};
            });
    }
    if (error.isEmpty()) {
        // Stock of row % 200 in the single warehouse, with parentid set to the item's group.
        error = write_chunks(
            base, "temp_remains", {"item_id", "quantity", "warehouseid", "parentid"}, items,
            [&](qint64 row) -> QVariantList {
                return {item_id(row), static_cast<double>(row % 200), kWarehouse, 1 + (row - 1) / per_group};
            });
    }
    return error;
}

// A program folder with its deployment, settings and a local database of `items` goods, made once.
struct startup_folder {
    QString folder;
    QString error;
};

startup_folder make_folder(const QString& name, qint64 items) {
    // The folder sits under the running bench program's folder and is created if missing.
    startup_folder made{BenchProgram::current().folder() + "/" + name, {}};
    QDir().mkpath(made.folder);
    SettingsStore settings(made.folder + "/config", deployment().scramble_key());
    if (!settings.write("base_type", "sqlite", &made.error)) {
        return made;
    }
    app_state state;
    state.exe_dir = made.folder;
    state.db_file_name = "brisola_DB";
    TDM_BASE base(state);
    base.set_quit_handler([] {});
    if (!base.connectToDB("sqlite", {}, {}, {}, {}, {})) {
        made.error = "the SQLite file could not be opened in " + made.folder;
        return made;
    }
    // fill_database returns an empty string on success; the count check below runs only then.
    made.error = fill_database(base, items);
    // A catalogue that silently stayed empty would measure nothing.
    QSqlQuery count(base.dbConnect());
    // Counts only non-group rows, which must match items exactly; for the empty folder that is 0.
    if (made.error.isEmpty() && (!count.exec("SELECT count(*) FROM s_items WHERE isgroup = 0") ||
                                 !count.next() || count.value(0).toLongLong() != items)) {
        made.error = "the catalogue does not hold the expected items";
    }
    return made;
}

const startup_folder& folder_for(qint64 items) {
    // Both folders are built on the first call, whichever size is asked for, and reused with any
    // error they recorded for every later call.
    static const startup_folder large = make_folder("startup_large", kCatalogueItems);
    static const startup_folder empty = make_folder("startup_empty", 0);
    return items == 0 ? empty : large;
}

// One launch as the program makes it, up to the code pad on the screen: the seconds it took, or false
// with the reason. Closing the terminal again is not timed.
bool launch(const QString& folder, double* seconds, QString* why) {
    // The clock starts before deployment and settings are installed, so that setup counts in the
    // launch time.
    QElapsedTimer clock;
    clock.start();
    set_deployment(Deployment(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT)));
    install_settings_store(std::make_shared<SettingsStore>(folder + "/config", deployment().scramble_key()));
    InstanceLock lock;
    // A refused lock fails the launch instead of timing a second instance.
    if (lock.acquire(folder + "/config", "brisola_win") != InstanceLock::result::acquired) {
        *why = "instance lock refused";
        return false;
    }
    app_state state;
    state.exe_dir = folder;
    state.file_version = "1.0.0.0";
    QuietDialogs dialogs;
    Terminal::options options;
    options.dialogs = &dialogs;
    options.quit = [] {};
    options.sign_in = [&state] {
        // What the cloud's answer would set.
        state.idap = kOutlet;
        state.wpid = kWorkplace;
        state.cloud_account_id = 1;
        return true;
    };
    Terminal terminal(state, options);
    const bool started = terminal.start();
    // Pending events are processed once before the clock is read, so work queued during start
    // counts in the time.
    QCoreApplication::processEvents();
    *seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // A launch counts only if start succeeded, the code pad and the view are visible, no outlet
    // data is missing and no dialog appeared.
    if (!started || !terminal.main_screen().code_pad_visible || !terminal.view().isVisible() ||
        state.outlet_data_missing || !dialogs.shown.isEmpty()) {
        *why = "the terminal did not reach the code pad quietly: " + dialogs.shown.join(" | ");
        return false;
    }
    return true;
}

void startup(benchmark::State& st, qint64 items) {
    const startup_folder& program = folder_for(items);
    if (!program.error.isEmpty()) {
        st.SkipWithError(program.error.toStdString().c_str());
        return;
    }
    // One launch per iteration; SetIterationTime hands over launch's own reading, which
    // UseManualTime makes the reported figure.
    for (auto _ : st) {
        double seconds = 0;
        QString why;
        if (!launch(program.folder, &seconds, &why)) {
            st.SkipWithError(why.toStdString().c_str());
            break;
        }
        st.SetIterationTime(seconds);
    }
    // Afterwards the settings store points back at the bench program's own config, since launch
    // replaced it with the folder's.
    install_settings_store(std::make_shared<SettingsStore>(BenchProgram::current().folder() + "/config",
                                                           deployment().scramble_key()));
}

std::string format_seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

void startup_summary(const SummaryReporter& results, const std::string&, std::vector<std::string>* lines,
                     bool* all_met) {
    const std::string target = "start-up to the code pad, 300k items in SQLite, median";
    const double large = results.median_seconds(kStartupLarge);
    // A zero median means not run or failed, and the comparison figure is then left out.
    if (large <= 0) {
        const std::string error = results.error(kStartupLarge);
        lines->push_back(target + ": " + (error.empty() ? "not measured" : error) + " MISSED");
        *all_met = false;
        return;
    }
    const bool met = large <= kMaxStartupSeconds;
    *all_met = *all_met && met;
    // The empty folder's median is shown only, never part of the verdict, and is omitted when not
    // measured.
    const double empty = results.median_seconds(kStartupEmpty);
    const std::string comparison =
        empty > 0 ? ", " + format_seconds(empty) + " with no items" : std::string();
    lines->push_back(target + ": " + format_seconds(large) + comparison +
                     " (target <= " + format_seconds(kMaxStartupSeconds) + ") " + (met ? "ok" : "MISSED"));
}

[[maybe_unused]] const bool registered = [] {
    // Each repetition is one launch, so the summary's median is the median launch.
    for (const auto& [name, items] :
         {std::pair{kStartupLarge, qint64{kCatalogueItems}}, std::pair{kStartupEmpty, qint64{0}}}) {
        // With 9 repetitions of one launch each, median_seconds returns the 5th sorted launch.
        benchmark::RegisterBenchmark(name, startup, items)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(9)
            ->Unit(benchmark::kMillisecond);
    }
    return add_summary_section(startup_summary);
}();
}  // namespace
