// Saving a new order: save_to_base of a ten-line order in one transaction, beside the same rows written
// through SQLite's C interface, and on MariaDB for the record.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "data/app_state.h"
#include "data/clock.h"
#include "data/dialect.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/order_records.h"
#include "sales/tdm_work_base.h"
#include "summary.h"

namespace {
// Lines per saved order. The final row check multiplies iterations by this.
constexpr int kOrderLines = 10;
// Saves per repetition: a shift's worth, so that numbering reads a realistic number of orders.
constexpr int kSavesPerRepetition = 100;
// Both limits must hold: a median of at most 2 ms, and at most twice the raw SQLite median.
constexpr double kMaxSaveSeconds = 0.002;
constexpr double kMaxSaveRatio = 2.0;

const char* const kSaveSqlite = "save_order_10_lines/data_layer_sqlite";
const char* const kSaveRawSqlite = "save_order_10_lines/raw_sqlite";
const char* const kSaveMariadb = "save_order_10_lines/data_layer_mariadb";

// The raw writer stamps both the header and every line with this fixed text.
const QString kNow = "2024-03-05 09:07:02";

// Client 7 matches the row that prepare_outlet inserts into s_clients.
order_header_struct bench_header() {
    order_header_struct header;
    header.employee_id = 5;
    header.client_id = 7;
    header.guest_count = 2;
    header.service_percent = 5;
    header.discount_percent = 10;
    header.note = "у окна";
    return header;
}

order_table_type bench_lines() {
    order_table_type lines;
    for (int i = 0; i < kOrderLines; ++i) {
        order_table_struct line;
        line.item_id = 100 + i;
        line.item_name = QString("Блюдо №%1").arg(i);
        line.division_id = i % 3;
        line.count = 1 + i % 3;
        line.price = 120 + 15 * i;
        line.sum = line.count * line.price;
        line.discount_sum = line.sum / 10;
        line.service_sum = line.sum / 20;
        line.sale_sum = line.sum - line.discount_sum + line.service_sum;
        line.note = i % 4 == 0 ? QString("без лука") : QString();
        lines.push_back(line);
    }
    return lines;
}

// Shift 1 of outlet 1 is open, client 7 exists; the log database is beside the main one.
QString prepare_outlet(BenchDatabase& database, int shift_id) {
    QString error;
    if (!database.create_tables({"d_changes", "d_order", "t_order", "s_clients"}, &error)) {
        return error;
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    QSqlQuery query(database.db());
    if (!query.exec("INSERT INTO s_clients (id, name) VALUES (7, 'Гость')")) {
        return query.lastError().text();
    }
    // The shift row gets the given id, outlet 1 and closed 0.
    if (!query.exec(QString("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (%1, 1, 0)")
                        .arg(shift_id))) {
        return query.lastError().text();
    }
    app_state& state = database.base().state();
    // idap 1 matches the outlet of the shift row above.
    state.idap = 1;
    state.wpid = 2;
    state.emp_id = 5;
    state.interface = 3;
    return QString();
}

void save_order(benchmark::State& state, BenchEngine engine) {
    QString error;
    auto database = BenchDatabase::open(engine, &error);
    // All setup happens before the loop, so only the begin, save and commit of each order are
    // measured.
    if (!database || !(error = prepare_outlet(*database, 1)).isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // Static, so the config whose address set_config receives outlives work.
    static const ap_config_struct config;
    TDM_WORK_BASE work(database->base(), database->base().state());
    work.set_config(&config);
    const order_header_struct header = bench_header();
    const order_table_type lines = bench_lines();
    TDM_BASE& base = database->base();
    for (auto _ : state) {
        if (!base.begin_transaction()) {
            state.SkipWithError("the transaction did not start");
            break;
        }
        // A return value of 0 means the order was refused.
        if (work.save_to_base(header, lines) == 0) {
            state.SkipWithError("save_to_base refused the order");
            break;
        }
        if (!base.commit_transaction()) {
            state.SkipWithError("the transaction did not commit");
            break;
        }
    }
    // After the loop t_order must hold iterations × 10 rows, for example 1000 rows after 100
    // saves.
    if (database->count_rows("t_order") != state.iterations() * kOrderLines) {
        state.SkipWithError("t_order does not hold every line");
    }
    // Items are saved orders.
    state.SetItemsProcessed(state.iterations());
}

// The yardstick: the header row and its ten lines through the C interface in one transaction, and the
// two action-log rows the save writes into the log file, on files with the program's settings.
class RawOrderWriter {
public:
    // Opens both files, creates d_order and t_order from the SQLite table statements, creates the
    // log table and prepares the three inserts. The first failure stops the constructor with
    // error_ set, so callers must check error() before calling write.
    RawOrderWriter() {
        const QString folder = BenchProgram::current().folder();
        path_ = folder + "/raw_order.db";
        log_path_ = folder + "/raw_order.dblog";
        if (!open(path_, &db_) || !open(log_path_, &log_)) {
            return;
        }
        for (const char* table : {"d_order", "t_order"}) {
            // The column definitions come from table_statements for the sqlite dialect, not from
            // text written here.
            for (const QString& statement : table_statements("sqlite", table, &error_)) {
                if (!exec(db_, statement.toUtf8().constData())) {
                    return;
                }
            }
        }
        // The log table as the program creates it.
        if (!exec(log_,
                  "CREATE TABLE z_logs (id integer PRIMARY KEY NOT NULL, idlink varchar(50) DEFAULT NULL,"
                  " dt datetime DEFAULT NULL, ip bigint DEFAULT NULL, userid int DEFAULT NULL, usertype"
                  " varchar(50) DEFAULT NULL, type int DEFAULT 0, front_descr varchar(5000) DEFAULT NULL)") ||
            !exec(log_, "CREATE INDEX z_logs_type_dt_idx ON z_logs (type, dt)") ||
            !exec(log_, "CREATE INDEX z_logs_idlink_idx ON z_logs (idlink)") ||
            !prepare(
                db_,
                "INSERT INTO d_order (idout, creationdt, t_certificate_id, parentid, changeid, employeeid,"
                " clientid, objectid, discountid, servicepercent, discountpercent, discountsum, printed,"
                " closed, guestcount, totalsum, idautomated_point, wpid, note, barcode, servicesum,"
                " idlink_online) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, ?, ?, NULL, ?,"
                " NULL)",
                &header_) ||
            !prepare(
                db_,
                "INSERT INTO t_order (dt, orderid, itemid, note, printerid, complex, price, sum, quantity,"
                " servicesum, discountsum, printed, measure_id, salesum, coocked) VALUES (?, ?, ?, ?, ?, 0,"
                " ?, ?, ?, ?, ?, 0, 0, ?, 0)",
                &line_) ||
            !prepare(log_, "INSERT INTO z_logs (dt, front_descr, userid, type) VALUES (?, ?, 5, 1)",
                     &log_row_)) {
            // Statements already prepared are finalised by the destructor.
            return;
        }
    }
    ~RawOrderWriter() {
        // Statements are finalised before the connections close, because sqlite3_close refuses a
        // connection that still has unfinalised statements. Finalising or closing a null handle is
        // harmless.
        sqlite3_finalize(header_);
        sqlite3_finalize(line_);
        sqlite3_finalize(log_row_);
        sqlite3_close(db_);
        sqlite3_close(log_);
        for (const QString& file : {path_, log_path_}) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                QFile::remove(file + suffix);
            }
        }
    }
    const QString& error() const { return error_; }

    // The header and its lines share one transaction. The two log rows follow after the commit,
    // each committed on its own in the log file. notes must hold one encoded note per line.
    bool write(int number, const order_header_struct& header, const std::vector<QByteArray>& notes,
               const order_table_type& lines) {
        if (!exec(db_, "BEGIN")) {
            return false;
        }
        const QByteArray idout = QByteArray::number(number);
        const QByteArray now = kNow.toUtf8();
        const QByteArray note = header.note.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy idout. SQLITE_STATIC uses the buffer as it is, so now
        // and note must stay alive until the steps below.
        sqlite3_bind_text(header_, 1, idout.constData(), static_cast<int>(idout.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(header_, 2, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
        // These fill positions 3 to 11. The literal 1 lands on changeid, the shift that
        // prepare_outlet opens, and positions 15 and 16 bind outlet 1 and workplace 2.
        const int ints[] = {header.t_certificate_id, header.parent_id,       1,
                            header.employee_id,      header.client_id,       header.object_id,
                            header.discount_id,      header.service_percent, header.discount_percent};
        for (int i = 0; i < 9; ++i) {
            sqlite3_bind_int(header_, 3 + i, ints[i]);
        }
        sqlite3_bind_double(header_, 12, header.discount_sum);
        sqlite3_bind_int(header_, 13, header.guest_count);
        sqlite3_bind_double(header_, 14, header.total_sum);
        sqlite3_bind_int(header_, 15, 1);
        sqlite3_bind_int(header_, 16, 2);
        sqlite3_bind_text(header_, 17, note.constData(), static_cast<int>(note.size()), SQLITE_STATIC);
        sqlite3_bind_double(header_, 18, header.service_sum);
        if (!step(header_)) {
            return rollback();
        }
        // The header's rowid becomes the orderid of every line.
        const sqlite3_int64 order_id = sqlite3_last_insert_rowid(db_);
        for (size_t i = 0; i < lines.size(); ++i) {
            const order_table_struct& line = lines[i];
            sqlite3_bind_text(line_, 1, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
            sqlite3_bind_int64(line_, 2, order_id);
            sqlite3_bind_int(line_, 3, line.item_id);
            sqlite3_bind_text(line_, 4, notes[i].constData(), static_cast<int>(notes[i].size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(line_, 5, line.division_id);
            sqlite3_bind_double(line_, 6, line.price);
            sqlite3_bind_double(line_, 7, line.sum);
            sqlite3_bind_double(line_, 8, line.count);
            sqlite3_bind_double(line_, 9, line.service_sum);
            sqlite3_bind_double(line_, 10, line.discount_sum);
            sqlite3_bind_double(line_, 11, line.sale_sum);
            if (!step(line_)) {
                return rollback();
            }
        }
        // A failed commit is rolled back, and write returns false.
        if (!exec(db_, "COMMIT")) {
            return rollback();
        }
        // The order is already committed here, so a failed log row returns false without a
        // rollback.
        for (const char* entry : {"Создание счета", "Сохранение табличной части счета"}) {
            sqlite3_bind_text(log_row_, 1, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
            sqlite3_bind_text(log_row_, 2, entry, -1, SQLITE_STATIC);
            if (!step(log_row_)) {
                return false;
            }
        }
        return true;
    }

private:
    bool open(const QString& path, sqlite3** db) {
        if (sqlite3_open_v2(path.toUtf8().constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            error_ = "cannot open " + path;
            return false;
        }
        // Both files get WAL journaling and synchronous NORMAL.
        return exec(*db, "PRAGMA journal_mode=WAL") && exec(*db, "PRAGMA synchronous=NORMAL");
    }
    bool exec(sqlite3* db, const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        return true;
    }
    bool prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement) {
        if (sqlite3_prepare_v2(db, sql, -1, statement, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        return true;
    }
    bool step(sqlite3_stmt* statement) {
        // Only SQLITE_DONE counts as success for these inserts.
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done) {
            error_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
        }
        // The statement is reset on both outcomes so it can run again. Its bindings survive the
        // reset and are overwritten on the next write.
        sqlite3_reset(statement);
        return done;
    }
    // Returns false so that callers can write return rollback(). error_ keeps the failed step's
    // message unless ROLLBACK itself fails.
    bool rollback() {
        exec(db_, "ROLLBACK");
        return false;
    }

    QString path_;
    QString log_path_;
    QString error_;
    sqlite3* db_ = nullptr;
    sqlite3* log_ = nullptr;
    sqlite3_stmt* header_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    sqlite3_stmt* log_row_ = nullptr;
};

void save_order_raw(benchmark::State& state) {
    RawOrderWriter writer;
    if (!writer.error().isEmpty()) {
        state.SkipWithError(writer.error().toStdString().c_str());
        return;
    }
    const order_header_struct header = bench_header();
    const order_table_type lines = bench_lines();
    // The notes are encoded once here, because write binds their bytes without copying.
    std::vector<QByteArray> notes;
    for (const order_table_struct& line : lines) {
        notes.push_back(line.note.toUtf8());
    }
    int number = 0;
    for (auto _ : state) {
        // Each order gets the next number as its idout, starting at 1.
        if (!writer.write(++number, header, notes, lines)) {
            state.SkipWithError(writer.error().toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

std::string format(const char* pattern, double value) {
    char text[64];
    // Output longer than 63 characters is cut off by snprintf.
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void order_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                   std::vector<std::string>* lines, bool* all_met) {
    const std::string target = "save_to_base, new 10-line order on SQLite (median)";
    const double layer = results.median_seconds(kSaveSqlite);
    const double raw = results.median_seconds(kSaveRawSqlite);
    // A median of 0 or less means the benchmark produced no result.
    if (layer > 0 && raw > 0) {
        // For example, 1.5 ms against a raw median of 0.6 ms is a ratio of 2.5, so the target is
        // missed even though it is under 2 ms.
        const bool met = layer <= kMaxSaveSeconds && layer / raw <= kMaxSaveRatio;
        *all_met = *all_met && met;
        lines->push_back(target + ": " + format("%.3f ms", layer * 1000) + ", " +
                         format("%.2fx", layer / raw) + " raw SQLite (" + format("%.3f ms", raw * 1000) +
                         ") (target <= " + format("%.1f ms", kMaxSaveSeconds * 1000) +
                         " and <= " + format("%.1fx", kMaxSaveRatio) + ") " + (met ? "ok" : "MISSED"));
    } else {
        std::string why = "not measured";
        // When both benchmarks failed, the raw one's error wins because it is checked last.
        for (const char* name : {kSaveSqlite, kSaveRawSqlite}) {
            if (!results.error(name).empty()) {
                why = std::string(name) + " failed: " + results.error(name);
            }
        }
        lines->push_back(target + ": " + why + " MISSED");
        *all_met = false;
    }

    const std::string mariadb_target = "save_to_base, new 10-line order on MariaDB (median)";
    const double mariadb = results.median_seconds(kSaveMariadb);
    // A skipped MariaDB counts as a missed target, while a measured one only has to exist and sets
    // no time limit.
    if (!mariadb_missing.empty()) {
        lines->push_back(mariadb_target + ": skipped, " + mariadb_missing + " MISSED");
        *all_met = false;
    } else if (mariadb > 0) {
        lines->push_back(mariadb_target + ": " + format("%.3f ms", mariadb * 1000) +
                         " (target: measured) ok");
    } else {
        lines->push_back(mariadb_target + ": " +
                         (results.error(kSaveMariadb).empty() ? std::string("not measured")
                                                              : "failed: " + results.error(kSaveMariadb)) +
                         " MISSED");
        *all_met = false;
    }
}

bool register_order_benchmarks() {
    // Both SQLite benchmarks share the same settings: real time, 100 saves per repetition and 15
    // repetitions.
    for (auto* benchmark : {benchmark::RegisterBenchmark(kSaveSqlite, save_order, BenchEngine::sqlite),
                            benchmark::RegisterBenchmark(kSaveRawSqlite, save_order_raw)}) {
        benchmark->UseRealTime()
            ->Iterations(kSavesPerRepetition)
            ->Repetitions(15)
            ->Unit(benchmark::kMicrosecond);
    }
    mariadb_endpoint endpoint;
    QString why;
    // Reads the environment again here rather than taking main's decision.
    if (mariadb_endpoint::from_environment(&endpoint, &why)) {
        benchmark::RegisterBenchmark(kSaveMariadb, save_order, BenchEngine::mariadb)
            ->UseRealTime()
            ->Iterations(kSavesPerRepetition)
            ->Repetitions(5)
            ->Unit(benchmark::kMicrosecond);
    }
    return add_summary_section(order_summary);
}

// Registers this file's benchmarks and summary section during static initialisation.
[[maybe_unused]] const bool registered = register_order_benchmarks();
}  // namespace
