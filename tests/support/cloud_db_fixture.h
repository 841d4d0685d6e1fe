#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

// A terminal on either engine with its configuration table, and the simulated back office on a port
// of its own. Test fixtures call set_up_cloud() from their SetUp and go on only without a fatal failure.
class CloudDbTest : public DbTest {
protected:
    void set_up_cloud(SimulatorFixture::transport how) {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
        ASSERT_NE(checkConfigTable(db(), state.base_type), config_table_state::failed);
        ASSERT_TRUE(sim.start(how)) << sim.error().toStdString();
    }
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    SimulatorFixture sim;
};

// A terminal signed in to the simulated cloud (the cafe's workplace), with the synchronisation on a
// connection of its own as the synchronisation thread has it.
class SyncDbTest : public CloudDbTest {
protected:
    void SetUp() override {
        set_up_cloud(SimulatorFixture::http);
        if (!ready()) {
            return;
        }
        state.cloud_base = sim.base_url();
        state.cloud_suffix.clear();
        http = std::make_unique<TDM_HTTP>(state);
        const demo_login cafe = demo_account::cafe();
        QString response;
        ASSERT_TRUE(http->tryLogin(db(), cafe.login, false, response, false, cafe.password))
            << response.toStdString();
        thread_connection = base->ConnectSync();
        ASSERT_TRUE(thread_connection.isOpen());
        sync = std::make_unique<TDM_SYNC>(*http, thread_connection.db(), state.base_type);
        DiagList::instance().clear();
    }

    void TearDown() override {
        sync.reset();
        thread_connection.reset();
        cloud_connection.reset();
        http.reset();
        sim.stop();
        DbTest::TearDown();
    }

    QString option(const QString& key) { return get_option(key, "<none>", db()); }

    // The simulator's account database, to read what the cloud holds or change it behind the terminal.
    QSqlQuery on_cloud(const QString& sql, const QVariantList& values = {}) {
        if (cloud_connection.name().isEmpty()) {
            QSqlDatabase cloud = QSqlDatabase::addDatabase("QSQLITE", "sync_test_cloud");
            cloud.setDatabaseName(sim.data_dir() + "/backoffice.db");
            cloud.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            cloud_connection = DbConnection("sync_test_cloud");
            EXPECT_TRUE(cloud.open());
        }
        return exec_on(cloud_connection.db(), sql, values);
    }

    std::unique_ptr<TDM_HTTP> http;
    DbConnection thread_connection;
    DbConnection cloud_connection;
    std::unique_ptr<TDM_SYNC> sync;
};
