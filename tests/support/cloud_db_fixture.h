#pragma once

#include "data/c_base.h"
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
