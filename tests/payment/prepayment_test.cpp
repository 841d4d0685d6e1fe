/*
 * Tests prePayOrder with a scripted prepayment window. window() returns a callback that counts its
 * calls, runs during_window, sets cash with 300 from the client and returns `pays`. Refusals must
 * come before any window opens. A success must be committed before its receipt is printed, as
 * recorded by RecordingPaymentPrints. A change made by another terminal while the window is open
 * must be noticed afterwards.
 */
#include <gtest/gtest.h>

#include "payment/closing_fixture.h"
#include "payment/payment_db_fixture.h"

namespace {
// The prepayment window takes 300 in cash, or is cancelled; `during_window` runs while it is open.
class PrepaymentTest : public PaymentDbTest {
protected:
    TDM_WORK_BASE::prepay_window window() {
        return [this](order_header_struct& header, order_table_type& order_lines) {
            ++windows;
            EXPECT_FALSE(order_lines.empty());
            if (during_window) {
                during_window();
            }
            header.payment_id = 1;
            header.sum_from_client = 300;
            return pays;
        };
    }
    QString prepaid(int order_id) {
        // QString::number drops trailing zeros, so a stored '200.00000' reads as "200".
        return QString::number(
            value("SELECT sumfromclient FROM d_order WHERE id = ?", {order_id}).toDouble());
    }

    RecordingPaymentPrints prints;
    int windows = 0;
    bool pays = true;
    std::function<void()> during_window;
};
BRISOLA_ON_ENGINES(PrepaymentTest);

TEST_P(PrepaymentTest, OnlyAnOpenUnprintedOrderWithoutPrepaymentTakesOne) {
    struct refusal_case {
        const char* name;
        const char* change;  // applied to the saved order
        QString shown;
    };
    const refusal_case cases[] = {
        {"no order", nullptr, "Выберите счет..."},
        {"paid", "closed = 1", "Счет оплачен!"},
        {"printed", "printed = 1", "Счет распетан!"},
        {"prepaid", "sumfromclient = '200.00000'", "Счет предоплачен! Сумма предоплаты \"200\""},
        {"prepaid below one", "sumfromclient = '0.50000'", "Счет предоплачен! Сумма предоплаты \"0.5\""},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        if (c.change != nullptr) {
            // Each refusal case gets a fresh order, altered by the case's SQL; "no order" passes
            // id 0.
            id = saved_order(1000).id;
            exec(QString("UPDATE d_order SET %1 WHERE id = ?").arg(c.change), {id});
        }
        dialogs->forget();
        EXPECT_FALSE(work->prePayOrder(id, window()));
        EXPECT_EQ(dialogs->shown(), QStringList{c.shown});
    }
    // Across all refusals no window opened, no share row was written and nothing was printed.
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(count_rows("t_order_price_type"), 0);
    EXPECT_TRUE(prints.calls.isEmpty());
}

TEST_P(PrepaymentTest, APrepaymentIsCommittedThenItsReceiptPrintedAndItIsTakenOnce) {
    const int id = saved_order(1000).id;
    ASSERT_TRUE(work->prePayOrder(id, window())) << dialogs->shown().join("|").toStdString();
    EXPECT_EQ(prepaid(id), "300");
    EXPECT_EQ(value("SELECT closed FROM d_order WHERE id = ?", {id}).toInt(), 0);
    // The receipt is printed once, for this order; the second attempt is refused with the stored
    // 300 and prints nothing more.
    EXPECT_EQ(prints.calls, QStringList{"printPrepay " + QString::number(id)});

    dialogs->forget();
    EXPECT_FALSE(work->prePayOrder(id, window()));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет предоплачен! Сумма предоплаты \"300\""});
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(prints.calls.size(), 1);
}

TEST_P(PrepaymentTest, NothingIsRecordedWhenTheWindowIsCancelledOrTheOrderChangedMeanwhile) {
    const int id = saved_order(1000).id;
    pays = false;
    EXPECT_FALSE(work->prePayOrder(id, window()));
    EXPECT_EQ(prepaid(id), "0");

    // Another terminal prepays the order while this window is open.
    pays = true;
    // This update stands for another terminal. prePayOrder must check the order again after the
    // window closes, refuse it, and keep the 100 instead of writing 300.
    during_window = [this, id] { exec("UPDATE d_order SET sumfromclient = '100.00000' WHERE id = ?", {id}); };
    dialogs->forget();
    EXPECT_FALSE(work->prePayOrder(id, window()));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет предоплачен! Сумма предоплаты \"100\""});
    EXPECT_EQ(prepaid(id), "100");
    EXPECT_EQ(windows, 2);
    EXPECT_TRUE(prints.calls.isEmpty());
}

}  // namespace
