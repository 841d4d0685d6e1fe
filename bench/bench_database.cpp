/*
 * Sets up the program the benchmarks run in and gives each benchmark its own fresh database, so
 * benchmarks never share tables. BenchProgram must be constructed first: it installs the demo
 * deployment and a settings store in its temporary folder and records itself in g_program, which
 * BenchDatabase::connect reads through current(). BenchDatabase::open builds a TDM_BASE over the
 * object's own app_state and connects it either to a numbered SQLite file in that folder or to a
 * numbered MariaDB schema, which it creates through one shared admin connection. The destructor
 * removes that file or drops that schema again. create_tables runs the engine's dialect of the
 * schema scripts on the open connection.
 */
#include "bench_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "schema_scripts.h"

namespace {
// Set by the BenchProgram constructor and cleared by its destructor; current() dereferences it
// without a check, so a BenchProgram must exist before any database is opened.
BenchProgram* g_program = nullptr;
// Shared by every BenchDatabase so each one draws a distinct number for its file or schema name;
// being atomic, even concurrent opens never draw the same number.
std::atomic<int> g_database_counter{0};

const QString kAdminConnection = "bench_admin";

// A connection to the server without a schema, for creating and dropping the benchmarks' schemas.
QSqlDatabase admin_connection(const mariadb_endpoint& endpoint, QString* error) {
    // Once the named connection is registered it is returned as it is, whatever endpoint is
    // passed, so callers check isOpen() instead of relying on *error.
    if (QSqlDatabase::contains(kAdminConnection)) {
        return QSqlDatabase::database(kAdminConnection);
    }
    // No database name is set, so this connection can create and drop the benchmarks' schemas; the
    // BenchProgram destructor closes and removes it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", kAdminConnection);
    db.setHostName(endpoint.host);
    db.setPort(endpoint.port);
    db.setUserName(endpoint.user);
    db.setPassword(endpoint.password);
    // On failure the unopened connection is still returned, with the reason in *error.
    if (!db.open()) {
        *error = "MariaDB: " + db.lastError().text();
    }
    return db;
}

// connectToDB reports its failures through the diagnostic list, so the newest line is taken as the
// reason.
QString last_diagnostic() {
    const QStringList lines = DiagList::instance().lines();
    return lines.isEmpty() ? QString("no diagnostic") : lines.last();
}
}  // namespace

// Only an empty host fails. The port defaults to 3306 and the user to root, and a port that is not
// a number becomes 0 through toInt().
bool mariadb_endpoint::from_environment(mariadb_endpoint* endpoint, QString* why) {
    endpoint->host = qEnvironmentVariable("BRISOLA_TEST_MYSQL_HOST");
    endpoint->port = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PORT", "3306").toInt();
    endpoint->user = qEnvironmentVariable("BRISOLA_TEST_MYSQL_USER", "root");
    endpoint->password = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PASSWORD");
    if (endpoint->host.isEmpty()) {
        *why = "BRISOLA_TEST_MYSQL_HOST is not set (scripts/bench starts a MariaDB server and sets it)";
        return false;
    }
    return true;
}

BenchProgram::BenchProgram() {
    set_deployment(Deployment(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT)));
    // dir_ is a member and is already created before this body runs, so the store's config folder
    // lies inside the temporary directory.
    install_settings_store(
        std::make_shared<SettingsStore>(dir_.path() + "/config", deployment().scramble_key()));
    g_program = this;
}

BenchProgram::~BenchProgram() {
    if (QSqlDatabase::contains(kAdminConnection)) {
        // Passing false fetches the connection without trying to open it again just to close it.
        QSqlDatabase::database(kAdminConnection, false).close();
        QSqlDatabase::removeDatabase(kAdminConnection);
    }
    install_settings_store(nullptr);
    g_program = nullptr;
}

BenchProgram& BenchProgram::current() {
    return *g_program;
}

// The constructor is private, so this is the only way to make one. On a failed connect the
// unique_ptr destroys the half-made object, and its destructor removes whatever file or schema was
// already made.
std::unique_ptr<BenchDatabase> BenchDatabase::open(BenchEngine engine, QString* error) {
    std::unique_ptr<BenchDatabase> database(new BenchDatabase(engine));
    if (!database->connect(error)) {
        return nullptr;
    }
    return database;
}

bool BenchDatabase::connect(QString* error) {
    // Example: the third database opened gets number 3, which makes bench_3.db or the schema
    // brisola_bench_<pid>_3.
    const int number = ++g_database_counter;
    state_.exe_dir = BenchProgram::current().folder();
    state_.db_file_name = QString("bench_%1.db").arg(number);
    // The folder and file name are written into state_ before the module is built from it.
    base_ = std::make_unique<TDM_BASE>(state_);
    base_->set_quit_handler([] {});
    if (engine_ == BenchEngine::sqlite) {
        // SQLite takes no user, port, host, schema or password, so all are empty and the file
        // comes from state_.
        if (!base_->connectToDB("sqlite", {}, {}, {}, {}, {})) {
            *error = "SQLite: " + last_diagnostic();
            return false;
        }
        return true;
    }
    // The endpoint is kept in endpoint_ so that the destructor can drop the schema through the
    // same server.
    if (!mariadb_endpoint::from_environment(&endpoint_, error)) {
        return false;
    }
    QSqlDatabase admin = admin_connection(endpoint_, error);
    if (!admin.isOpen()) {
        return false;
    }
    // The process id keeps the schemas of parallel benchmark processes apart, and the counter
    // keeps those of this process apart.
    schema_ = QString("brisola_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(number);
    QSqlQuery create(admin);
    // Dropping first clears a schema left behind by an earlier run that had the same pid and
    // number.
    if (!create.exec("DROP DATABASE IF EXISTS " + schema_) ||
        !create.exec("CREATE DATABASE " + schema_ + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin")) {
        *error = "MariaDB: " + create.lastError().text();
        // Cleared so that the destructor does not drop a schema that this object failed to make.
        schema_.clear();
        return false;
    }
    if (!base_->connectToDB("mysql", endpoint_.user, QString::number(endpoint_.port), endpoint_.host, schema_,
                            endpoint_.password)) {
        *error = "MariaDB: " + last_diagnostic();
        return false;
    }
    return true;
}

BenchDatabase::~BenchDatabase() {
    // The module goes first, so its connection is gone before its file or schema is removed.
    base_.reset();
    if (engine_ == BenchEngine::sqlite) {
        const QString file = state_.exe_dir + "/" + state_.db_file_name;
        // SQLite's write-ahead log and shared-memory files are removed as well; removing a file
        // that does not exist just returns false.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QFile::remove(file + suffix);
        }
    }
    if (!schema_.isEmpty()) {
        QString error;
        // Any error of the drop is ignored.
        QSqlQuery drop(admin_connection(endpoint_, &error));
        drop.exec("DROP DATABASE IF EXISTS " + schema_);
    }
}

bool BenchDatabase::create_tables(const QStringList& tables, QString* error) {
    const QString dialect = engine_ == BenchEngine::sqlite ? "sqlite" : "mysql";
    for (const QString& table : tables) {
        const QStringList statements = table_statements(dialect, table, error);
        if (statements.isEmpty()) {
            return false;
        }
        for (const QString& statement : statements) {
            QSqlQuery query(db());
            if (!query.exec(statement)) {
                *error = table + ": " + query.lastError().text();
                return false;
            }
        }
    }
    return true;
}

qint64 BenchDatabase::count_rows(const QString& table) {
    QSqlQuery query(db());
    // Returns -1 when the query fails or yields no row, which a real count never gives.
    if (!query.exec("SELECT count(*) FROM " + table) || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

QStringList table_statements(const QString& dialect, const QString& table, QString* error) {
    // The scripts are loaded from disk again on every call; an error from loading is kept, and the
    // missing-table text is written only when there is no earlier error.
    const SchemaScripts scripts = SchemaScripts::load(default_schema_folder(), dialect, error);
    const table_script* script = scripts.find(table);
    if (!script) {
        if (error->isEmpty()) {
            *error = "no structure script for " + table;
        }
        return {};
    }
    return script->statements;
}

bool bench_engine_available(BenchEngine engine) {
    if (engine == BenchEngine::sqlite) {
        return true;
    }
    mariadb_endpoint endpoint;
    QString why;
    // Only checks that the host variable is set, not that the server answers.
    return mariadb_endpoint::from_environment(&endpoint, &why);
}

void register_engine_benchmark(const char* name, void (*run)(benchmark::State&, BenchEngine), BenchEngine engine,
                               int iterations, benchmark::TimeUnit unit, int repetitions) {
    // UseRealTime measures wall time, so time spent waiting on the database server is counted.
    benchmark::RegisterBenchmark(name, run, engine)
        ->UseRealTime()
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->Unit(unit);
}
