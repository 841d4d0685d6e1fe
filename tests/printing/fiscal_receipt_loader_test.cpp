/*
 * Tests load_fiscal_receipt on every database engine through BRISOLA_ON_ENGINES. SetUp fills the
 * tables for order 41. The tests check which receipt fields come from the order, outlet, employee
 * and client, how order rows merge into lines, and how the order's payment id picks the payment
 * class and whether shares are loaded.
 */
#include "printing/fiscal_receipt_loader.h"
#include "support/db_fixture.h"

namespace {
// An outlet whose cash type is 1 and card type 2, with order 41: two soups, tea ordered twice at one
// price, a refused salad, a combo component (not a line of its own), 10 % discount.
class FiscalReceiptLoaderTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // If DbTest skipped or failed during setup, there is no database to insert into, so the
        // rows are not written.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_order", "t_order", "t_order_price_type", "s_types_of_payment", "s_automated_point",
                     "s_employee", "s_clients", "s_items"});
        exec(
            "INSERT INTO s_automated_point (id, name, cashid, slipid, nameForPrint, infostring) "
            "VALUES (1, 'Зал', 1, 2, 'Кафе \"У дома\"', 'Спасибо!')");
        exec(
            "INSERT INTO s_types_of_payment (id, name) VALUES (1, 'Наличные'), (2, 'Карта'), (7, "
            "'Сертификат')");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec("INSERT INTO s_clients (id, name) VALUES (9, 'Гость')");
        exec(
            "INSERT INTO s_items (id, name) VALUES (101, 'Суп'), (102, 'Чай'), (103, 'Салат'), (104, "
            "'Хлеб')");
        // paymentid is bound from payment_id, which is 1 by default, the same as the outlet's
        // cashid. Tests change it later with UPDATE.
        exec(
            "INSERT INTO d_order (id, idout, creationdt, employeeid, clientid, idautomated_point, totalsum, "
            "sumfromclient, discountpercent, discountsum, servicepercent, servicesum, paymentid) "
            "VALUES (41, '17', '2024-03-05 08:30:00', 5, 9, 1, 270, 300, 10, 30, 0, 0, ?)",
            {payment_id});
        // Soup is 2 × 100. Tea is ordered twice at 25, giving one line with count 2 and sum 50.
        // The salad's +1 and −1 rows cancel, so it gets no line. Row 6 has parentid 1 and does not
        // become a line of its own. Every row is printed, so has_unprinted_line_data starts false.
        exec(
            "INSERT INTO t_order (id, orderid, parentid, itemid, price, quantity, sum, printed, note) VALUES "
            "(1, 41, 0, 101, 100, 2, 200, 1, NULL), (2, 41, 0, 102, 25, 1, 25, 1, NULL), "
            "(3, 41, 0, 103, 80, 1, 80, 1, NULL), (4, 41, 0, 102, 25, 1, 25, 1, NULL), "
            "(5, 41, 0, 103, 80, -1, -80, 1, NULL), (6, 41, 1, 104, 5, 1, 5, 1, NULL)");
    }

    // On failure the loader's error is reported as a test failure and an empty receipt is
    // returned, so the following checks fail instead of dereferencing nothing.
    fiscal_receipt load() {
        QString error;
        std::optional<fiscal_receipt> receipt = load_fiscal_receipt(db(), 41, &error);
        EXPECT_TRUE(receipt) << error.toStdString();
        return receipt.value_or(fiscal_receipt{});
    }

    int payment_id = 1;
};

TEST_P(FiscalReceiptLoaderTest, ReadsTheOrderAsTheBillGroupsIt) {
    const fiscal_receipt r = load();
    EXPECT_EQ(r.order_id, 41);
    EXPECT_EQ(r.number, "17");
    EXPECT_EQ(r.opened, QDateTime(QDate(2024, 3, 5), QTime(8, 30)));
    EXPECT_EQ(r.employee, "Анна");
    EXPECT_EQ(r.client, "Гость");
    EXPECT_EQ(r.outlet_name, "Кафе \"У дома\"");
    EXPECT_EQ(r.info_string, "Спасибо!");
    EXPECT_EQ(r.total, 270);
    EXPECT_EQ(r.received, 300);
    EXPECT_EQ(r.clear_sum, 300);
    EXPECT_EQ(r.discount_percent, 10);
    EXPECT_EQ(r.payment, fiscal_payment_class::cash);
    EXPECT_FALSE(r.has_unprinted_line_data);
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines[0].name, "Суп");
    EXPECT_EQ(r.lines[0].count, 2);
    EXPECT_EQ(r.lines[0].sum, 200);
    EXPECT_EQ(r.lines[1].name, "Чай");
    EXPECT_EQ(r.lines[1].count, 2);
    EXPECT_EQ(r.lines[1].sum, 50);
    EXPECT_TRUE(r.shares.isEmpty());
}

TEST_P(FiscalReceiptLoaderTest, PaymentClassAndShares) {
    // Three price-type rows with isgroup 0, 1 and −1 all become shares, in insertion order, when
    // the payment class is mixed.
    exec(
        "INSERT INTO t_order_price_type (orderid, isgroup, pricetypeid, sum, sum_client) VALUES "
        "(41, 0, 1, 150, 0), (41, 1, 2, 100, 0), (41, -1, 7, 20, 0)");
    // One unprinted row is enough to set has_unprinted_line_data for every case below.
    exec("UPDATE t_order SET printed = 0 WHERE id = 2");
    struct row {
        QVariant payment_id;
        fiscal_payment_class payment;
    };
    // 2 equals the outlet's slipid and gives card, 7 gives other, 0 gives mixed, and a null id
    // gives other.
    for (const row& r : {row{2, fiscal_payment_class::card}, row{7, fiscal_payment_class::other},
                         row{0, fiscal_payment_class::mixed},
                         row{QVariant(QMetaType(QMetaType::Int)), fiscal_payment_class::other}}) {
        SCOPED_TRACE(r.payment_id.toString().toStdString());
        exec("UPDATE d_order SET paymentid = ? WHERE id = 41", {r.payment_id});
        const fiscal_receipt receipt = load();
        EXPECT_EQ(receipt.payment, r.payment);
        EXPECT_TRUE(receipt.has_unprinted_line_data);
        // Only mixed carries shares. cash_type_id and card_type_id come from the outlet's cashid 1
        // and slipid 2.
        if (r.payment == fiscal_payment_class::mixed) {
            ASSERT_EQ(receipt.shares.size(), 3);
            EXPECT_EQ(receipt.shares[2].type_id, 7);
            EXPECT_EQ(receipt.shares[2].type_name, "Сертификат");
            EXPECT_EQ(receipt.shares[2].amount, 20);
            EXPECT_EQ(receipt.cash_type_id, 1);
            EXPECT_EQ(receipt.card_type_id, 2);
        } else {
            EXPECT_TRUE(receipt.shares.isEmpty());
        }
    }
}

TEST_P(FiscalReceiptLoaderTest, AMissingOrderGivesItsReason) {
    QString error;
    // Order 99 does not exist: the loader returns no receipt and the error names the order number.
    EXPECT_FALSE(load_fiscal_receipt(db(), 99, &error));
    EXPECT_EQ(error, "Счет №99 не найден");
}

BRISOLA_ON_ENGINES(FiscalReceiptLoaderTest);
}  // namespace
