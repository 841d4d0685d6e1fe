#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "data/app_state.h"
#include "data/clock.h"
#include "data/tdm_base.h"
#include "support/qt_printers.h"
#include "support/scripted_dialogs.h"

enum class Engine { sqlite, mariadb };

std::string engine_param_name(const ::testing::TestParamInfo<Engine>& info);

// Where the tests' MariaDB server listens (set by the test command).
struct mariadb_server {
    QString host;
    QString port;
    QString user;
    QString password;
    static bool from_environment(mariadb_server* server, QString* why);
};

// A program folder of its own with its settings, the demo deployment, a fixed clock and a connected
// database module on the engine of the test's parameter. MariaDB tests get a schema of their own.
class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    bool on_mariadb() const { return GetParam() == Engine::mariadb; }
    QSqlDatabase db() const { return base->dbConnect(); }
    // Creates the named tables from the back office's structure scripts.
    void load_tables(std::initializer_list<const char*> tables);
    // Runs one statement with bound values; fails the test on error.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {});
    QSqlQuery exec_on(QSqlDatabase on, const QString& sql, const QVariantList& values = {});
    int count_rows(const QString& table, const QString& where = QString());
    // Connects `base` again the way the program does (used by tests that disconnect).
    bool reconnect();

    QTemporaryDir dir;
    app_state state;
    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<TDM_BASE> base;
    mariadb_server server;
    QString schema;  // the MariaDB schema of this test
};

#define BRISOLA_ON_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::sqlite, Engine::mariadb), engine_param_name)

// The program-wide parts without a database: settings store in a folder of its own, demo deployment,
// fixed clock.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir dir;
    app_state state;
    std::shared_ptr<FixedClock> clock;
    std::unique_ptr<ScriptedDialogs> dialogs;
};

// Installs the demo deployment, a settings store under `folder` and `clock` for one test.
void install_test_environment(const QString& folder, std::shared_ptr<FixedClock> clock);
void remove_test_environment();
QDateTime test_start_time();

inline void PrintTo(Engine engine, std::ostream* out) { *out << (engine == Engine::sqlite ? "sqlite" : "mariadb"); }
