/*
 * Tests the sales screen's pay flow against a database engine, a simulated fiscal registrar and a
 * scripted payment window. ScriptedPaymentPorts installs itself as the screen's payment ports
 * while it lives. It answers each payment window with the configured payment_id and handed_over,
 * or cancels when pays is false, and it records window purposes and customer display lines.
 * SalesPaymentTest seeds two payment types and the point's cash and slip ids; start_registrar
 * rebuilds the registrar and then the ports, so the ports always hold the current registrar's
 * fiscal check. Each test checks the rows in d_order and t_order, the registrar journal, follow-up
 * and print calls, and the dialogs shown.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include "payment/closing_fixture.h"
#include "payment/sales_payment.h"
#include "sales/tfm_sales_fixture.h"

namespace {
// The sales screen's payment ports with the payment window scripted: it takes `payment_id` and
// `handed_over`, or is cancelled; the customer display is recorded.
class ScriptedPaymentPorts : public sales_payment_ports {
public:
    // The window lambda captures this, so it reads pays, payment_id and handed_over when it is
    // called; a test may change them between presses and the next window uses the new values.
    explicit ScriptedPaymentPorts(fiscal_check_fn fiscal)
        : sales_payment_ports(
              [this](TFM_SALES& screen, order_header_struct& header, order_table_type&,
                     const QString& purpose, bool automatic) {
                  // Records the purpose, with " automatic" appended when the screen asks for an
                  // automatic window, so tests can check which window opened and how many times.
                  windows.append(purpose + (automatic ? " automatic" : ""));
                  if (during_window) {
                      // Runs the test's hook while the window is still open, for example to press
                      // pay again before the first payment returns.
                      during_window(screen);
                  }
                  // Writes the scripted choice into the header as a real window would: 500 handed
                  // over on 300 due is what the display later shows as 200 change.
                  header.payment_id = payment_id;
                  header.sum_from_client = handed_over;
                  return pays;
              },
              std::move(fiscal)) {
        // Installed here and uninstalled in the destructor, so after a reset the screen never
        // reaches a destroyed ports object.
        install_sales_screen_ports(this);
    }
    ~ScriptedPaymentPorts() override { install_sales_screen_ports(nullptr); }
    void show_on_display(const QString& up, const QString& down) override {
        display.append(up + " | " + down);
    }

    // false makes every window return as cancelled, with the header fields still written.
    bool pays = true;
    int payment_id = 1;
    double handed_over = 500;
    // Empty by default; when set, it is called with the screen from inside the window.
    std::function<void(TFM_SALES&)> during_window;
    QStringList windows;
    QStringList display;
};

// Soup 3 x 100 on the screen; the payment window pays 500 in cash.
class SalesPaymentTest : public SalesScreenTest {
protected:
    // Returns early when the base fixture skipped or failed, so nothing is written to a database
    // that was not prepared.
    void SetUp() override {
        SalesScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_order_price_type", "z_manage_msg"});
        exec(
            "INSERT INTO s_types_of_payment (id, name, mark_deleted) VALUES (1, 'Наличные', 0), (2, 'Карта', "
            "0)");
        // Point 1 gets cash id 1 and slip id 2, which match the two payment types inserted above.
        exec("UPDATE s_automated_point SET cashid = 1, slipid = 2 WHERE id = 1");
        // Turns the customer display on, so the screen's display lines reach show_on_display and
        // are recorded.
        config.displ_b = 1;
        start_registrar();
    }
    void TearDown() override {
        // The ports are released before the registrar because their fiscal function came from it;
        // the screen fixture is torn down last.
        payment.reset();
        registrar.reset();
        SalesScreenTest::TearDown();
    }
    // Drops the old ports and registrar first and deletes journal.jsonl, so journal counts start
    // from zero, then builds the registrar with the script and new ports from its fiscal function.
    void start_registrar(registrar_script script = {}) {
        payment.reset();
        registrar.reset();
        QFile::remove(QDir(dir.path()).filePath("journal.jsonl"));
        registrar = std::make_unique<SimulatedRegistrar>(*base, dir.path(), std::move(script));
        payment = std::make_unique<ScriptedPaymentPorts>(registrar->fiscal());
    }
    // Employee 5 and item 104 at 100 times 3, so every screen from here has 300 due.
    std::unique_ptr<TFM_SALES> fast_food_screen(int interface = 4) {
        std::unique_ptr<TFM_SALES> screen = open_screen(interface);
        screen->order_header.employee_id = 5;
        add(*screen, 104, 100, 3);
        return screen;
    }
    int paid_orders() { return count_rows("d_order", "closed = 1"); }

    RecordingFollowUps followups;
    RecordingPaymentPrints prints;
    std::unique_ptr<SimulatedRegistrar> registrar;
    std::unique_ptr<ScriptedPaymentPorts> payment;
};
BRISOLA_ON_ENGINES(SalesPaymentTest);

// Table-driven: each case sets the sub-order, order and payment print flags, and lists the
// follow-up and print calls expected after the commit, in order.
TEST_P(SalesPaymentTest, AFastFoodPaymentPrintsWhatTheOutletAsksForAfterTheCommit) {
    struct print_case {
        int interface, sub, order, pay;
        QStringList expected;  // with %1 for the order id
    };
    const print_case cases[] = {
        {4, 0, 0, 0, {}},
        {4, 1, 1, 1, {"print_sub_ord %1 sub", "print_order %1", "print_ord_pay %1"}},
        {6, 0, 1, 0, {"print_order %1"}},
        {6, 0, 0, 1, {"print_ord_pay %1"}},
    };
    // One registrar serves all cases, so paid orders are counted against paid_before and the
    // journal gets one entry per case, four in all.
    for (const print_case& c : cases) {
        SCOPED_TRACE(
            QString("mode %1: %2%3%4").arg(c.interface).arg(c.sub).arg(c.order).arg(c.pay).toStdString());
        config.printsubordinfastfood = c.sub;
        config.printorder = c.order;
        config.printorderpay = c.pay;
        followups.calls.clear();
        prints.calls.clear();
        const int paid_before = paid_orders();
        std::unique_ptr<TFM_SALES> screen = fast_food_screen(c.interface);
        payment->display.clear();

        screen->btn_payClick();
        // On failure, prints the dialogs shown, which usually give the reason the payment did not
        // close.
        ASSERT_EQ(paid_orders(), paid_before + 1) << dialogs->shown().join("|").toStdString();
        const int id = value("SELECT MAX(id) FROM d_order").toInt();
        QStringList expected;
        for (const QString& call : c.expected) {
            expected.append(call.arg(id));
        }
        // The two recorders are joined, so the check covers the order of calls across both:
        // sub-order, then order, then payment print.
        EXPECT_EQ(followups.calls + prints.calls, expected);
        EXPECT_EQ(payment->windows, QStringList{"pay"});
        payment->windows.clear();
        // 300.00 due; 500 handed over leaves 200.00 change.
        EXPECT_EQ(payment->display, (QStringList{"Сумма к оплате: | 300.00", "Внесено:500.00 | Сдача:200.00"}));
        // A fast-food payment empties the screen's order and resets its id, but the screen stays
        // open for the next customer.
        EXPECT_TRUE(screen->order_table.empty());
        EXPECT_EQ(screen->order_header.id, 0);
        EXPECT_FALSE(screen->finished());
    }
    EXPECT_EQ(registrar->journal().size(), 4);
}

// With all three print flags on and each print failing, every failure gets its own dialog naming
// the saved bill, and the order still counts as paid.
TEST_P(SalesPaymentTest, APrintFailureIsReportedAndThePaymentStands) {
    config.printsubordinfastfood = 1;
    config.printorder = 1;
    config.printorderpay = 1;
    followups.failing = {{"print_sub_ord", "нет бумаги"}, {"print_order", "принтер занят"}};
    prints.paid_bill_result = "принтер не найден";
    std::unique_ptr<TFM_SALES> screen = fast_food_screen();
    screen->btn_payClick();

    EXPECT_EQ(paid_orders(), 1);
    EXPECT_EQ(
        dialogs->shown(),
        (QStringList{
            "Счет был сохранен! Но произошла ошибка при печати подзаказника!\r\nнет бумаги",
            "Счет был сохранен, но произошла ошибка при печати счета на оплату!\r\nпринтер занят",
            "Счет был сохранен! Но произошла ошибка при печати счета об оплате!\r\nпринтер не найден"}));
    EXPECT_EQ(screen->cur_modal_result, kSalesBillPrinted) << "a failed guest bill closes the screen";
}

// A cancelled window saves nothing; a payment refused before its receipt removes the order it saved, so
// that no unpaid order is left behind that nothing settles (it would block closing the shift), and the
// screen keeps its order as it was; paying again stores and pays it once.
TEST_P(SalesPaymentTest, AFailedOrCancelledPaymentLeavesTheScreensOrderAsItWas) {
    // The script makes CloseCheck fail with code 107, so the first completed window fails at the
    // receipt; the later payment in this test succeeds.
    start_registrar(registrar_script().fail("CloseCheck", 107, "Нет чековой ленты", 1));
    std::unique_ptr<TFM_SALES> screen = fast_food_screen();
    // Copied before paying, so the header can be compared field by field after the cancel and the
    // failure.
    const order_header_struct before = screen->order_header;

    payment->pays = false;
    screen->btn_payClick();
    // A cancelled window stores nothing and leaves the header id unchanged.
    EXPECT_EQ(count_rows("d_order"), 0);
    EXPECT_EQ(screen->order_header.id, before.id);
    payment->pays = true;
    screen->btn_payClick();
    // The registrar's code and text reach the user as a single dialog.
    EXPECT_EQ(dialogs->shown(), QStringList{"Ошибка при печати на ФР: 107. Нет чековой ленты"});
    EXPECT_EQ(count_rows("d_order"), 0);
    EXPECT_EQ(count_rows("t_order"), 0);
    EXPECT_EQ(paid_orders(), 0);
    // Nothing reached the journal, and d_order and t_order hold no rows, so the order saved for
    // that attempt was removed again.
    EXPECT_TRUE(registrar->journal().isEmpty());
    ASSERT_EQ(screen->order_table.size(), 1u);
    EXPECT_EQ(screen->order_header.id, before.id);
    EXPECT_EQ(screen->order_header.closed, 0);
    EXPECT_EQ(screen->order_header.payment_id, before.payment_id);
    EXPECT_DOUBLE_EQ(screen->order_header.sum_from_client, before.sum_from_client);
    // No "Внесено:" line means the screen never got as far as showing the change.
    EXPECT_FALSE(payment->display.join("\n").contains("Внесено:"));

    // A line added before paying again is stored with the order, once.
    add(*screen, 105, 50, 2);
    // The order now has item 104 times 3 and item 105 times 2.
    screen->btn_payClick();
    EXPECT_EQ(paid_orders(), 1);
    EXPECT_EQ(count_rows("d_order"), 1);
    QSqlQuery stored = exec("SELECT id FROM d_order");
    ASSERT_TRUE(stored.next());
    const int stored_id = stored.value(0).toInt();
    QSqlQuery lines = exec("SELECT COUNT(*), SUM(quantity) FROM t_order WHERE orderid = ?", {stored_id});
    ASSERT_TRUE(lines.next());
    EXPECT_EQ(lines.value(0).toInt(), 2);
    // 3 + 2 = 5, stored once under the single d_order row.
    EXPECT_DOUBLE_EQ(lines.value(1).toDouble(), 5);
    QSqlQuery paid = exec("SELECT closed FROM d_order WHERE id = ?", {stored_id});
    ASSERT_TRUE(paid.next());
    EXPECT_EQ(paid.value(0).toInt(), 1) << "paying again paid another order";
    // Only the successful payment is in the journal.
    EXPECT_EQ(registrar->journal().size(), 1);
    EXPECT_TRUE(screen->order_table.empty());
}

TEST_P(SalesPaymentTest, PressingPayAgainRecordsNoSecondPayment) {
    std::unique_ptr<TFM_SALES> screen = fast_food_screen();
    // A second press reaches the screen while the window of the first is still open.
    payment->during_window = [](TFM_SALES& same) { same.btn_payClick(); };
    // The nested press from the hook opens no second window and pays nothing: one window, one paid
    // order.
    screen->btn_payClick();
    payment->during_window = nullptr;
    EXPECT_EQ(payment->windows, QStringList{"pay"});
    EXPECT_EQ(paid_orders(), 1);

    dialogs->forget();
    // After payment the screen is empty, so a further press shows the empty-bill dialog and stores
    // no order and no receipt.
    screen->btn_payClick();
    EXPECT_EQ(dialogs->shown(), QStringList{"Нельзя оплатить пустой счет!"});
    EXPECT_EQ(count_rows("d_order"), 1);
    EXPECT_EQ(registrar->journal().size(), 1);
}

// Waiters may take payment and tables are used; the saved order is marked printed and placed on
// object 9.
TEST_P(SalesPaymentTest, AWaitersPrintedOrderIsPaidWithoutSavingAndTheScreenCloses) {
    config.waitercantakepayment = 1;
    config.useTableDesign = 1;
    config.printorderpay = 1;
    const int id = saved_order({line(104, 3, 100)});
    exec("UPDATE d_order SET printed = 1, objectid = 9 WHERE id = ?", {id});
    std::unique_ptr<TFM_SALES> screen = open_screen(3, 3, id);
    ASSERT_EQ(screen->order_header.id, id);
    ASSERT_EQ(screen->order_header.printed, 1);
    // The pay-off button must be shown and enabled for a printed order before it is pressed.
    ASSERT_TRUE(screen->control("btn_pay_off").visible && screen->control("btn_pay_off").enabled);
    // A card payment hands over nothing: the change shown is 0, not negative.
    payment->payment_id = 2;
    payment->handed_over = 0;
    followups.calls.clear();
    payment->display.clear();

    // Pays the stored order in place: d_order still has one row, and its paymentid becomes 2.
    screen->btn_pay_offClick();
    EXPECT_EQ(paid_orders(), 1) << dialogs->shown().join("|").toStdString();
    EXPECT_EQ(count_rows("d_order"), 1);
    EXPECT_EQ(value("SELECT paymentid FROM d_order WHERE id = ?", {id}).toInt(), 2);
    EXPECT_EQ(payment->display, (QStringList{"Сумма к оплате: | 300.00", "Внесено:0.00 | Сдача:0.00"}));
    // The only follow-up is the status update for the order's table, object 9.
    EXPECT_EQ(followups.calls, QStringList{"set_table_status 9"});
    EXPECT_EQ(prints.calls, QStringList{"print_ord_pay " + QString::number(id)});
    EXPECT_TRUE(screen->finished());
    EXPECT_EQ(screen->cur_modal_result, kSalesBillPrinted);
    EXPECT_EQ(registrar->journal().size(), 1);

    // Pressed again (the screen is gone, but the order would reload as paid): refused.
    std::unique_ptr<TFM_SALES> again = open_screen(3, 3, id);
    dialogs->forget();
    again->btn_pay_offClick();
    EXPECT_TRUE(dialogs->was_shown("Счет оплачен!"));
    EXPECT_EQ(registrar->journal().size(), 1);
    // Neither payment wrote share rows, since each used a single payment type.
    EXPECT_EQ(count_rows("t_order_price_type"), 0);
}

}  // namespace
