/*
 * Sets up and tears down each test's program environment: the demo deployment, a settings store in
 * the test's temporary folder and a fixed clock. For database tests it then adds a TDM_BASE
 * connected to SQLite or to a fresh MariaDB schema. DbTest::SetUp must finish before exec,
 * load_tables or count_rows, which all go through base's connection. TearDown releases base before
 * dropping the schema and removes the environment last. The MariaDB server's details come from
 * environment variables, and schemas are created and dropped over one shared admin connection.
 */
#include "support/db_fixture.h"

#include <QCoreApplication>
#include <QSqlError>
#include <atomic>

#include "data/deployment.h"
#include "data/settings_store.h"
#include "schema_scripts.h"

// Gives parameterised tests readable suffixes such as /sqlite instead of an index.
std::string engine_param_name(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::sqlite ? "sqlite" : "mariadb";
}

// Fills every field before checking, so the defaults of port 3306 and user root apply. Only a
// missing host is an error, and the reason is written to why.
bool mariadb_server::from_environment(mariadb_server* server, QString* why) {
    server->host = qEnvironmentVariable("BRISOLA_TEST_MYSQL_HOST");
    server->port = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PORT", "3306");
    server->user = qEnvironmentVariable("BRISOLA_TEST_MYSQL_USER", "root");
    server->password = qEnvironmentVariable("BRISOLA_TEST_MYSQL_PASSWORD");
    if (server->host.isEmpty()) {
        *why = "BRISOLA_TEST_MYSQL_HOST is not set: run the tests through scripts/test, which starts MariaDB";
        return false;
    }
    return true;
}

// A fixed moment every test starts from, so the times the program writes are predictable.
QDateTime test_start_time() { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)); }

void install_test_environment(const QString& folder, std::shared_ptr<FixedClock> clock) {
    set_deployment(Deployment(QStringLiteral(BRISOLA_DEMO_DEPLOYMENT)));
    // The settings store takes the deployment's scramble key, so set_deployment must come first.
    install_settings_store(std::make_shared<SettingsStore>(folder + "/config", deployment().scramble_key()));
    set_app_clock(std::move(clock));
}

void remove_test_environment() {
    install_settings_store(nullptr);
    set_app_clock(nullptr);
}

void ProgramTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    clock = std::make_shared<FixedClock>(test_start_time());
    install_test_environment(dir.path(), clock);
    dialogs = std::make_unique<ScriptedDialogs>();
    state.exe_dir = dir.path();
    state.db_file_name = "brisola_DB";
}

void ProgramTest::TearDown() {
    dialogs.reset();
    remove_test_environment();
}

namespace {
// Counts schemas across the whole process. Together with the process id it gives each schema a
// distinct name, for example brisola_t4242_3 for the third MariaDB setup in process 4242.
std::atomic<int> g_schema_counter{0};

QString admin_connection_name() { return "test_admin"; }

// A connection to the server without a schema, for creating and dropping the tests' schemas.
QSqlDatabase admin_connection(const mariadb_server& server) {
    // Reused once registered. An open failure is left for the caller to see through isOpen.
    if (QSqlDatabase::contains(admin_connection_name())) {
        return QSqlDatabase::database(admin_connection_name());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", admin_connection_name());
    db.setHostName(server.host);
    db.setPort(server.port.toInt());
    db.setUserName(server.user);
    db.setPassword(server.password);
    db.open();
    return db;
}
}  // namespace

void DbTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    clock = std::make_shared<FixedClock>(test_start_time());
    install_test_environment(dir.path(), clock);
    dialogs = std::make_unique<ScriptedDialogs>();
    state.exe_dir = dir.path();
    state.db_file_name = "brisola_DB";
    if (on_mariadb()) {
        QString why;
        if (!mariadb_server::from_environment(&server, &why)) {
            // With this variable set to 1, a missing server skips the test; otherwise the test
            // fails. Both GTEST_SKIP and FAIL return from SetUp.
            if (qEnvironmentVariable("BRISOLA_TEST_SKIP_MARIADB") == "1") {
                GTEST_SKIP() << why.toStdString();
            }
            FAIL() << why.toStdString();
        }
        schema = QString("brisola_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_schema_counter);
        QSqlDatabase admin = admin_connection(server);
        ASSERT_TRUE(admin.isOpen()) << admin.lastError().text().toStdString();
        QSqlQuery create(admin);
        // Dropping first clears a schema of the same name left by a process that had the same id.
        ASSERT_TRUE(create.exec("DROP DATABASE IF EXISTS " + schema)) << create.lastError().text().toStdString();
        // utf8mb4_bin compares text byte by byte, so comparisons are case-sensitive.
        ASSERT_TRUE(create.exec("CREATE DATABASE " + schema + " CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"))
            << create.lastError().text().toStdString();
    }
    base = std::make_unique<TDM_BASE>(state);
    base->set_quit_handler([] {});
    // On failure, the messages shown through the scripted dialogs explain why.
    ASSERT_TRUE(reconnect()) << dialogs->shown().join(" | ").toStdString();
}

bool DbTest::reconnect() {
    if (on_mariadb()) {
        return base->connectToDB("mysql", server.user, server.port, server.host, schema, server.password);
    }
    return base->connectToDB("sqlite", {}, {}, {}, {}, {});
}

void DbTest::TearDown() {
    base.reset();
    // schema stays empty when SetUp stopped before naming one, and then nothing is dropped.
    if (on_mariadb() && !schema.isEmpty()) {
        QSqlQuery drop(admin_connection(server));
        drop.exec("DROP DATABASE IF EXISTS " + schema);
    }
    dialogs.reset();
    remove_test_environment();
}

// Loads the structure scripts for the current engine on each call and runs each listed table's
// statements in order. An unknown table name stops the test.
void DbTest::load_tables(std::initializer_list<const char*> tables) {
    QString error;
    const SchemaScripts scripts =
        SchemaScripts::load(default_schema_folder(), on_mariadb() ? "mysql" : "sqlite", &error);
    ASSERT_FALSE(scripts.empty()) << error.toStdString();
    for (const char* table : tables) {
        const table_script* script = scripts.find(table);
        ASSERT_NE(script, nullptr) << "no structure script for " << table;
        for (const QString& statement : script->statements) {
            exec(statement);
        }
    }
}

QSqlQuery DbTest::exec(const QString& sql, const QVariantList& values) { return exec_on(db(), sql, values); }

// Values bind to the ? placeholders in order. Errors are reported as non-fatal failures and the
// query is returned anyway.
QSqlQuery DbTest::exec_on(QSqlDatabase on, const QString& sql, const QVariantList& values) {
    QSqlQuery query(on);
    EXPECT_TRUE(query.prepare(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    EXPECT_TRUE(query.exec()) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    return query;
}

int DbTest::count_rows(const QString& table, const QString& where) {
    // where is appended as raw SQL. The method returns -1 if no count row can be read.
    QSqlQuery query = exec("SELECT count(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where));
    return query.next() ? query.value(0).toInt() : -1;
}
