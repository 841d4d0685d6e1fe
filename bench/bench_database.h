#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>

#include "data/app_state.h"
#include "data/tdm_base.h"

enum class BenchEngine { sqlite, mariadb };

// Whether an engine's benchmarks can run: SQLite always, MariaDB when the environment names a server.
bool bench_engine_available(BenchEngine engine);
// One benchmark of an engine in real time: `iterations` rounds in each of `repetitions`.
void register_engine_benchmark(const char* name, void (*run)(benchmark::State&, BenchEngine), BenchEngine engine,
                               int iterations, benchmark::TimeUnit unit = benchmark::kMillisecond,
                               int repetitions = 5);

// Where the MariaDB server for the benchmarks listens: BRISOLA_TEST_MYSQL_HOST, _PORT, _USER, _PASSWORD.
struct mariadb_endpoint {
    QString host;
    int port = 3306;
    QString user;
    QString password;
    // False with the reason when the host is not set.
    static bool from_environment(mariadb_endpoint* endpoint, QString* why);
};

// The program the benchmarks run in: a temporary program folder with its own settings store and the demo
// deployment. Lives for the whole run.
class BenchProgram {
  public:
    BenchProgram();
    ~BenchProgram();
    bool valid() const { return dir_.isValid(); }
    QString folder() const { return dir_.path(); }
    static BenchProgram& current();

  private:
    QTemporaryDir dir_;
};

// A database module connected the program's way to a fresh database of its own: a new SQLite file in the
// program folder, or a new MariaDB schema that is dropped again when the object goes.
class BenchDatabase {
  public:
    static std::unique_ptr<BenchDatabase> open(BenchEngine engine, QString* error);
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    TDM_BASE& base() { return *base_; }
    QSqlDatabase db() const { return base_->dbConnect(); }
    const QString& base_type() const { return state_.base_type; }
    // Creates the tables from the back office's structure scripts of the engine's dialect.
    bool create_tables(const QStringList& tables, QString* error);
    qint64 count_rows(const QString& table);

  private:
    explicit BenchDatabase(BenchEngine engine) : engine_(engine) {}
    bool connect(QString* error);

    BenchEngine engine_;
    app_state state_;
    std::unique_ptr<TDM_BASE> base_;
    mariadb_endpoint endpoint_;
    QString schema_;
};

// The statements that create `table` in the given dialect ("sqlite" or "mysql"); empty with an error when
// the scripts or the table are missing.
QStringList table_statements(const QString& dialect, const QString& table, QString* error);

// A benchmark file's database of one engine, made and filled once for all its benchmarks and repetitions
// and kept in `made[engine]` (an entry with `database` and `error` members). `fill` prepares the new
// database (an empty answer: ready); `complete` then adds the entry's other parts. Nullptr with `error`
// (prefixed with `what`) when it could not be made; a failure is kept and not tried again.
template <class Entry, class Fill, class Complete>
Entry* open_once(std::map<BenchEngine, Entry>& made, BenchEngine engine, const char* what, Fill fill,
                 Complete complete, std::string* error) {
    Entry& entry = made[engine];
    if (!entry.database && entry.error.empty()) {
        QString why;
        entry.database = BenchDatabase::open(engine, &why);
        if (entry.database) {
            why = fill(*entry.database);
        } else if (why.isEmpty()) {
            why = "the database did not open";
        }
        if (!why.isEmpty()) {
            entry.database.reset();
            entry.error = std::string(what) + ": " + why.toStdString();
        } else {
            complete(entry);
        }
    }
    *error = entry.error;
    return entry.database ? &entry : nullptr;
}
