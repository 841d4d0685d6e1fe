/*
 * Benchmarks writing kInsertLines generated order lines into t_order in three ways: straight
 * through SQLite's C interface (RawSqliteOrderTable), through the data layer's BulkInsert, and
 * through one prepared QSqlQuery executed per line, with BulkInsert also run on MariaDB when it is
 * enabled. lines() and rows() build the input once and keep it in function statics, and
 * registration forces both before any timing. Every benchmark runs one iteration per repetition on
 * manual time. Only the write itself reaches SetIterationTime, so opening, table creation, row
 * counting and file removal stay outside the reported figure.
 */
#include "insert_bench.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>

#include "bench_database.h"
#include "data/bulk_insert.h"
#include "raw_sqlite_insert.h"

namespace {
using steady = std::chrono::steady_clock;

// The same lines for every side, made before any timing: native values for the C interface, rows of
// values for the data layer.
const std::vector<order_line>& lines() {
    // A function-local static: it is built on the first call and every later call returns the same
    // vector.
    static const std::vector<order_line> generated = make_order_lines(kInsertLines);
    return generated;
}

const QList<QVariantList>& rows() {
    // Calling lines() here means the first call to rows() builds both the native lines and their
    // variant rows.
    static const QList<QVariantList> converted = [] {
        QList<QVariantList> result;
        result.reserve(kInsertLines);
        for (const order_line& line : lines()) {
            result.append(order_line_values(line));
        }
        return result;
    }();
    return converted;
}

// Elapsed wall time in seconds as a double, the unit SetIterationTime expects.
double seconds_since(steady::time_point start) {
    return std::chrono::duration<double>(steady::now() - start).count();
}

// Insert functions handed to insert_data_layer report success as an empty string and failure as
// the error text.
QString insert_bulk(BenchDatabase& database) {
    BulkInsert insert(database.base(), "t_order", order_line_columns());
    return insert.write(rows()) ? QString() : insert.error();
}

QString insert_per_row_query(BenchDatabase& database) {
    TDM_BASE& base = database.base();
    // All lines go in one transaction. Every failure path below rolls it back before returning, so
    // the connection is not left inside an open transaction.
    if (!base.begin_transaction()) {
        return "the transaction did not start";
    }
    QSqlQuery query(base.dbConnect());
    // The twelve placeholders are bound by position from each row, so the column list and every
    // row must have twelve entries.
    if (!query.prepare("INSERT INTO t_order (" + order_line_columns().join(", ") +
                       ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")) {
        const QString error = query.lastError().text();
        base.rollback_transaction();
        return error;
    }
    for (const QVariantList& row : rows()) {
        // The one prepared query is reused, and each row rebinds every position before exec.
        for (int i = 0; i < row.size(); ++i) {
            query.bindValue(i, row.at(i));
        }
        if (!query.exec()) {
            const QString error = query.lastError().text();
            base.rollback_transaction();
            return error;
        }
    }
    return base.commit_transaction() ? QString() : QString("the transaction did not commit");
}

void insert_raw_sqlite(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        // Each iteration gets its own numbered file in the program's folder, for example raw_1.db
        // then raw_2.db, so every insert starts on a new database.
        const QString path = BenchProgram::current().folder() + QString("/raw_%1.db").arg(++run);
        {
            RawSqliteOrderTable table(path);
            if (!table.error().isEmpty()) {
                state.SkipWithError(table.error().toStdString().c_str());
                break;
            }
            const auto start = steady::now();
            const QString error = table.insert(lines());
            state.SetIterationTime(seconds_since(start));
            if (!error.isEmpty()) {
                state.SkipWithError(error.toStdString().c_str());
                break;
            }
        }
        // Deletes the database file together with its WAL and shared-memory side files.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(path + suffix);
        }
    }
    // Items are lines, so the reported rate is lines per second.
    state.SetItemsProcessed(state.iterations() * kInsertLines);
}

// Each run writes into a new, empty t_order; only the write itself is timed.
void insert_data_layer(benchmark::State& state, BenchEngine engine, QString (*insert)(BenchDatabase&)) {
    for (auto _ : state) {
        QString error;
        // A fresh database and an empty t_order are made in every iteration, before the timer
        // starts.
        auto database = BenchDatabase::open(engine, &error);
        if (!database || !database->create_tables({"t_order"}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        const auto start = steady::now();
        error = insert(*database);
        state.SetIterationTime(seconds_since(start));
        // The row count is checked only when the insert reported success, so an insert that claims
        // success but loses lines still fails the run.
        if (error.isEmpty() && database->count_rows("t_order") != kInsertLines) {
            error = "t_order does not hold every line after the insert";
        }
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kInsertLines);
}

void insert_benchmark(benchmark::internal::Benchmark* benchmark, int repetitions) {
    // With manual time the reported duration is what SetIterationTime received, and with one
    // iteration each repetition is a single full insert.
    benchmark->UseManualTime()->Iterations(1)->Repetitions(repetitions)->Unit(benchmark::kMillisecond);
}
}  // namespace

void register_insert_benchmarks(bool with_mariadb) {
    // Builds the shared input here so that its cost never falls inside a timed benchmark.
    rows();  // made once, before any timing
    insert_benchmark(benchmark::RegisterBenchmark(kInsertRawSqlite, insert_raw_sqlite), 5);
    insert_benchmark(benchmark::RegisterBenchmark(kInsertDataLayerSqlite, insert_data_layer,
                                                  BenchEngine::sqlite, insert_bulk),
                     5);
    // The per-row path and MariaDB get two repetitions, against five for the other two.
    insert_benchmark(benchmark::RegisterBenchmark(kInsertPerRowQuerySqlite, insert_data_layer,
                                                  BenchEngine::sqlite, insert_per_row_query),
                     2);
    if (with_mariadb) {
        insert_benchmark(benchmark::RegisterBenchmark(kInsertDataLayerMariadb, insert_data_layer,
                                                      BenchEngine::mariadb, insert_bulk),
                         2);
    }
}
