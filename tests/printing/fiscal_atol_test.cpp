/*
 * Tests fiscal_registrar on the ATOL simulator, which registrar kinds 2 and 3 reach (the journal
 * names the device AddIn.FprnM45). Each test calls start to build a new simulator and registrar
 * from the current settings. It then checks the simulator's trace of property sets and calls, the
 * journal, the dialogs and the diagnostic lines. Refusals and scripted driver failures are checked
 * to leave the journal empty, and a later receipt is checked to still go through.
 */
#include <thread>

#include "printing/fiscal_fixture.h"
#include "printing/registrar_atol.h"

namespace {
class AtolTest : public FiscalTest {
protected:
    // start replaces the simulator, so this reference is fetched again after every start rather
    // than kept.
    atol_simulator& device() { return sim->atol(); }
    // calls lists method names only, while trace also records property assignments such as
    // "Price=500".
    QStringList calls() { return device().core().calls(); }
};

TEST_F(AtolTest, CashSaleRegistersTheTotalAndPaysWithTheAmountReceived) {
    start(2);
    // 41 is the order id handed to the fixture's loader lambda, which stamps it on the prepared
    // receipt.
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");

    const QStringList trace = device().core().trace();
    // The whole total 500 is registered as one line named Чек, and Delivery pays the received 600
    // with TypeClose 0. The goods appear only as printed lines in the journal.
    EXPECT_TRUE(has_run(trace, {"DeviceEnabled=true", "Password=30", "Mode=1", "SetMode()"}));
    EXPECT_TRUE(has_run(trace, {"Name=Чек", "Price=500", "Quantity=1", "Department=1", "Registration()"}));
    EXPECT_TRUE(has_run(trace, {"Price=600", "TypeClose=0", "Delivery()", "DeviceEnabled=false"}));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].device, "AddIn.FprnM45");
    EXPECT_EQ(entries[0].kind, "sale");
    EXPECT_EQ(entries[0].total, 500);
    // The journalled payment is the amount received (600), not the total (500).
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"TypeClose0", 600}}));
    EXPECT_EQ(entries[0].lines,
              (QStringList{"СФОРМИРОВАНО BRISOLA", "Чек №15 05.03.2024 08:30:00", "Спасибо за покупку",
                           "Чек 1 x 500", "1) Суп", "3 x 100                      300", "2) Чай",
                           "4 x 50                       200"}));
}

TEST_F(AtolTest, SharesAndPurchasesAreRefusedBeforeAnyDeviceCall) {
    // The refusal of mixed payment comes before the device is enabled, so the trace stays empty
    // and exactly one error dialog is shown.
    receipt = mixed_receipt();
    start(3);
    const QString refusal = "Нельзя оплатить чек смешанным типом оплаты используя ФР АТОЛЛ";
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), refusal);
    EXPECT_TRUE(device().core().trace().isEmpty());
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати на ФР: " + refusal});
    EXPECT_TRUE(journal().isEmpty());

    receipt = cash_receipt();
    // A purchase is refused by the same early check, again without any device call.
    EXPECT_EQ(registrar->print_fiscal_check(42, "buy"), "Операция покупки не поддерживается ФР АТОЛЛ");
    EXPECT_TRUE(device().core().trace().isEmpty());
}

TEST_F(AtolTest, CardReturnClosesWithTheTotalAndTheCardType) {
    // For a card return Delivery gets the total 500 and TypeClose 1, and the journal records
    // TypeClose1 with 500.
    receipt.payment = fiscal_payment_class::card;
    start(2);
    EXPECT_EQ(registrar->print_fiscal_check(41, "return"), "ok");
    EXPECT_TRUE(has_run(device().core().trace(), {"Price=500", "TypeClose=1", "Delivery()"}));
    ASSERT_EQ(journal().size(), 1);
    EXPECT_EQ(journal()[0].kind, "return");
    EXPECT_EQ(journal()[0].payments, (QList<QPair<QString, double>>{{"TypeClose1", 500}}));
}

TEST_F(AtolTest, AmountsAreWholeOrWithKopecksByTheSettings) {
    struct row {
        int round_sale;
        bool elvis_div_sum;
        QString price;
    };
    // Expected prices for a total of 499.5: round_sale 0 sends 499.5, round_sale 1 sends 500, and
    // round_sale 1 with elvis_div_sum sends 499.5.
    for (const row& r : {row{0, false, "499.5"}, row{1, false, "500"}, row{1, true, "499.5"}}) {
        SCOPED_TRACE(r.price.toStdString() + (r.elvis_div_sum ? " elvis" : ""));
        settings.round_sale = r.round_sale;
        settings.elvis_div_sum = r.elvis_div_sum;
        receipt.total = 499.5;
        // start runs again for each row because the registrar takes the settings when it is built.
        start(2);
        ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
        EXPECT_TRUE(has_run(device().core().trace(), {"Name=Чек", "Price=" + r.price}));
    }
}

// With enbl_atol_nds set, edt_indx_nds 3 is sent as TaxTypeNumber before Registration. micro_F 1
// keeps the goods lines such as "1) Суп" out of the journalled lines.
TEST_F(AtolTest, TaxTypeAndGoodsLinesFollowTheSettings) {
    settings.enbl_atol_nds = true;
    settings.edt_indx_nds = 3;
    settings.micro_F = 1;
    start(2);
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    EXPECT_TRUE(has_run(device().core().trace(), {"TaxTypeNumber=3", "Registration()", "Price=600"}));
    ASSERT_EQ(journal().size(), 1);
    EXPECT_FALSE(journal()[0].lines.contains("1) Суп"));
}

TEST_F(AtolTest, AFailedPaymentCancelsTheReceipt) {
    // The script makes Delivery fail with code -3807. The registrar returns "code. text" and logs
    // the error with the FR_ATOL prefix.
    start(2, registrar_script().fail("Delivery", -3807, "Нет связи с ФН", 1));
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "-3807. Нет связи с ФН");
    const QStringList trace = device().core().trace();
    // After the failed payment the device is disabled and then enabled again to cancel the open
    // check and cut the paper. It is disabled again at the end.
    EXPECT_EQ(trace.mid(trace.indexOf("Delivery()")),
              (QStringList{"Delivery()", "DeviceEnabled=false", "DeviceEnabled=true", "CancelCheck()",
                           "PartialCut()", "DeviceEnabled=false"}));
    EXPECT_TRUE(diag_has("Ошибка печати на FR_ATOL: -3807. Нет связи с ФН"));
    EXPECT_TRUE(journal().isEmpty());
    // The next receipt succeeds, so the failure leaves no check open on the device.
    EXPECT_EQ(registrar->print_fiscal_check(42, "sale"), "ok");
}

TEST_F(AtolTest, RefusedReceiptsLeaveNothingInTheJournal) {
    struct row {
        const char* name;
        std::function<void(atol_simulator&, FixedClock&)> prepare;
        registrar_script script;
        QString result;
    };
    // The rows cover paper out, a shift more than 24 hours old by the fixed clock, and a scripted
    // error at Registration. None may reach Delivery. Status refusals read "code text", while the
    // scripted error reads "code. text".
    const std::vector<row> rows{
        {"paper out", [](atol_simulator& d, FixedClock&) { d.set_paper(false); }, {}, "-3 Нет бумаги"},
        {"shift over 24 hours",
         [](atol_simulator& d, FixedClock& clock) {
             d.shift().open_now();
             clock.advance_secs(25 * 60 * 60);
         },
         {},
         "-3822 Смена превысила 24 часа"},
        {"unknown error at registration", nullptr,
         registrar_script().fail("Registration", -4000, "Ошибка ФН"), "-4000. Ошибка ФН"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Dialogs from the previous row are forgotten so that each row expects exactly one.
        dialogs->forget();
        start(2, r.script);
        // prepare runs after start because start replaces the simulator and the clock-dependent
        // shift that prepare changes.
        if (r.prepare) {
            r.prepare(device(), *clock);
        }
        EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), r.result);
        EXPECT_FALSE(calls().contains("Delivery"));
        EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати на ФР: " + r.result});
        EXPECT_TRUE(journal().isEmpty());
    }
}

TEST_F(AtolTest, TheStatusCheckCancelsAReceiptLeftOpen) {
    start(2);
    // These direct driver calls leave a registered but unclosed check, which is the state the
    // status check must deal with.
    atol_driver direct(device());
    direct.set_device_enabled(true);
    direct.enter_mode("30", 1);
    direct.set_quantity(1);
    direct.set_price(10);
    direct.registration();
    direct.set_device_enabled(false);
    // Cleared so that only the status check's own calls are compared below.
    device().core().clear_trace();

    EXPECT_EQ(registrar->getFR_ATOLstatus(), "checkFR_OK");
    EXPECT_EQ(device().core().trace(),
              (QStringList{"DeviceEnabled=true", "GetStatus()", "Password=30", "Mode=1", "SetMode()",
                           "CancelCheck()", "DeviceEnabled=false"}));
    // The check left open by the direct calls is gone: CheckState reads 0 after the CancelCheck
    // seen in the trace.
    EXPECT_EQ(device().get("CheckState").toInt(), 0);
}

TEST_F(AtolTest, StatusFailuresGiveTheirTexts) {
    struct row {
        const char* name;
        registrar_script script;
        QString result;
    };
    // Each stage gives its own text: a failed enable gets the connect prefix, a GetStatus code is
    // joined to its text by a space, and a thrown error gets the status-check prefix.
    const std::vector<row> rows{
        {"enable fails", registrar_script().fail("DeviceEnabled", -1, "Нет связи"),
         "Ошибка при подключеннии FR Нет связи"},
        {"status error", registrar_script().fail("GetStatus", -3, "Нет бумаги"), "-3 Нет бумаги"},
        {"driver throws", registrar_script().raise("GetStatus", "COM-порт закрыт"),
         "Ошибка при проверке статуса FR_ATOL COM-порт закрыт"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        start(2, r.script);
        EXPECT_EQ(registrar->getFR_ATOLstatus(), r.result);
    }
}

TEST_F(AtolTest, CashInAndOutAreJournalled) {
    start(2);
    // Cash-in is journalled with a Summ payment of 150.25, and cash-out with a total of 50.
    EXPECT_TRUE(registrar->FR_money("in", 150.25));
    EXPECT_TRUE(registrar->FR_money("out", 50));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].kind, "cash-in");
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"Summ", 150.25}}));
    EXPECT_EQ(entries[1].kind, "cash-out");
    EXPECT_EQ(entries[1].total, 50);
}

TEST_F(AtolTest, ReportsNeedAnOpenShiftAndTheModePasswords) {
    start(2);
    // An X report before any sale is expected to return "error" and to log "Открыта сессия...".
    EXPECT_EQ(registrar->x_Report_atol(), "error");
    EXPECT_TRUE(diag_has("Открыта сессия..."));

    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    // registrar_report(false) runs the X report: it enters mode 2 with password 30, runs report
    // type 2 and journals X with the shift total 500.
    EXPECT_EQ(registrar->registrar_report(false), "ok");
    EXPECT_TRUE(
        has_run(device().core().trace(), {"Password=30", "Mode=2", "SetMode()", "ReportType=2", "Report()"}));

    // The device now wants 29 for mode 3 while the settings keep their default, so the Z report
    // fails with the device's password error. No Z entry is journalled, as the list of kinds below
    // shows.
    device().set_mode_password(3, "29");
    EXPECT_EQ(registrar->z_Report_atol(), "Ошибка печати на FR_ATOL: -12. Неверный пароль");

    QStringList kinds;
    for (const registrar_journal_entry& entry : journal()) {
        kinds += entry.kind + " " + QString::number(entry.total);
    }
    EXPECT_EQ(kinds, (QStringList{"sale 500", "X 500"}));
}

TEST_F(AtolTest, ZReportClosesTheShift) {
    // The Z report succeeds only when atol_pwd_z matches the device's mode 3 password. It closes
    // the shift and journals Z after the sale.
    settings.atol_pwd_z = "29";
    start(3);
    device().set_mode_password(3, "29");
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    EXPECT_EQ(registrar->registrar_report(true), "ok");
    EXPECT_FALSE(device().get("SessionOpened").toBool());
    ASSERT_EQ(journal().size(), 2);
    EXPECT_EQ(journal()[1].kind, "Z");
}

TEST_F(AtolTest, TextPrintingEnablesTheDeviceOnlyForThePrint) {
    settings.web_address = "brisola.example";
    start(2);
    // An empty text means the printer driver was made; the text-printing calls below need it.
    ASSERT_EQ(devices->create_printer_driver(), QString());
    EXPECT_EQ(registrar->print_sub_ord_on_ATOL({"Стол 4", "1) Суп", "Кол-во: 2"}), "ok");
    // Each line is set as Caption and printed, followed by a trailer built from web_address and a
    // full cut. The device stays enabled only around the whole print, and nothing is journalled.
    EXPECT_EQ(device().core().trace(), (QStringList{"DeviceEnabled=true", "Caption=Стол 4", "PrintString()",
                                                    "Caption=1) Суп", "PrintString()", "Caption=Кол-во: 2",
                                                    "PrintString()", "Caption=Сформировано brisola.example",
                                                    "PrintString()", "FullCut()", "DeviceEnabled=false"}));
    EXPECT_TRUE(journal().isEmpty());

    device().set_paper(false);
    // Order printing reports paper out as "code. text".
    EXPECT_EQ(registrar->print_order_on_ATOL({"Счет №: 15"}), "-3. Нет бумаги");
}

// The print server prints kitchen tickets on the registrar from its own thread while the interface
// thread takes reports and refreshes the settings: one at a time, so no ticket is cut in two.
TEST_F(AtolTest, TicketsFromAnotherThreadAndReportsDoNotInterleave) {
    settings.web_address = "brisola.example";
    start(2);
    ASSERT_EQ(devices->create_printer_driver(), QString());
    constexpr int kTickets = 40;
    std::thread server([this] {
        for (int i = 0; i < kTickets; ++i) {
            const QString n = QString::number(i);
            registrar->print_sub_ord_on_ATOL({"Билет " + n + " начало", "Билет " + n + " конец"});
        }
    });
    for (int i = 0; i < kTickets; ++i) {
        // Settings are refreshed and reports are taken on this thread while the other thread
        // prints, so both kinds of call compete for the device.
        registrar->set_settings(settings);
        registrar->x_Report_atol();
    }
    server.join();
    const QStringList trace = device().core().trace();
    int tickets = 0;
    // For each ticket's first caption, the next two trace entries must be its PrintString and its
    // second caption. Anything else in between means two callers interleaved.
    for (int at = 0; at < trace.size(); ++at) {
        if (!trace[at].endsWith(" начало")) {
            continue;
        }
        ++tickets;
        const QString end = QString(trace[at]).replace(" начало", " конец");
        // Guards the index at + 2 from running past the end of the trace.
        ASSERT_LT(at + 2, trace.size());
        EXPECT_EQ(trace[at + 1], "PrintString()");
        EXPECT_EQ(trace[at + 2], end) << "another call came between the lines of one ticket";
    }
    // All 40 tickets must appear, so none was dropped.
    EXPECT_EQ(tickets, kTickets);
}
}  // namespace
