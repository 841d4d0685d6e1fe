/*
 * These tests cover how fiscal_registrar decides whether to print, where to print and what to
 * report. Each test starts from the FiscalTest fixture, where start(kind) sets up simulated
 * devices and a registrar. The test then calls print_fiscal_check, FR_money, registrar_report or
 * print_bill_on_ATOL and checks three things: the simulators' traces, the dialogs shown and the
 * registrar journal. The registrar is built from devices, settings and a receipt source callback.
 * Its settings can be replaced later with set_settings, and a kind with no device of its own can
 * be served by per-kind handlers.
 */
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "printing/fiscal_fixture.h"
#include "printing/fiscal_lines.h"
#include "printing/tdm_print.h"

namespace {
using RegistrarTest = FiscalTest;

TEST_F(RegistrarTest, NoDeviceIsTouchedWhenFiscalReceiptsAreOffOrTheyAreExempted) {
    // Kinds 0 to 3 are each checked in both paths where printing is bypassed: fiscal receipts
    // switched off, and a receipt exempted by set_skip_fiscal_check.
    for (int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        settings.use_FR = false;
        start(kind);
        // use_FR is set again after start(kind), so the registrar built next sees it off whatever
        // start did to the settings.
        settings.use_FR = false;
        // This source records a test failure if called, so an "ok" here also shows that the order
        // was never read.
        registrar = std::make_unique<fiscal_registrar>(*devices, settings, [](int, QString*) {
            ADD_FAILURE() << "the order was read";
            return std::optional<fiscal_receipt>();
        });
        EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");

        settings.use_FR = true;
        registrar = std::make_unique<fiscal_registrar>(*devices, settings, fiscal_receipt_source());
        set_skip_fiscal_check(true);
        EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
        // The exemption is cleared so the next kind's iteration begins unexempted.
        set_skip_fiscal_check(false);

        // None of the three simulated devices saw any call.
        EXPECT_TRUE(sim->shtrih().core().trace().isEmpty());
        EXPECT_TRUE(sim->atol().core().trace().isEmpty());
        EXPECT_EQ(sim->port().core().calls().count("OpenReceipt"), 0);
    }
    EXPECT_TRUE(dialogs->shown().isEmpty());
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(RegistrarTest, KindsWithoutARegistrarHereFailClearlyOrGoToTheirHandlers) {
    start(0);
    // A kind of -1 names no registrar, so all three operations fail. Together they leave exactly
    // these three dialogs, in this order.
    settings.which_fr_use = -1;
    fiscal_registrar none(*devices, settings, fiscal_receipt_source());
    EXPECT_EQ(none.print_fiscal_check(41, "sale"), "err");
    EXPECT_FALSE(none.FR_money("in", 10));
    EXPECT_EQ(none.registrar_report(true), kNoRegistrarSelected);
    EXPECT_EQ(dialogs->shown(),
              (QStringList{kNoRegistrarSelected, "Ошибка при печати на ФР: err", kNoRegistrarSelected}));

    dialogs->forget();
    // Kind 99 has no device of its own. Until handlers are registered, money fails and printing
    // returns the not-connected message naming the kind.
    settings.which_fr_use = 99;
    fiscal_registrar online(*devices, settings, fiscal_receipt_source());
    EXPECT_FALSE(online.FR_money("in", 10));
    EXPECT_EQ(online.print_fiscal_check(41, "sale"), "Фискальный регистратор вида 99 не подключен");
    QStringList handled;
    online.set_check_handler(99, [&](int order_id, const QString& operation) {
        handled += QString::number(order_id) + " " + operation;
        return QStringLiteral("ok");
    });
    online.set_money_handler(99, [&](const QString& kind, double amount) {
        handled += kind + " " + QString::number(amount);
        return true;
    });
    online.set_report_handler(99, [&](bool z) {
        handled += z ? "Z" : "X";
        return QStringLiteral("ok");
    });
    // Once handlers are set for kind 99, each call reaches its handler with its own arguments, in
    // the order made, and the Shtrih simulator stays untouched.
    EXPECT_EQ(online.print_fiscal_check(42, "return"), "ok");
    EXPECT_TRUE(online.FR_money("out", 20));
    EXPECT_EQ(online.registrar_report(false), "ok");
    EXPECT_EQ(handled, (QStringList{"42 return", "out 20", "X"}));
    EXPECT_TRUE(sim->shtrih().core().trace().isEmpty());
}

TEST_F(RegistrarTest, AnOrderThatCannotBeReadIsNotPrinted) {
    start(0);
    // The source writes its error and returns no receipt. That error text is what
    // print_fiscal_check returns and what the dialog shows after its prefix.
    registrar = std::make_unique<fiscal_registrar>(*devices, settings, [](int, QString* error) {
        *error = "Счет №41 не найден";
        return std::optional<fiscal_receipt>();
    });
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "Счет №41 не найден");
    EXPECT_TRUE(sim->shtrih().core().trace().isEmpty());
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати на ФР: Счет №41 не найден"});
}

TEST_F(RegistrarTest, WithoutAnInstalledDriverCreationFailsAndOperationsSaySo) {
    auto none = std::make_shared<no_driver_factory>();
    registrar_devices bare(none, none);
    EXPECT_EQ(bare.create_fiscal_driver(0), " Драйвер AddIn.DrvFR не установлен");
    EXPECT_EQ(bare.create_fiscal_driver(2), " Драйвер AddIn.FprnM45 не установлен");
    EXPECT_EQ(bare.create_fiscal_driver(1), " Драйвер FR_PORT_LIB.Costix_1c не установлен");
    EXPECT_EQ(bare.create_printer_driver(), " Драйвер AddIn.FprnM45 не установлен");

    settings.use_FR = true;
    fiscal_registrar registrar_without(bare, settings,
                                       [this](int, QString*) { return std::optional(receipt); });
    // A registrar over devices whose drivers could not be made fails at the connection step, for
    // receipts and cash operations alike.
    EXPECT_EQ(registrar_without.print_fiscal_check(41, "sale"),
              "Ошибка при подключеннии FR драйвер не загружен");
    EXPECT_FALSE(registrar_without.FR_money("in", 5));
}

TEST_F(RegistrarTest, TheSimulatorIsMadeOnlyWhenTheSettingsNameAJournal) {
    QString error;
    // With no journal setting there is no simulator, and an empty error means nothing went wrong.
    EXPECT_EQ(registrar_simulator_from_settings(&error), nullptr);
    EXPECT_TRUE(error.isEmpty());

    ASSERT_TRUE(write_setting("registrar_simulator_journal", dir.filePath("sim.jsonl")));
    QFile script(dir.filePath("script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("fail CloseCheck 103 Нет связи с ФН\n");
    script.close();
    ASSERT_TRUE(write_setting("registrar_simulator_script", script.fileName()));
    const auto factory = registrar_simulator_from_settings(&error);
    ASSERT_NE(factory, nullptr) << error.toStdString();
    registrar_devices made(factory, factory);
    EXPECT_EQ(made.create_fiscal_driver(0), QString());
    settings.use_FR = true;
    fiscal_registrar on_sim(made, settings, [this](int, QString*) { return std::optional(receipt); });
    EXPECT_EQ(on_sim.print_fiscal_check(41, "sale"), "103. Нет связи с ФН");

    // A script path that does not exist makes creation fail with an error naming the file.
    ASSERT_TRUE(write_setting("registrar_simulator_script", dir.filePath("missing.txt")));
    EXPECT_EQ(registrar_simulator_from_settings(&error), nullptr);
    EXPECT_TRUE(error.contains("missing.txt"));
}

// On a first run the registrar is made before a synchronisation brings the outlet's row; the outlet's
// settings handed over afterwards decide the next receipt.
TEST_F(RegistrarTest, SettingsHandedOverAfterTheOutletLoadsDecideTheNextReceipt) {
    start(0);
    ap_config_struct config;
    // Settings read from a default config produce "ok" but journal nothing, just as when fiscal
    // receipts are off.
    registrar->set_settings(read_fiscal_settings(config, QSqlDatabase()));
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    EXPECT_TRUE(journal().isEmpty());

    config.use_FR = 1;
    config.which_fr_use = 0;
    // With use_FR set to 1 and kind 0, the same registrar now prints and journals one sale of 500.
    registrar->set_settings(read_fiscal_settings(config, QSqlDatabase()));
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    const QList<registrar_journal_entry> printed = journal();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.front().kind, "sale");
    EXPECT_EQ(printed.front().total, 500);
}

TEST_F(RegistrarTest, PaidBillAsTextOnTheRegistrar) {
    settings.web_address = "brisola.example";
    // Kind 2 is the one the simulator's atol device serves. Only its Caption= writes are collected
    // as printed lines.
    start(2);
    bill_text bill;
    bill.kind = "post";
    bill.header = {{"rest_name", "Кафе"},      {"id_out", "15"},           {"dt_open", "2024-03-05 08:30:00"},
                   {"employee_name", "Анна"},  {"client_name", "Гость"},   {"clear_sum", "500"},
                   {"total_sum", "450"},       {"discount_percent", "10"}, {"discount_sum", "50"},
                   {"sum_from_client", "500"}, {"info_string", "Спасибо"}};
    bill.lines = {{{"item_name", "Суп"}, {"price", "100"}, {"count", "5"}, {"summa", "500"}}};
    EXPECT_EQ(registrar->print_bill_on_ATOL(bill), "ok");

    QStringList printed;
    for (const QString& line : sim->atol().core().trace()) {
        if (line.startsWith("Caption=")) {
            printed += line.mid(8);
        }
    }
    // Worked values: the date 2024-03-05 08:30:00 prints as 05.03.2024 08:30:00. ВСЕГО is
    // clear_sum 500 and ИТОГ is total_sum 450. СДАЧА is 500 from the client minus 450, which is
    // 50. The item line "5 x 100" is padded up to its sum 500, and web_address closes the bill.
    EXPECT_EQ(printed, (QStringList{"Кафе",
                                    "--------------",
                                    "Счет №: 15",
                                    "--------------",
                                    "Дата: 05.03.2024 08:30:00",
                                    "Сотрудник: ",
                                    " Анна",
                                    "Клиент: ",
                                    "Гость",
                                    "--------------",
                                    "Товар",
                                    "Цена*Кол-во=Сумма",
                                    "--------------",
                                    "1) Суп",
                                    "5 x 100                      500",
                                    "--------------",
                                    "ВСЕГО: 500",
                                    "Скидка: 10%:50",
                                    "ИТОГ: 450",
                                    "СУММА ОТ КЛИЕНТА: 500",
                                    "СДАЧА: 50",
                                    "Спасибо",
                                    "Сформировано brisola.example"}));
}
}  // namespace
