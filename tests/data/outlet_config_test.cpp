/*
 * Checks how load_outlet_config fills ap_config_struct from the outlet row chosen by state.idap,
 * its cash client, the time-tracking point, database options and workstation settings, and which
 * registrar, printer and scale objects it asks OutletDevices to create. The fixture installs
 * RecordingDevices in SetUp and removes it in TearDown, so each creation call the loader makes is
 * captured in calls and answered with the queued failure text. Each test seeds tables, options and
 * settings, then loads, then compares the returned text, the record, the dialogs shown and the
 * diagnostic lines. BRISOLA_ON_ENGINES repeats every test on each database engine.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>

#include "data/c_base.h"
#include "data/outlet_config.h"
#include "data/outlet_devices.h"
#include "data/settings_store.h"
#include "diag_lines.h"
#include "support/db_fixture.h"

namespace {
// Records the device objects asked for; answers with the queued error texts.
class RecordingDevices : public OutletDevices {
  public:
    // Appends the kind number as text, so a case can assert both that a fiscal driver was asked
    // for and which kind; returning failure lets a test make the creation report an error.
    QString create_fiscal_driver(int which_fr_use) override {
        calls.append("fiscal " + QString::number(which_fr_use));
        return failure;
    }
    QString create_printer_driver() override {
        calls.append("printer");
        return failure;
    }
    QString create_scale(scale_range range) override {
        // The two scale ranges get distinct names, so a test can check that both were requested
        // and in which order.
        calls.append(range == scale_range::old_range ? "scale old" : "scale new");
        return failure;
    }
    QStringList calls;
    // Empty by default; DriverFailureIsShownAndLogged sets it so all three creation methods return
    // that error text.
    QString failure;
};

class OutletConfigTest : public DbTest {
  protected:
    void SetUp() override {
        // The base setup runs first so db() and the engine are ready before anything below touches
        // them.
        DbTest::SetUp();
        // DiagList is a process-wide singleton, so lines left by earlier tests are cleared before
        // each one.
        DiagList::instance().clear();
        devices = std::make_shared<RecordingDevices>();
        // Routes the loader's device creation to the recorder; TearDown installs nullptr so the
        // recorder does not outlive this fixture.
        install_outlet_devices(devices);
        // base_type selects the SQL dialect: "mysql" on MariaDB, "sqlite" otherwise.
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
        // idap picks the outlet row: load_outlet seeds row 7 as the full outlet and row 8 as a
        // sparse one.
        state.idap = 7;
        state.wpid = 5;
        checkConfigTable(db(), state.base_type);
    }
    void TearDown() override {
        install_outlet_devices(nullptr);
        DbTest::TearDown();
    }
    // The synchronised outlet of a cafe.
    void load_outlet(int use_fr = 0) {
        // Both tables exist before the inserts; client row 3 supplies the cash client name reached
        // through cashclientid.
        load_tables({"s_automated_point", "s_clients"});
        exec("INSERT INTO s_clients (id, name) VALUES (?, ?)", {3, "Гость кассы"});
        // Row 7 fills every column the loader reads with distinct values (menuid 11, menu_root_id
        // 12, cashid 21, slipid 22), so a swapped mapping shows up, and sell_price_id -3 exercises
        // the negative-to-zero rule.
        exec(
            "INSERT INTO s_automated_point (id, name, menuid, menu_root_id, cashid, slipid, cashclientid, "
            "slipclientid, servicepercent, useservicepercent, useFR, pwdexit, askguestcount, SearchInMenu, "
            "blockZeroSale, jTimeStart, jTimeEnd, useURV, idpointurv, buy_price_id, sell_price_id, "
            "switchOffCompAfterClose, choose_price_type_front, allowdividepaytype) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {7,
             "Кафе",
             11,
             12,
             21,
             22,
             3,
             4,
             10,
             1,
             use_fr,
             "abc123",
             1,
             1,
             1,
             "2024-03-05 08:30:00",
             "2024-03-05 23:00:00",
             1,
             9,
             2,
             -3,
             0,
             1,
             1});
        // Row 8 sets only id, name, menuid 0 and sell_price_id 5, leaving the rest at column
        // defaults, so a reload shows which fields are reset.
        exec("INSERT INTO s_automated_point (id, name, menuid, sell_price_id) VALUES (?, ?, ?, ?)",
             {8, "Другая точка", 0, 5});
    }

    std::shared_ptr<RecordingDevices> devices;
    // Reused across loads within a test, which is how the second load of
    // OutletRowAndSettingsAreCopied shows that values from the previous outlet are cleared.
    ap_config_struct config;
};
BRISOLA_ON_ENGINES(OutletConfigTest);

TEST_P(OutletConfigTest, NeverSynchronisedDatabaseHasNoData) {
    // This first load runs before any table exists, so the query fails and leaves one diagnostic
    // line suggesting synchronisation.
    EXPECT_EQ(load_outlet_config(db(), state, config), "Данные отсутствуют.");
    EXPECT_TRUE(state.outlet_data_missing);
    ASSERT_EQ(diag_texts().size(), 1) << "the outlet table does not exist yet";
    EXPECT_TRUE(diag_texts().front().startsWith(
        "Ошибка загрузки конфигураций программы. Возможна нужна синхронизация. "));

    DiagList::instance().clear();
    // The flag is reset so the second load must set it again by itself.
    state.outlet_data_missing = false;
    // With the tables present but empty, the loader reports missing data quietly: no diagnostic
    // line, no dialog and no device creation.
    load_tables({"s_automated_point", "s_clients"});
    EXPECT_EQ(load_outlet_config(db(), state, config), "Данные отсутствуют.");
    EXPECT_TRUE(state.outlet_data_missing);
    EXPECT_TRUE(diag_texts().isEmpty()) << "an empty table is the normal state, not an error";
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_TRUE(devices->calls.isEmpty());
}

TEST_P(OutletConfigTest, OutletRowAndSettingsAreCopied) {
    load_outlet();
    load_tables({"s_pointurv"});
    // Point 9 matches idpointurv in row 7, so its id_location 44 becomes urv_location and 9
    // becomes urv_point_location.
    exec("INSERT INTO s_pointurv (id, id_location) VALUES (?, ?)", {9, 44});
    set_option("m_usediscount", "1", db());
    set_option("m_usegifts", "0", db());
    // "yes" is not "1", so m_useegais stays off.
    set_option("m_useegais", "yes", db());
    write_setting("offComp", "1");
    write_setting("prefix_w", "");
    // "abc" cannot be read as a number, so btn_h falls back to 80, while btn_w takes 140 as
    // written.
    write_setting("btn_h", "abc");
    write_setting("btn_w", "140");
    write_setting("HideGuest", "1");
    write_setting("loyalty_plg", "true");
    write_setting("frac_count", "1");
    // Set beforehand to show that a successful load clears it.
    state.outlet_data_missing = true;

    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_FALSE(state.outlet_data_missing);
    EXPECT_EQ(config.menu_id, 11);
    EXPECT_FALSE(config.no_menu);
    EXPECT_EQ(config.menu_root_id, 12);
    EXPECT_EQ(config.cash_id, 21);
    EXPECT_EQ(config.slip_id, 22);
    EXPECT_EQ(config.cash_client_id, 3);
    EXPECT_EQ(config.cash_client_name, "Гость кассы");
    EXPECT_EQ(config.slip_client_id, 4);
    EXPECT_EQ(config.service_percent, 10);
    EXPECT_EQ(config.use_service_percent, 1);
    EXPECT_EQ(config.pwdexit, "abc123");
    EXPECT_EQ(config.ask_guset_count, 1);
    EXPECT_EQ(config.search_in_menu, 1);
    EXPECT_EQ(config.block_zero_sale, 1);
    EXPECT_EQ(config.jTimeStart, QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    // The hours come from the row's timestamps: 08:30 gives 8 and 23:00 gives 23.
    EXPECT_EQ(config.jTimeStart_hour, 8);
    EXPECT_EQ(config.jTimeEnd_hour, 23);
    EXPECT_EQ(config.useURV, 1);
    EXPECT_EQ(config.urv_location, 44);
    EXPECT_EQ(config.urv_point_location, 9);
    EXPECT_EQ(config.buy_price_id, 2);
    EXPECT_EQ(config.sell_price_id, 0) << "a negative price type means none";
    EXPECT_TRUE(config.switch_off_after_close) << "the workstation's own setting still counts";
    EXPECT_EQ(config.choose_price_type_front, 1);
    EXPECT_EQ(config.allowdividepaytype, 1);
    EXPECT_TRUE(config.m_usediscount);
    EXPECT_FALSE(config.m_usegifts);
    EXPECT_FALSE(config.m_useegais) << "anything but \"1\" is off";
    // An empty prefix_w is expected to give "22", equal to row 7's slipid, and prefix_c "21",
    // equal to its cashid.
    EXPECT_EQ(config.prefix_w, "22");
    EXPECT_EQ(config.prefix_c, "21");
    EXPECT_EQ(config.btn_h, 80);
    EXPECT_EQ(config.btn_w, 140);
    EXPECT_EQ(config.btn_font, "Arial");
    EXPECT_TRUE(config.HideGuest);
    EXPECT_FALSE(config.HideBarcode);
    EXPECT_TRUE(config.search_in_global) << "on unless switched off";
    EXPECT_TRUE(config.loyalty_plg);
    EXPECT_FALSE(config.sposterminal_plg);
    EXPECT_EQ(config.frac_count, 1);
    EXPECT_EQ(config.is_remains_actual, 1);
    EXPECT_TRUE(config.sync_owner);
    EXPECT_EQ(config.web_kassa_domen, "") << "read only for outlets with a registrar";
    EXPECT_TRUE(devices->calls.isEmpty());
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_TRUE(diag_texts().isEmpty()) << diag_texts().join(" | ").toStdString();

    // Loading again starts from a clean record: the other outlet has no menu and no client.
    state.idap = 8;
    // sell_price_id 5 is positive and kept as is, and useURV comes back 0 for this row.
    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_TRUE(config.no_menu);
    EXPECT_EQ(config.cash_client_name, "");
    EXPECT_EQ(config.sell_price_id, 5);
    EXPECT_EQ(config.useURV, 0);
}

TEST_P(OutletConfigTest, TimeTrackingFailureSwitchesItOff) {
    load_outlet();  // s_pointurv was never synchronised
    // A missing s_pointurv does not fail the load: time tracking is switched off, its three fields
    // are zeroed and one dialog names the table.
    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_EQ(config.useURV, 0);
    EXPECT_EQ(config.urv_location, 0);
    EXPECT_EQ(config.urv_point_location, 0);
    ASSERT_EQ(dialogs->shown().size(), 1);
    const QString prefix = "Ошибка при загрузке параметров учета рабочего времени. ";
    EXPECT_TRUE(dialogs->shown().front().startsWith(prefix)) << dialogs->shown().front().toStdString();
    EXPECT_TRUE(dialogs->shown().front().contains("s_pointurv"));
}

TEST_P(OutletConfigTest, RegistrarDriversAreCreatedForTheChosenKind) {
    struct driver_case {
        int use_fr;
        const char* which_fr_use;
        const char* fr_like_printer;
        QStringList calls;
    };
    // With useFR 1, kinds 0 to 3 each create one fiscal driver, and kind 2 also creates the
    // printer when useFRLikePrinter is "1"; kind 99 creates nothing; with useFR 0 only the kind-2
    // printer remains, and "x" reads as kind 0, which asks for nothing.
    const driver_case cases[] = {
        {1, "0", "1", {"fiscal 0"}}, {1, "1", "0", {"fiscal 1"}}, {1, "2", "1", {"fiscal 2", "printer"}},
        {1, "3", "0", {"fiscal 3"}}, {1, "99", "1", {}},          {0, "2", "1", {"printer"}},
        {0, "x", "1", {}},  // unreadable kind: 0
    };
    load_outlet(1);
    load_tables({"s_pointurv"});
    for (const driver_case& c : cases) {
        SCOPED_TRACE(QString("useFR %1, kind %2").arg(c.use_fr).arg(c.which_fr_use).toStdString());
        // Each case rewrites the row, the setting and the option, then loads again into the same
        // config.
        exec("UPDATE s_automated_point SET useFR = ? WHERE id = 7", {c.use_fr});
        write_setting("which_fr_use", c.which_fr_use);
        set_option("useFRLikePrinter", c.fr_like_printer, db());
        // Cleared so that only this load's calls are compared.
        devices->calls.clear();
        ASSERT_EQ(load_outlet_config(db(), state, config), "");
        EXPECT_EQ(devices->calls, c.calls);
        // With a registrar and no web_kassa_domen option, the domain falls back to a built-in
        // default; without a registrar it stays empty.
        EXPECT_EQ(config.web_kassa_domen, c.use_fr == 1 ? "https://kassa.demo.invalid" : "");
    }
    exec("UPDATE s_automated_point SET useFR = 1 WHERE id = 7");
    // Once the option exists it takes the place of the default.
    set_option("web_kassa_domen", "https://kassa.outlet.test", db());
    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_EQ(config.web_kassa_domen, "https://kassa.outlet.test");
}

TEST_P(OutletConfigTest, DriverFailureIsShownAndLogged) {
    load_outlet(1);
    load_tables({"s_pointurv"});
    write_setting("which_fr_use", "0");
    devices->failure = "class not registered";
    ASSERT_EQ(load_outlet_config(db(), state, config), "") << "the terminal starts without its registrar";
    // The dialog quotes the driver name and the diagnostic line adds its component name; both
    // append the error text with no separator.
    EXPECT_EQ(dialogs->shown(),
              QStringList{"Не удалось загрузить драйвер \"Штрих-Light-ФР-К\"class not registered"});
    EXPECT_EQ(diag_texts(),
              QStringList{"Не удалось загрузить драйвер Штрих-Light-ФР-К, AddIn.DrvFR!class not registered"});
}

TEST_P(OutletConfigTest, UnreadableDeviceFlagsFallBackToZero) {
    load_outlet();
    load_tables({"s_pointurv"});
    // slim_massa and slim_massa2 share one message, so the expected list holds it twice.
    const std::pair<const char*, const char*> flags[] = {
        {"micro-F", "Не удалось загрузить флаг использования ФР-элвис-микро!"},
        {"slim", "Не удалось загрузить флаг использования весов Штрих-СЛИМ!"},
        {"slim_massa", "Не удалось загрузить флаг использования весов MACCA-K!"},
        {"slim_massa2", "Не удалось загрузить флаг использования весов MACCA-K!"},
        {"frac_count", "Не удалось загрузить флаг дробного количества вручную!"},
        {"displ_b", "Не удалось загрузить флаг использования дисплея Покупателя!"},
        {"print_guest_count", "Не удалось загрузить флаг использования печать кол-ва гостей!"},
        {"search_by_plu", "Не удалось загрузить флаг поиска по PLU!"},
    };
    QStringList expected;
    for (const auto& [name, message] : flags) {
        // "on" is not an integer, so each of these flags fails to parse.
        write_setting(name, "on");
        expected.append(message);
    }
    // massa_k_com_or_ip also falls back to 0, but the expected list holds no line for it.
    write_setting("massa_k_com_or_ip", "?");
    // is_remains_actual comes from a database option rather than a setting, and its message quotes
    // the bad value.
    set_option("is_remains_actual", "abc", db());
    expected.append("Ошибка при загрузке флага актуальных остатков...\r\n\"abc\" не является целым числом");

    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_EQ(diag_texts(), expected);
    // All ten flags must fall back to 0, and no scale is requested.
    for (int flag : {config.micro_F, config.slim, config.slim_massa, config.slim_massa2,
                     config.massa_k_com_or_ip, config.frac_count, config.displ_b, config.print_guest_count,
                     config.search_by_plu, config.is_remains_actual}) {
        EXPECT_EQ(flag, 0);
    }
    EXPECT_TRUE(devices->calls.isEmpty());

    // Fixing both scale flags makes the loader ask for the old-range scale and then the new-range
    // one; six of the eight setting messages remain, and the now valid is_remains_actual adds
    // none.
    write_setting("slim_massa", "1");
    write_setting("slim_massa2", "1");
    set_option("is_remains_actual", "0", db());
    DiagList::instance().clear();
    ASSERT_EQ(load_outlet_config(db(), state, config), "");
    EXPECT_EQ(devices->calls, QStringList({"scale old", "scale new"}));
    EXPECT_EQ(config.slim_massa, 1);
    EXPECT_EQ(config.is_remains_actual, 0);
    EXPECT_EQ(diag_texts().size(), 6) << "the other flags are still unreadable";
}
}  // namespace
