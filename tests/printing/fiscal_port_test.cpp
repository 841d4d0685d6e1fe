/*
 * Tests fiscal_registrar with kind 1, which drives the port simulator (the journal names the
 * device FR_PORT_LIB.Costix_1c). Each start builds a new simulator, optionally with a
 * registrar_script that makes a named call return an error code or throw. The tests then check the
 * call trace, the journal, the diagnostics and the returned texts. Unlike the ATOL tests, a mixed
 * receipt is accepted here and its cash and card parts are paid separately.
 */
#include "printing/fiscal_fixture.h"

namespace {
class PortTest : public FiscalTest {
protected:
    port_simulator& device() { return sim->port(); }
    QStringList calls() { return device().core().calls(); }
};

TEST_F(PortTest, SaleOpensAReceiptRegistersTheTotalAndClosesWithThePayment) {
    settings.port_number = 3;
    settings.baud_rate = 9600;
    start(1);
    // Clearing after start drops the calls made while the driver was created, so the trace begins
    // with this receipt's own sequence.
    device().core().clear_trace();
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");

    const QStringList trace = device().core().trace();
    // Each receipt initialises, reconnects with the port and baud rate from the settings, and
    // reads the device status before opening.
    EXPECT_EQ(trace.mid(0, 6), (QStringList{"Initialise()", "Disconnect()", "SetPortNumber(3)",
                                            "SetBaudRate(9600)", "Connect()", "ReadDeviceStatus()"}));
    EXPECT_TRUE(has_run(trace, {"SetDocumentParameters(Анна, 1, 1)", "OpenReceipt()"}));
    // The total 500 is registered as a single sale named Чек. CloseReceipt gets the received 600,
    // and the journal records cash 600.
    EXPECT_TRUE(trace.contains("RegisterSale(500, 1, 0, 0, 0, 0, Чек, 0)"));
    EXPECT_TRUE(has_run(trace, {"CloseReceipt(600, 0)", "Disconnect()"}));
    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].device, "FR_PORT_LIB.Costix_1c");
    EXPECT_EQ(entries[0].kind, "sale");
    EXPECT_EQ(entries[0].total, 500);
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"cash", 600}}));
    EXPECT_TRUE(entries[0].lines.contains("3 x 100                      300"));
}

TEST_F(PortTest, MixedAndReturnPayments) {
    // Cash 300 and card 200 are paid through the device. The certificate share appears only as the
    // printed line "Сертификат=100".
    receipt = mixed_receipt();
    start(1);
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    receipt = cash_receipt();
    receipt.payment = fiscal_payment_class::card;
    // A card return opens a return receipt and is journalled as card 500.
    ASSERT_EQ(registrar->print_fiscal_check(42, "return"), "ok");

    const QList<registrar_journal_entry> entries = journal();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].payments, (QList<QPair<QString, double>>{{"cash", 300}, {"card", 200}}));
    EXPECT_TRUE(entries[0].lines.contains("Сертификат=100"));
    EXPECT_EQ(entries[1].kind, "return");
    EXPECT_EQ(entries[1].payments, (QList<QPair<QString, double>>{{"card", 500}}));
    EXPECT_TRUE(calls().contains("OpenReturnReceipt"));

    // The device has no purchase receipt: a purchase is not registered as a sale.
    EXPECT_EQ(registrar->print_fiscal_check(43, "buy"), "Операция покупки не поддерживается ФР ПОРТ");
    // The refused purchase adds no journal entry.
    EXPECT_EQ(journal().size(), 2);
}

TEST_F(PortTest, AFailedCloseCancelsAndCuts) {
    // When CloseReceipt fails, the registrar cancels the receipt, cuts, disconnects and logs the
    // error with the ККМ prefix.
    start(1, registrar_script().fail("CloseReceipt", -7, "Ошибка ФН"));
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "-7. Ошибка ФН");
    const QStringList all = calls();
    EXPECT_EQ(all.mid(all.indexOf("CloseReceipt")),
              (QStringList{"CloseReceipt", "CancelReceipt", "Cut", "Disconnect"}));
    EXPECT_TRUE(diag_has("Ошибка печати на ККМ: -7. Ошибка ФН"));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(PortTest, PaperOutAndAnOldShiftRefuseTheReceipt) {
    start(1);
    // Paper out refuses the receipt before RegisterSale. Once paper is back, the next sale goes
    // through.
    device().set_paper(false);
    EXPECT_EQ(registrar->print_fiscal_check(41, "sale"), "-3 Нет бумаги");
    device().set_paper(true);
    ASSERT_EQ(registrar->print_fiscal_check(42, "sale"), "ok");
    // The clock moves 25 hours past the shift opened by the sale, so the next receipt is refused
    // with -35. Only one RegisterSale happens across orders 41 to 43, and after the Z report a new
    // receipt succeeds.
    clock->advance_secs(25 * 60 * 60);
    EXPECT_EQ(registrar->print_fiscal_check(43, "sale"), "-35. Смена превысила 24 часа");
    EXPECT_EQ(calls().count("RegisterSale"), 1);
    EXPECT_EQ(journal().size(), 1);
    EXPECT_EQ(registrar->z_Report_port(), "ok");
    EXPECT_EQ(registrar->print_fiscal_check(44, "sale"), "ok");
}

TEST_F(PortTest, StatusFailures) {
    struct row {
        const char* name;
        registrar_script script;
        QString result;
    };
    // Texts differ by stage: a thrown connect error gets the connect prefix, a connect or status
    // code reads "code text", and a throw from Initialise gets the status-check prefix with no
    // space before the message.
    const std::vector<row> rows{
        {"connect throws", registrar_script().raise("Connect", "COM3 не найден"),
         "Ошибка при подключеннии FR COM3 не найден"},
        {"connect code", registrar_script().fail("Connect", -1, "Нет связи"), "-1 Нет связи"},
        {"device status", registrar_script().fail("ReadDeviceStatus", -9, "Крышка открыта"),
         "-9 Крышка открыта"},
        {"initialise throws", registrar_script().raise("Initialise", "драйвер сломан", 2),
         "Ошибка при проверке статуса FRдрайвер сломан"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        start(1, r.script);
        EXPECT_EQ(registrar->getFR_PORTstatus(), r.result);
    }
}

TEST_F(PortTest, ReportsAndTheirErrorTexts) {
    start(1);
    // A Z report before any sale fails with -34.
    EXPECT_EQ(registrar->z_Report_port(), "Ошибка печати на ККМ: -34. Смена не открыта");
    ASSERT_EQ(registrar->print_fiscal_check(41, "sale"), "ok");
    EXPECT_EQ(registrar->registrar_report(false), "ok");
    EXPECT_EQ(registrar->registrar_report(true), "ok");
    QStringList kinds;
    for (const registrar_journal_entry& entry : journal()) {
        kinds += entry.kind + " " + QString::number(entry.total);
    }
    EXPECT_EQ(kinds, (QStringList{"sale 500", "X 500", "Z 500"}));

    // With both reports scripted to fail, X returns its prefixed error text while Z returns just
    // "error".
    start(1, registrar_script().fail("XReport", -5, "Нет бумаги").fail("ZReport", -5, "Нет бумаги"));
    EXPECT_EQ(registrar->x_Report_port(), "Ошибка X-report на ККМ: -5. Нет бумаги");
    EXPECT_EQ(registrar->z_Report_port(), "error");

    // A thrown ZReport still ends with Disconnect.
    start(1, registrar_script().raise("ZReport", "обрыв связи"));
    EXPECT_EQ(registrar->z_Report_port(), "Ошибка печати на ККМ: обрыв связи");
    EXPECT_EQ(calls().last(), "Disconnect");
}
}  // namespace
