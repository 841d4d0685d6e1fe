/*
 * Checks how outlet startup builds its fiscal registrar devices from the which_fr_use setting.
 * SetUp creates the config table and outlet 7 with useFR set. Each test then writes settings and
 * calls start_with_devices, which builds the devices, installs them for the outlet and loads the
 * outlet config. The test inspects which device objects exist and which dialogs were shown.
 * TearDown uninstalls the devices so none outlive the test.
 */
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "printing/registrar_devices.h"
#include "support/db_fixture.h"

namespace {
// An outlet that prints fiscal receipts, loaded the way the program starts, with the registrar devices
// the settings give.
class FiscalStartupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Empties the diagnostic list so nothing logged by an earlier test is seen here.
        DiagList::instance().clear();
        // Picks the config table flavour from the engine this parameterized run uses.
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
        state.idap = 7;
        checkConfigTable(db(), state.base_type);
        load_tables({"s_automated_point", "s_clients", "s_pointurv"});
        exec("INSERT INTO s_automated_point (id, name, useFR) VALUES (7, 'Кафе', 1)");
    }
    void TearDown() override {
        install_outlet_devices(nullptr);
        DbTest::TearDown();
    }
    std::shared_ptr<registrar_devices> start_with_devices() {
        QString error;
        // Build errors come back through the out-string, which must stay empty even when a driver
        // is missing.
        auto devices = make_registrar_devices(&error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        install_outlet_devices(devices);
        // Runs after the devices are installed and is expected to return an empty string.
        EXPECT_EQ(load_outlet_config(db(), state, config), "");
        return devices;
    }

    ap_config_struct config;
};

TEST_P(FiscalStartupTest, WithoutADriverTheTerminalStartsAndSaysWhichDriverIsMissing) {
    struct row {
        const char* kind;
        QString missing;
    };
    // Each registrar kind is paired with the driver id its message must name; only that id differs
    // between the three messages.
    for (const row& r :
         {row{"0", "AddIn.DrvFR"}, row{"1", "FR_PORT_LIB.Costix_1c"}, row{"3", "AddIn.FprnM45"}}) {
        SCOPED_TRACE(r.kind);
        // Drops the dialogs recorded for the previous kind so each message is checked alone.
        dialogs->forget();
        ASSERT_TRUE(write_setting("which_fr_use", r.kind));
        const auto devices = start_with_devices();
        EXPECT_EQ(dialogs->shown(), QStringList{"Не удалось загрузить драйвер \"Штрих-Light-ФР-К\" Драйвер " +
                                                r.missing + " не установлен"});
        // With the driver missing, startup still completes but leaves both device objects null.
        EXPECT_EQ(devices->shtrih(), nullptr);
        EXPECT_EQ(devices->atol(), nullptr);
    }
}

TEST_P(FiscalStartupTest, TheSimulatorStandsInWhenTheSettingsNameItsJournal) {
    ASSERT_TRUE(write_setting("which_fr_use", "2"));
    // Kind 2 with a journal path starts the simulator; the journal lives in the test's temporary
    // folder.
    ASSERT_TRUE(write_setting("registrar_simulator_journal", dir.filePath("journal.jsonl")));
    ASSERT_TRUE(set_option("useFRLikePrinter", "1", db()));
    const auto devices = start_with_devices();
    EXPECT_TRUE(dialogs->shown().isEmpty());
    ASSERT_NE(devices->atol(), nullptr);
    EXPECT_NE(devices->atol_printer(), devices->atol()) << "the text printer is an object of its own";
    EXPECT_EQ(devices->shtrih(), nullptr);
}

BRISOLA_ON_ENGINES(FiscalStartupTest);
}  // namespace
