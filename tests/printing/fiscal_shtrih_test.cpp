/*
 * These tests check the Shtrih registrar path (kind 0, driver AddIn.DrvFR) against the simulator.
 * Each test calls start, sometimes with a registrar_script whose rules make chosen device calls
 * fail, throw or set properties at given occurrences. It then drives the registrar and compares
 * the device's trace (property writes and method calls) or its calls list (method names only), the
 * dialogs and the journal. A shared simulated clock is moved forward to make a shift older than 24
 * hours, which the device reports with kShiftOver. Some tests also run kinds 1 and 2 to show the
 * same results there.
 */
#include "printing/fiscal_fixture.h"
#include "printing/registrar_shtrih.h"

namespace {
const QString kShiftOver =
    "Смена на ФР кончилась! 24 часа с момента первой продажи истекли! Необходимо снять отчет с гашением или "
    "закрыть смену!";

class ShtrihTest : public FiscalTest {
protected:
    shtrih_simulator& device() { return sim->shtrih(); }
    // calls() lists method names only, while core().trace() also holds each property write.
    QStringList calls() { return device().core().calls(); }
};

TEST_F(ShtrihTest, CashSalePrintsTheReceiptInDeviceOrderAndJournalsIt) {
    start(0);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");

    // The first Connect to Disconnect is the status check. The receipt itself goes through a
    // second connection. It registers one line named "Чек" at quantity 1 and price 500, the
    // receipt total, and prints the items only as text after it. Summ1=600 is the cash handed
    // over, not the total.
    EXPECT_EQ(device().core().trace(), (QStringList{"Connect()",
                                                    "GetShortECRStatus()",
                                                    "StringForPrinting=",
                                                    "PrintString()",
                                                    "Disconnect()",
                                                    "Connect()",
                                                    "StringForPrinting=СФОРМИРОВАНО BRISOLA",
                                                    "PrintString()",
                                                    "StringForPrinting=Чек №15 05.03.2024 08:30:00",
                                                    "PrintString()",
                                                    "StringForPrinting=Спасибо за покупку",
                                                    "PrintString()",
                                                    "StringForPrinting=Чек",
                                                    "Quantity=1",
                                                    "Price=500",
                                                    "Department=1",
                                                    "Tax1=0",
                                                    "Sale()",
                                                    "StringForPrinting=1) Суп",
                                                    "PrintString()",
                                                    "StringForPrinting=3 x 100                      300",
                                                    "PrintString()",
                                                    "StringForPrinting=2) Чай",
                                                    "PrintString()",
                                                    "StringForPrinting=4 x 50                       200",
                                                    "PrintString()",
                                                    "Summ1=600",
                                                    "Summ2=0",
                                                    "StringForPrinting=",
                                                    "CloseCheck()",
                                                    "Disconnect()"}));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].device, "AddIn.DrvFR");
    EXPECT_EQ(entries[0].kind, "sale");
    EXPECT_EQ(entries[0].total, 500);
    // The journal keeps the total of 500 apart from the payments, which record the 600 received.
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"Summ1", 600}}));
    EXPECT_EQ(entries[0].lines,
              (QStringList{"СФОРМИРОВАНО BRISOLA", "Чек №15 05.03.2024 08:30:00", "Спасибо за покупку",
                           "Чек 1 x 500", "1) Суп", "3 x 100                      300", "2) Чай",
                           "4 x 50                       200"}));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(ShtrihTest, MixedPaymentRegistersCashAndCardAndNamesTheOtherShare) {
    receipt = mixed_receipt();
    start(0);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");

    const QStringList trace = device().core().trace();
    EXPECT_TRUE(trace.contains("Price=500"));
    // Cash goes to Summ1 and card to Summ2. The other payment type is only printed under "Типы
    // оплаты:", so the registered price of 500 equals 300 plus 200, without the certificate's 100.
    EXPECT_TRUE(has_run(trace, {"Summ1=300", "Summ2=200", "StringForPrinting=Типы оплаты:", "PrintString()",
                                "StringForPrinting=Сертификат=100", "PrintString()"}));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].total, 500);
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"Summ1", 300}, {"Summ2", 200}}));
    EXPECT_TRUE(entries[0].lines.contains("Сертификат=100"));
}

// Registrars that take whole units get a price and payment registers that add up, whatever kopecks the
// shares carry: a mixed payment the payment window accepts is never refused as short.
TEST_F(ShtrihTest, MixedSharesWithKopecksAddUpToThePriceOnEveryWholeUnitRegistrar) {
    struct share_case {
        const char* name;
        double total, cash, card, other;
        double price, summ1, summ2;
    };
    // Each case follows three rules: price is the rounded sum of cash and card, Summ1 is the
    // rounded cash, and Summ2 is price minus Summ1. For example, 850.30 plus 850.30 is 1700.60,
    // giving a price of 1701, Summ1 850 and Summ2 851. With a certificate, 300.45 plus 200.25 is
    // 500.70, giving 501, then 300 and 201.
    const share_case cases[] = {
        {"halves of kopecks", 1700.60, 850.30, 850.30, 0, 1701, 850, 851},
        {"both round down", 1700.40, 850.20, 850.20, 0, 1700, 850, 850},
        {"cash rounds up", 1000.70, 500.60, 500.10, 0, 1001, 501, 500},
        {"with another type", 600.90, 300.45, 200.25, 100.20, 501, 300, 201},
        {"no card share", 100.50, 60.25, 0, 40.25, 60, 60, 0},
    };
    for (const int kind : {0, 1}) {
        for (const share_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == 0 ? " on Shtrih" : " on the serial port"));
            // The journal file is removed for each case so that size 1 counts only this case's
            // receipt.
            QFile::remove(dir.filePath("journal.jsonl"));
            receipt = mixed_receipt();
            receipt.total = c.total;
            receipt.clear_sum = c.total;
            receipt.received = c.total;
            receipt.shares = {{1, "Наличные", c.cash}, {2, "Карта", c.card}};
            if (c.other > 0) {
                receipt.shares.append({7, "Сертификат", c.other});
            }
            start(kind);
            ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok") << dialogs->shown().join("|").toStdString();
            const QList<registrar_journal_entry> entries = journal();
            ASSERT_EQ(entries.size(), 1);
            EXPECT_EQ(entries[0].total, c.price);
            double paid = 0;
            for (const auto& payment : entries[0].payments) {
                paid += payment.second;
            }
            EXPECT_EQ(paid, c.summ1 + c.summ2);
            EXPECT_EQ(paid, c.price);
            // Only the Shtrih trace is inspected for the registers; the serial-port kind is
            // checked through the journal alone.
            if (kind == 0) {
                EXPECT_TRUE(device().core().trace().contains("Summ1=" + QString::number(c.summ1)));
                EXPECT_TRUE(device().core().trace().contains("Summ2=" + QString::number(c.summ2)));
            }
            dialogs->forget();
        }
    }
}

// A return pays back the total; a purchase pays what was handed over.
TEST_F(ShtrihTest, ReturnAndBuyUseTheirOwnRegistration) {
    struct row {
        const char* operation;
        const char* registration;
        double paid;
    };
    // A return replaces Sale() with ReturnSale() and pays Summ1 with the total of 500. A purchase
    // uses Buy() and pays the 600 handed over. Neither writes Tax1.
    for (const row& r : {row{"return", "ReturnSale()", 500}, row{"buy", "Buy()", 600}}) {
        SCOPED_TRACE(r.operation);
        QFile::remove(dir.filePath("journal.jsonl"));
        receipt = cash_receipt();
        start(0);
        EXPECT_EQ(registrar->print_fiscal_check(41, r.operation), "ok");
        const QStringList trace = device().core().trace();
        EXPECT_TRUE(trace.contains(r.registration));
        EXPECT_FALSE(trace.contains("Sale()"));
        EXPECT_FALSE(trace.contains("Tax1=0"));
        const QList<registrar_journal_entry> entries = journal();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].kind, r.operation);
        EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"Summ1", r.paid}}));
    }
}

TEST_F(ShtrihTest, TaxGroupAndPersonLinesFollowTheSettingsAndTheOrder) {
    // tax_shtrih switches the tax group to Tax1=1. has_unprinted_line_data makes the employee and
    // client lines print.
    settings.tax_shtrih = true;
    receipt.has_unprinted_line_data = true;
    start(0);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    const QStringList trace = device().core().trace();
    EXPECT_TRUE(has_run(trace, {"Tax1=1", "Sale()"}));
    // Printed before the registration line is set up, so the line is still named "Чек".
    EXPECT_TRUE(has_run(trace, {"StringForPrinting=Сотрудник: ", "PrintString()", "StringForPrinting= Анна",
                                "PrintString()", "StringForPrinting=Клиент: ", "PrintString()",
                                "StringForPrinting= Гость", "PrintString()", "StringForPrinting=Чек"}));
}

TEST_F(ShtrihTest, RefusedReceiptsLeaveNoSaleAndNothingInTheJournal) {
    struct row {
        const char* name;
        std::function<void(shtrih_simulator&)> prepare;
        registrar_script script;
        QString result;
    };
    // Each row refuses the receipt before Sale. Status-check refusals join code and text with a
    // space, unlike the ". " of close failures. In "waiting for a cut", mode 113 makes the status
    // check call CutCheck, which then fails.
    const std::vector<row> rows{
        {"paper out", [](shtrih_simulator& d) { d.set_paper(false); }, {}, "107 Нет чековой ленты"},
        {"unknown error", nullptr, registrar_script().fail("GetShortECRStatus", 211, "Ошибка ФП"),
         "211 Ошибка ФП"},
        {"link lost on connect", nullptr, registrar_script().raise("Connect", "порт занят", 1),
         "Ошибка при подключеннии FR порт занят"},
        {"waiting for a cut", nullptr,
         registrar_script()
             .after("GetShortECRStatus", "ECRMode", 113)
             .fail("CutCheck", 115, "Нож заблокирован"),
         "115 Нож заблокирован"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialogs->forget();
        // The fixture is restarted per row, so each row's script and paper state stand alone.
        start(0, r.script);
        if (r.prepare) {
            r.prepare(device());
        }
        EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), r.result);
        EXPECT_FALSE(calls().contains("Sale"));
        EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати на ФР: " + r.result});
        EXPECT_TRUE(journal().isEmpty());
    }
}

TEST_F(ShtrihTest, StatusCheckActsOnEachDeviceMode) {
    struct row {
        int mode;
        registrar_script script;
        QString result;
        QStringList calls;  // after GetShortECRStatus
    };
    const QString repeat = "Повторите попытку.";
    const QString wrong_mode = "114 Команда не поддерживается в данном режиме";
    // Each row maps a reported ECRMode to the status result and to the calls that follow
    // GetShortECRStatus. For example, mode 4 with PrintString failing 88 leads to ContinuePrint.
    // Mode 113 leads to CutCheck and a request to retry.
    const std::vector<row> rows{
        {2, {}, "checkFR_OK", {"PrintString", "Disconnect"}},
        {4,
         registrar_script().fail("PrintString", 88, "Ожидание продолжения печати"),
         "88 Ожидание продолжения печати",
         {"PrintString", "ContinuePrint", "Disconnect"}},
        {3, {}, kShiftOver, {"Disconnect"}},
        {8,
         registrar_script().fail("CancelCheck", 88, "Ожидание продолжения печати"),
         wrong_mode,
         {"CancelCheck", "ContinuePrint", "Disconnect"}},
        {12, registrar_script().fail("ContinuePrint", 0, QString()), repeat, {"ContinuePrint", "Disconnect"}},
        {88, {}, wrong_mode, {"ContinuePrint", "Disconnect"}},
        {113, {}, repeat, {"CutCheck", "Disconnect"}},
        {5, {}, repeat, {"Disconnect"}},
    };
    // Rows are copied so that each script gets its own rule making GetShortECRStatus report the
    // row's mode.
    for (row r : rows) {
        SCOPED_TRACE(r.mode);
        start(0, r.script.after("GetShortECRStatus", "ECRMode", r.mode));
        EXPECT_EQ(registrar->getFRstatus(), r.result);
        const QStringList all = calls();
        EXPECT_EQ(all.mid(all.indexOf("GetShortECRStatus") + 1), r.calls);
    }
}

TEST_F(ShtrihTest, AShiftOlderThan24HoursRefusesReceiptsUntilTheZReport) {
    start(0);
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    clock->advance_secs(25 * 60 * 60);
    device().core().clear_trace();

    EXPECT_EQ(registrar->print_fiscal_check(42, "sale"), kShiftOver);
    EXPECT_FALSE(calls().contains("Sale"));
    // An X report is refused too. Only the Z report closes the shift, after which receipts print
    // again.
    EXPECT_EQ(registrar->x_Report(), kShiftOver);
    EXPECT_EQ(registrar->z_Report(), "ok");
    EXPECT_EQ(registrar->print_fiscal_check(43, "sale"), "ok");

    QStringList kinds;
    for (const registrar_journal_entry& entry : journal()) {
        kinds += entry.kind;
    }
    // The refused receipt and the refused X leave no journal entry.
    EXPECT_EQ(kinds, (QStringList{"sale", "Z", "sale"}));
}

TEST_F(ShtrihTest, FailedCloseRunsTheRecoveryAndCutsWhenTheCancelFailsToo) {
    start(0, registrar_script()
                 .fail("CloseCheck", 107, "Нет чековой ленты")
                 .fail("CancelCheck", 107, "Нет чековой ленты"));
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "107. Нет чековой ленты");

    const QStringList all = calls();
    // After a failed close, the registrar reconnects, calls ContinuePrint and cancels the check.
    // Because the cancel fails too, it cuts the paper.
    EXPECT_EQ(all.mid(all.indexOf("CloseCheck")),
              (QStringList{"CloseCheck", "Disconnect", "Connect", "ContinuePrint", "CancelCheck", "CutCheck",
                           "Disconnect"}));
    EXPECT_TRUE(diag_has("Ошибка печати на ККМ: 107. Нет чековой ленты"));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(ShtrihTest, AShortPaymentIsCancelledSoThatTheNextReceiptStartsClean) {
    receipt.received = 400;
    start(0);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "69. Вносимая клиентом сумма меньше суммы чека");
    const QStringList all = calls();
    // A short payment (400 against 500) fails the close with code 69. Here the cancel succeeds, so
    // there is no CutCheck.
    EXPECT_EQ(
        all.mid(all.indexOf("CloseCheck")),
        (QStringList{"CloseCheck", "Disconnect", "Connect", "ContinuePrint", "CancelCheck", "Disconnect"}));
    EXPECT_TRUE(journal().isEmpty());

    receipt.received = 500;
    EXPECT_EQ(registrar->print_fiscal_check(42, "sale"), "ok");
    ASSERT_EQ(journal().size(), 1);
    // The next receipt registers its line once, so nothing of the cancelled check was carried into
    // it.
    EXPECT_EQ(journal()[0].lines.count("Чек 1 x 500"), 1);
}

TEST_F(ShtrihTest, AReceiptLeftOpenIsCancelledByTheStatusCheck) {
    start(0);
    // A direct driver leaves a check open on the device, bypassing the registrar.
    shtrih_driver direct(device());
    direct.connect();
    direct.set_quantity(1);
    direct.set_price(10);
    direct.sale();
    direct.disconnect();

    // The first status check cancels the open check and asks for a retry; only the second reports
    // the device ready.
    EXPECT_EQ(registrar->getFRstatus(), "Повторите попытку.");
    EXPECT_EQ(registrar->getFRstatus(), "checkFR_OK");
    EXPECT_FALSE(device().receipt_open());
}

TEST_F(ShtrihTest, OtherPaymentTypesPrintAPlainCheckOrOnlyWarnWhenTheDeviceIsNotReady) {
    // A receipt with another payment class gets a plain printout instead of a fiscal check. ИТОГ
    // is printed wide, then comes a 6-line feed and a cut, and the drawer opens because
    // open_money_box is set.
    receipt.payment = fiscal_payment_class::other;
    settings.open_money_box = true;
    start(0);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    const QStringList trace = device().core().trace();
    EXPECT_TRUE(trace.contains("StringForPrinting=Дата: 05.03.2024 09:07:02"));
    EXPECT_TRUE(
        has_run(trace, {"StringForPrinting=ИТОГ: 500", "PrintWideString()", "StringQuantity=6",
                        "FeedDocument()", "CutType=-1", "CutCheck()", "OpenDrawer()", "Disconnect()"}));
    EXPECT_FALSE(calls().contains("Sale"));
    EXPECT_TRUE(journal().isEmpty());

    // Even without paper, the order is reported "ok", and only a warning dialog tells that the
    // check did not print.
    device().set_paper(false);
    EXPECT_EQ(registrar->print_fiscal_check(42, "sale"), "ok");
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет был сохранен, но чек не распечатался!"});
}

TEST_F(ShtrihTest, CashInAndOutAreJournalledInWholeUnits) {
    start(0);
    // Amounts go to the journal rounded to whole units: 1000.4 becomes 1000.
    EXPECT_TRUE(registrar->FR_money("in", 1000.4));
    EXPECT_TRUE(registrar->FR_money("out", 250.5));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].kind, "cash-in");
    EXPECT_EQ(entries[0].total, 1000);
    EXPECT_TRUE(entries[0].lines.contains("Внесение денег в кассу"));
    EXPECT_EQ(entries[1].kind, "cash-out");
    // Halves go to the even unit.
    EXPECT_EQ(entries[1].payments, (QList<QPair<QString, double>>{{"Summ1", 250}}));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_F(ShtrihTest, CashOperationsReportTheDeviceError) {
    // A failing CashOutCome returns false and shows the device's text after the withdrawal prefix.
    start(0, registrar_script().fail("CashOutCome", 70, "Недостаточно наличности в кассе"));
    EXPECT_FALSE(registrar->FR_money("out", 100));
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при изъятии денег... Недостаточно наличности в кассе"});

    dialogs->forget();
    ASSERT_TRUE(registrar->FR_money("in", 100));
    clock->advance_secs(25 * 60 * 60);
    // After 25 hours, cash-in is refused, and the dialog carries the shift message with the "ФР: "
    // prefix.
    EXPECT_FALSE(registrar->FR_money("in", 100));
    EXPECT_EQ(dialogs->shown(), QStringList{"ФР: " + kShiftOver});
}

TEST_F(ShtrihTest, XAndZReportsCarryTheShiftTakings) {
    start(0);
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    ASSERT_EQ(registrar->print_fiscal_check(42, "return"), "ok");
    receipt.total = 300;
    // The shift's takings are the sale of 500, minus the return of 500, plus the sale of 300,
    // which gives the 300 that both reports record.
    ASSERT_EQ(registrar->print_fiscal_check(43, "sale"), "ok");

    EXPECT_EQ(registrar->registrar_report(false), "ok");
    EXPECT_EQ(registrar->registrar_report(true), "ok");
    // A second Z finds the shift closed.
    EXPECT_EQ(registrar->z_Report(), "Смена закрыта, операция невозможна");

    const QList<registrar_journal_entry> entries = journal();
    // The five entries are three receipts, then X, then Z. The refused second Z adds none.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[3].kind, "X");
    EXPECT_EQ(entries[3].total, 300);
    EXPECT_EQ(entries[4].kind, "Z");
    EXPECT_EQ(entries[4].total, 300);
}

TEST_F(ShtrihTest, ZReportOfAShiftThatTheDeviceClosedMeanwhileCountsAsDone) {
    // The status check's first call reports mode 3 while the Z report itself fails with 97. The
    // registrar logs this and counts the Z report as done.
    start(0, registrar_script()
                 .fail("PrintReportWithCleaning", 97, "Смена закрыта, операция невозможна")
                 .after("GetShortECRStatus", "ECRMode", 3, 1));
    EXPECT_EQ(registrar->z_Report(), "ok");
    EXPECT_TRUE(diag_has("Смена уже закрыта: 97. Смена закрыта, операция невозможна"));
}

// A device keeps its day, its takings and its 24 hours across restarts of the terminal, on every kind.
TEST_F(ShtrihTest, ARestartedTerminalFindsTheRegistrarsDayAsItWas) {
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        QFile::remove(dir.filePath("journal.jsonl"));
        // The journal is emptied for each kind, so the four entries below are this kind's sale, Z,
        // sale and X.
        start(kind);
        ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
        ASSERT_EQ(registrar->registrar_report(true), "ok");
        clock->advance_secs(60);
        ASSERT_EQ(registrar->print_fiscal_check(42, "sale"), "ok");

        start(kind);  // the terminal restarted: a new driver on the same device
        EXPECT_EQ(registrar->registrar_report(false), "ok");
        clock->advance_secs(25 * 60 * 60);
        dialogs->forget();
        EXPECT_NE(registrar->print_fiscal_check(43, "sale"), "ok") << "the day is over 24 hours old";
        const QList<registrar_journal_entry> entries = journal();
        ASSERT_EQ(entries.size(), 4);
        EXPECT_EQ(entries[3].kind, "X");
        // The X total covers only order 42, since the Z before it had zeroed the day's takings.
        EXPECT_EQ(entries[3].total, 500) << "the takings of the day before the restart";
    }
}
}  // namespace
