// The first synchronisation of a new terminal against a back office with a 300 000-item catalogue, and
// the rate at which a downloaded table's rows are applied beside a bare prepared insert of the same rows.
//
// The back office is the simulator program on loopback; the terminal is brisola_sync_probe, a process
// that does nothing but the download, so its peak memory is the terminal's own.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench_database.h"
#include "cloud/sync_reply.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/sqlite_support.h"
#include "summary.h"

namespace {
using steady = std::chrono::steady_clock;

// Number of goods the simulator generates. The probe must also report at least this many rows in
// both s_items and temp_remains, or its run counts as failed.
constexpr int kCatalogueGoods = 300000;
// Download verdict thresholds: the tables and the stock step together must take at most 60 s, and
// peak resident memory must stay strictly below 400 MB.
constexpr double kMaxDownloadSeconds = 60;
constexpr double kMaxPeakMegabytes = 400;
// Rows written by every apply run. The same count is used for the row check after the write, for
// items processed and for the rows/s figures.
constexpr int kApplyRows = 100000;
// The applier's row rate must be at least half the rate of the faster bare insert.
constexpr double kMinApplyRatio = 0.5;
// Both limits are fifteen minutes, in the milliseconds that QProcess::waitForFinished takes.
constexpr int kGenerateLimitMs = 15 * 60 * 1000;
constexpr int kProbeLimitMs = 15 * 60 * 1000;

// Each name is both the registered benchmark name and the key looked up in SummaryReporter. The
// download names are also the keys of probe_reports, passed to first_download so that it knows
// where to store its report.
const char* const kDownloadSqlite = "sync_first_download_300k/sqlite";
const char* const kDownloadMariadb = "sync_first_download_300k/mariadb";
const char* const kApplySqlite = "sync_apply_100k_item_rows/insertToBase_sqlite";
const char* const kBareSqlite = "sync_apply_100k_item_rows/bare_prepared_insert_sqlite";
const char* const kRawSqlite = "sync_apply_100k_item_rows/raw_sqlite_prepared_insert";
const char* const kApplyMariadb = "sync_apply_100k_item_rows/insertToBase_mariadb";
const char* const kBareMariadb = "sync_apply_100k_item_rows/bare_prepared_insert_mariadb";

// What one probe run reported.
struct probe_report {
    // Seconds of the table download alone. remains_seconds is the stock step run after it, and the
    // peaks are kilobytes as the probe prints them.
    double seconds = 0;
    double remains_seconds = 0;
    qint64 items = 0;
    qint64 remains = 0;
    qint64 tables_peak_kb = 0;
    qint64 peak_kb = 0;
};
// A function-local static is built on first use, so the map exists whenever first_download writes
// to it or the summary reads it. It keeps the last report stored under each name.
std::map<std::string, probe_report>& probe_reports() {
    static std::map<std::string, probe_report> reports;
    return reports;
}

// ---- the back office with the catalogue ----

QString catalogue_folder() {
    // The simulator both generates the catalogue into this folder and serves it from there, and it
    // also writes its request log there.
    return BenchProgram::current().folder() + "/catalogue";
}

// Generated once per run by the simulator program itself.
bool catalogue_ready(QString* error) {
    // The cached outcome means generation runs at most once per process. Later callers, such as
    // the second engine's download, get the same message, including a failure.
    static std::optional<QString> outcome;
    if (!outcome) {
        QProcess generate;
        generate.start(BRISOLA_SIM_PROGRAM,
                       {"--data", catalogue_folder(), "--deploy", BRISOLA_DEMO_DEPLOYMENT,
                        "--generate-catalogue", QString::number(kCatalogueGoods)});
        // A timeout, a crash or a non-zero exit all count as failure. The message joins the
        // simulator's stderr with QProcess's own error text.
        if (!generate.waitForFinished(kGenerateLimitMs) || generate.exitCode() != 0) {
            outcome =
                "the catalogue was not generated: " + QString::fromUtf8(generate.readAllStandardError()) +
                generate.errorString();
        } else {
            // An empty message is what the return below takes as success.
            outcome = QString();
        }
    }
    *error = *outcome;
    return outcome->isEmpty();
}

// The simulator program serving the catalogue for one benchmark run.
class simulator_program {
public:
    // Asks the simulator to stop, then kills it if it has not ended after 10 s. This way an
    // iteration never leaves a server behind for the next one to meet.
    ~simulator_program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished(10000);
            }
        }
    }

    // Port 0 lets the simulator pick a free port. The chosen address is learnt by re-reading the
    // first line of its stdout log every 20 ms for up to 30 s, giving up early if the process
    // ends.
    bool start(QString* error) {
        // Its request log goes to a file: nobody reads it during the run.
        const QString log = catalogue_folder() + "/requests.log";
        // Removing the old log first keeps a banner from an earlier run from being taken for this
        // run's address.
        QFile::remove(log);
        process_.setStandardOutputFile(log);
        process_.start(BRISOLA_SIM_PROGRAM,
                       {"--port", "0", "--data", catalogue_folder(), "--deploy", BRISOLA_DEMO_DEPLOYMENT});
        const auto until = steady::now() + std::chrono::seconds(30);
        while (steady::now() < until && process_.state() != QProcess::NotRunning) {
            QFile file(log);
            if (file.open(QIODevice::ReadOnly)) {
                const QString banner = QString::fromUtf8(file.readLine()).trimmed();
                if (banner.startsWith("backoffice-sim: listening on ")) {
                    // The base URL is the banner's last space-separated word.
                    url_ = banner.section(' ', -1);
                    return true;
                }
            }
            QThread::msleep(20);
        }
        *error = "the simulator did not start: " + QString::fromUtf8(process_.readAllStandardError());
        return false;
    }
    const QString& url() const { return url_; }

private:
    QProcess process_;
    QString url_;
};

// Runs the probe against a freshly emptied folder of its own per engine, and removes the folder
// again afterwards. It parses the single output line as space-separated key=value pairs. Keys it
// does not know are ignored, and keys that are absent stay 0.
std::optional<probe_report> run_probe(const QString& url, const QString& engine, QString* error) {
    const QString folder = BenchProgram::current().folder() + "/probe_" + engine;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess probe;
    probe.start(BRISOLA_SYNC_PROBE, {url, folder, engine});
    // The output is read even after a timeout, so the error message carries whatever the probe
    // printed.
    const bool ended = probe.waitForFinished(kProbeLimitMs);
    const QString output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    QDir(folder).removeRecursively();
    // On failure the probe prints "error: ...", which lacks the "seconds=" prefix.
    if (!ended || probe.exitCode() != 0 || !output.startsWith("seconds=")) {
        *error = "the probe failed: " + output + " " + QString::fromUtf8(probe.readAllStandardError()) +
                 probe.errorString();
        return std::nullopt;
    }
    probe_report report;
    for (const QString& pair : output.split(' ')) {
        // Takes the text after the first '=', e.g. "items=300000" gives "300000".
        const QString value = pair.section('=', 1);
        if (pair.startsWith("seconds=")) {
            report.seconds = value.toDouble();
        } else if (pair.startsWith("remains_seconds=")) {
            report.remains_seconds = value.toDouble();
        } else if (pair.startsWith("items=")) {
            report.items = value.toLongLong();
        } else if (pair.startsWith("remains=")) {
            report.remains = value.toLongLong();
        } else if (pair.startsWith("tables_peak_kb=")) {
            report.tables_peak_kb = value.toLongLong();
        } else if (pair.startsWith("peak_kb=")) {
            report.peak_kb = value.toLongLong();
        }
    }
    // Every good has a stock balance: a stock step that wrote nothing would only look fast.
    if (report.items < kCatalogueGoods || report.remains < kCatalogueGoods) {
        *error = "the probe's s_items holds " + QString::number(report.items) + " rows, temp_remains " +
                 QString::number(report.remains) + ": " + QString::fromUtf8(probe.readAllStandardError());
        return std::nullopt;
    }
    return report;
}

// Each iteration starts its own simulator, which the destructor stops when the iteration ends. The
// manual time is the probe's own measurement, so simulator start-up, database creation and sign-in
// are left out.
void first_download(benchmark::State& state, const char* name, const char* engine) {
    for (auto _ : state) {
        QString error;
        simulator_program simulator;
        if (!catalogue_ready(&error) || !simulator.start(&error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        const auto report = run_probe(simulator.url(), engine, &error);
        if (!report) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // The iteration time is the download plus the stock step, the same total the verdict
        // compares with kMaxDownloadSeconds.
        state.SetIterationTime(report->seconds + report->remains_seconds);
        state.counters["sync_s"] = report->seconds;
        state.counters["stock_s"] = report->remains_seconds;
        // Kilobytes are divided by 1024 to give megabytes.
        state.counters["peak_MB"] = double(report->peak_kb) / 1024;
        state.counters["tables_peak_MB"] = double(report->tables_peak_kb) / 1024;
        // Stored only after a successful probe, under the benchmark's name, for the summary to
        // find.
        probe_reports()[name] = *report;
    }
}

// ---- applying rows ----

// s_items rows as getDataToLocal sends them: every column, escapes in some descriptions.
const QStringList& reply_lines_of_items() {
    // Built once. Row n gets id 1000001+n, a parent group per thousand rows, a "29" barcode ending
    // in n padded to 11 digits, a description on every seventh row, and price 50 + ((n*7919) mod
    // 50000)/100. For example, n=1234 gives 9772046 mod 50000 = 22046, so the price is 270.46.
    static const QStringList lines = [] {
        QStringList made{
            "id;parentid;isgroup;name;articul;idout;plu;mainShtrih;price;i_printer;i_useInMenu;weight;"
            "complex;"
            "isservice;mark_deleted;description;cook_time;critical_min;measurement;dt_edit"};
        made.reserve(kApplyRows + 1);
        for (int n = 0; n < kApplyRows; ++n) {
            const int id = 1000001 + n;
            const QString description =
                n % 7 == 0 ? "Упаковка: 6 шт<.,> срок 12 мес<enter>Хранить при +4" : "";
            made.append(QString("%1;%2;0;Молоко домашнее №%3;ART-%3;%1;;29%4;%5;0;0;0;0;0;0;%6;;5;1;"
                                "2025-01-01 00:00:00.%7")
                            .arg(id)
                            .arg(100001 + n / 1000)
                            .arg(n + 1)
                            .arg(n, 11, 10, QChar('0'))
                            .arg(50 + double((qint64(n) * 7919) % 50000) / 100)
                            .arg(description)
                            .arg(n, 9, 10, QChar('0')));
        }
        return made;
    }();
    return lines;
}

// The same rows as the applier writes them, search copy included, parsed before any timing; a null
// text is NULL.
const QList<QStringList>& bare_text_rows() {
    static const QList<QStringList> rows = [] {
        QList<QStringList> made;
        const QStringList& lines = reply_lines_of_items();
        QString error;
        const QStringList columns = *parse_data_header(lines.first(), &error);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const data_row row = *parse_data_row(lines[i], columns.size(), i, &error);
            // Value 3 is the name column. Its upper-cased copy is appended as the search column
            // value, e.g. "Молоко домашнее №1" gives "МОЛОКО ДОМАШНЕЕ №1".
            made.append(row.values + QStringList{row.values.value(3).toUpper()});
        }
        return made;
    }();
    return rows;
}

// The same as the values the Qt driver takes.
const QList<QVariantList>& bare_rows() {
    // A null text becomes a null QVariant typed as QString, so the driver binds NULL rather than
    // an empty string.
    static const QList<QVariantList> rows = [] {
        QList<QVariantList> made;
        for (const QStringList& texts : bare_text_rows()) {
            QVariantList values;
            for (const QString& value : texts) {
                values.append(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value));
            }
            made.append(values);
        }
        return made;
    }();
    return rows;
}

// The reply header's last column is dropped and search_item_name appended. One "?" is generated
// per resulting column.
QString bare_insert_sql() {
    QStringList columns = reply_lines_of_items().first().split(';');
    columns.removeLast();
    columns.append("search_item_name");
    return "INSERT INTO s_items (" + columns.join(", ") + ") VALUES (" +
           QStringList(columns.size(), "?").join(", ") + ")";
}

// Runs the code under test, insertToBase, on the reply lines, with a new app_state, TDM_HTTP and
// TDM_SYNC. Like every apply function, it returns an empty string on success and the error text
// otherwise.
QString apply_with_insert_to_base(BenchDatabase& database) {
    app_state cloud_state;
    TDM_HTTP http(cloud_state);
    TDM_SYNC sync(http, database.db(), database.base_type());
    QString error;
    return sync.insertToBase(reply_lines_of_items(), "s_items", &error) ? QString() : error;
}

// One transaction and one prepared statement, rebound for every row. The first failure stops the
// loop and rolls the transaction back. The query's scope ends before the commit or rollback, so
// the statement is finished with first.
QString apply_with_bare_insert(BenchDatabase& database) {
    TDM_BASE& base = database.base();
    if (!base.begin_transaction()) {
        return "the transaction did not start";
    }
    QString error;
    {
        QSqlQuery query(database.db());
        if (!query.prepare(bare_insert_sql())) {
            error = query.lastError().text();
        }
        for (const QVariantList& row : bare_rows()) {
            // Tested at the top, so a failed prepare skips every row.
            if (!error.isEmpty()) {
                break;
            }
            for (int i = 0; i < row.size(); ++i) {
                query.bindValue(i, row.at(i));
            }
            if (!query.exec()) {
                error = query.lastError().text();
            }
        }
    }
    if (!error.isEmpty()) {
        base.rollback_transaction();
        return error;
    }
    return base.commit_transaction() ? QString() : QString("the transaction did not commit");
}

// SQLite's own interface, one prepared insert stepped per row: the fastest way to write the rows.
QString apply_with_raw_sqlite(BenchDatabase& database) {
    // A null handle or a transaction that does not start ends the run before any row is written.
    sqlite3* handle = sqlite_handle(database.db());
    if (!handle || !database.base().begin_transaction()) {
        return "no SQLite transaction";
    }
    const QByteArray sql = bare_insert_sql().toUtf8();
    sqlite3_stmt* statement = nullptr;
    QString error;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(handle));
    }
    for (const QStringList& row : bare_text_rows()) {
        if (!error.isEmpty()) {
            break;
        }
        for (int i = 0; i < row.size(); ++i) {
            const QString& value = row.at(i);
            if (value.isNull()) {
                sqlite3_bind_null(statement, i + 1);
            } else {
                // The length is in bytes, two per UTF-16 unit. With SQLITE_STATIC, SQLite does not
                // copy the text; the strings belong to the static row list, which outlives the
                // step.
                sqlite3_bind_text16(statement, i + 1, value.utf16(), int(value.size() * sizeof(char16_t)),
                                    SQLITE_STATIC);
            }
        }
        if (sqlite3_step(statement) != SQLITE_DONE) {
            error = QString::fromUtf8(sqlite3_errmsg(handle));
        }
        // Reset readies the statement for the next row. Every column is bound again each time.
        sqlite3_reset(statement);
    }
    // Reached on every path, so the statement is freed whether the loop finished or broke off.
    sqlite3_finalize(statement);
    if (!error.isEmpty()) {
        database.base().rollback_transaction();
        return error;
    }
    return database.base().commit_transaction() ? QString() : QString("the transaction did not commit");
}

// Each run writes into a new, empty s_items; only the write is timed.
void apply_rows(benchmark::State& state, BenchEngine engine, QString (*apply)(BenchDatabase&)) {
    // Building the rows here keeps their generation and parsing out of the first repetition's
    // timing. bare_rows also builds the text rows that the raw SQLite path reads.
    reply_lines_of_items();  // made once, before any timing
    bare_rows();
    for (auto _ : state) {
        QString error;
        auto database = BenchDatabase::open(engine, &error);
        // A new database with a new s_items for every iteration, so every repetition writes into
        // an empty table.
        if (!database || !database->create_tables({"s_items"}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // The config table is created before the clock starts, so its cost is not timed.
        if (checkConfigTable(database->db(), database->base_type()) == config_table_state::failed) {
            state.SkipWithError("c_base was not created");
            break;
        }
        const auto start = steady::now();
        error = apply(*database);
        state.SetIterationTime(std::chrono::duration<double>(steady::now() - start).count());
        // The count must equal kApplyRows exactly, and it is taken after the clock has stopped.
        if (error.isEmpty() && database->count_rows("s_items") != kApplyRows) {
            error = "s_items does not hold every row after the write";
        }
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    // With one iteration per repetition, this yields the rows/s figure in the console output.
    state.SetItemsProcessed(state.iterations() * kApplyRows);
}

// ---- verdicts ----

std::string format(const char* pattern, double value) {
    // snprintf truncates anything longer than 95 characters.
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Reports the first listed benchmark that recorded an error. "not measured" covers benchmarks that
// never ran or were never registered.
std::string failure(const SummaryReporter& results, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (!results.error(name).empty()) {
            return std::string(name) + " failed: " + results.error(name);
        }
    }
    return "not measured";
}

// "0.83x the rate (120k vs 145k rows/s)": the applier's rate beside the fastest bare insert's, or empty
// when a side is missing.
std::string rate_ratio(const SummaryReporter& results, const char* apply,
                       std::initializer_list<const char*> bare, double* ratio) {
    // The median over repetitions; with five repetitions it is the third fastest.
    const double applied = results.median_seconds(apply);
    double plain = 0;
    for (const char* name : bare) {
        const double seconds = results.median_seconds(name);
        if (seconds <= 0) {
            return std::string();
        }
        // Keeps the smallest median, that of the faster bare insert. A bare benchmark without a
        // median makes the whole ratio empty.
        plain = plain > 0 ? std::min(plain, seconds) : seconds;
    }
    if (applied <= 0 || plain <= 0) {
        return std::string();
    }
    *ratio = plain / applied;
    return format("%.2fx the rate", *ratio) + " (" + format("%.0fk", kApplyRows / applied / 1000) + " vs " +
           format("%.0fk rows/s", kApplyRows / plain / 1000) + ")";
}

std::string download_figures(const probe_report& report) {
    return format("%.1f s", report.seconds + report.remains_seconds) + " (tables " +
           format("%.1f s", report.seconds) + ", stock " + format("%.1f s", report.remains_seconds) +
           "), peak memory " + format("%.0f MB", double(report.peak_kb) / 1024) + " (" +
           format("%.0f MB", double(report.tables_peak_kb) / 1024) + " after the tables)";
}

void sync_download_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                           std::vector<std::string>* lines, bool* all_met) {
    auto missed = [&](const std::string& line) {
        lines->push_back(line + " MISSED");
        *all_met = false;
    };

    const std::string download_target = "first download of a 300k-item catalogue into SQLite";
    const auto sqlite = probe_reports().find(kDownloadSqlite);
    // A report exists only after a successful probe, and the error check rejects a benchmark whose
    // later run failed.
    if (sqlite != probe_reports().end() && results.error(kDownloadSqlite).empty()) {
        const probe_report& report = sqlite->second;
        const double total = report.seconds + report.remains_seconds;
        // Both limits must hold. For example, 45 s with 410 MB peak memory is missed.
        const bool met = total <= kMaxDownloadSeconds && double(report.peak_kb) / 1024 < kMaxPeakMegabytes;
        *all_met = *all_met && met;
        lines->push_back(download_target + ": " + download_figures(report) +
                         " (target <= " + format("%.0f s", kMaxDownloadSeconds) + ", < " +
                         format("%.0f MB", kMaxPeakMegabytes) + ") " + (met ? "ok" : "MISSED"));
    } else {
        missed(download_target + ": " + failure(results, {kDownloadSqlite}));
    }

    // The bare insert is the faster of the Qt driver's and SQLite's own interface.
    const std::string apply_target = "applying 100k downloaded rows vs a bare prepared insert, SQLite";
    double ratio = 0;
    const std::string sqlite_ratio = rate_ratio(results, kApplySqlite, {kBareSqlite, kRawSqlite}, &ratio);
    if (!sqlite_ratio.empty()) {
        const bool met = ratio >= kMinApplyRatio;
        *all_met = *all_met && met;
        lines->push_back(apply_target + ": " + sqlite_ratio +
                         " (target >= " + format("%.2fx", kMinApplyRatio) + ") " + (met ? "ok" : "MISSED"));
    } else {
        missed(apply_target + ": " + failure(results, {kApplySqlite, kBareSqlite, kRawSqlite}));
    }

    const std::string mariadb_target = "first download of a 300k-item catalogue and applying rows, MariaDB";
    const auto mariadb = probe_reports().find(kDownloadMariadb);
    // The MariaDB line has no threshold: when both the download and the applier ratio are present
    // it reads "ok".
    const std::string mariadb_ratio = rate_ratio(results, kApplyMariadb, {kBareMariadb}, &ratio);
    // Unregistered MariaDB benchmarks still make the line MISSED and clear *all_met.
    if (!mariadb_missing.empty()) {
        missed(mariadb_target + ": skipped, " + mariadb_missing);
    } else if (mariadb != probe_reports().end() && results.error(kDownloadMariadb).empty() &&
               !mariadb_ratio.empty()) {
        lines->push_back(mariadb_target + ": " + download_figures(mariadb->second) + "; applying " +
                         mariadb_ratio + " of a bare prepared insert (target: measured) ok");
    } else {
        missed(mariadb_target + ": " + failure(results, {kDownloadMariadb, kApplyMariadb, kBareMariadb}));
    }
}

// Registers one timed iteration per repetition with manual time: the downloads once each in
// seconds, the SQLite apply variants five times and the MariaDB ones three times, in milliseconds.
bool register_sync_download_benchmarks() {
    auto once = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->UseManualTime()->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
    };
    auto pair = [](benchmark::internal::Benchmark* benchmark, int repetitions) {
        benchmark->UseManualTime()->Iterations(1)->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
    };
    once(benchmark::RegisterBenchmark(kDownloadSqlite, first_download, kDownloadSqlite, "sqlite"));
    pair(benchmark::RegisterBenchmark(kApplySqlite, apply_rows, BenchEngine::sqlite,
                                      apply_with_insert_to_base),
         5);
    pair(benchmark::RegisterBenchmark(kBareSqlite, apply_rows, BenchEngine::sqlite, apply_with_bare_insert),
         5);
    pair(benchmark::RegisterBenchmark(kRawSqlite, apply_rows, BenchEngine::sqlite, apply_with_raw_sqlite), 5);
    mariadb_endpoint endpoint;
    QString why;
    // The MariaDB benchmarks exist only when the environment names a MariaDB endpoint.
    if (mariadb_endpoint::from_environment(&endpoint, &why)) {
        once(benchmark::RegisterBenchmark(kDownloadMariadb, first_download, kDownloadMariadb, "mysql"));
        pair(benchmark::RegisterBenchmark(kApplyMariadb, apply_rows, BenchEngine::mariadb,
                                          apply_with_insert_to_base),
             3);
        pair(benchmark::RegisterBenchmark(kBareMariadb, apply_rows, BenchEngine::mariadb,
                                          apply_with_bare_insert),
             3);
    }
    return add_summary_section(sync_download_summary);
}

// Runs during static initialisation, before main, so the benchmarks and the summary section are in
// place when the benchmark library runs.
[[maybe_unused]] const bool registered = register_sync_download_benchmarks();
}  // namespace
