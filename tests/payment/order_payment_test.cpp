/*
 * Exercises pay_order on a saved order against each database engine. A single payment type closes
 * the order and stores its payment id. A list of shares writes one t_order_price_type row per
 * share. A call with closed 2 stores the sum but leaves the order open. Failures leave the order
 * as it was. Checks read d_order, the share table, the action log and the manager messages
 * directly, while the fake dialogs record what the user would have been shown.
 */
#include <gtest/gtest.h>
#include <QSqlError>

#include "data/clock.h"
#include "data/formats.h"
#include "payment/payment_db_fixture.h"

namespace {
class OrderPaymentTest : public PaymentDbTest {
protected:
    // pay_order in a transaction of its own, committed when it succeeds.
    bool pay(const order_header_struct& header, int closed) {
        if (!base->begin_transaction()) {
            return false;
        }
        const bool paid = work->pay_order(header, closed);
        if (paid) {
            base->commit_transaction();
        } else {
            base->rollback_transaction();
        }
        return paid;
    }
    // Each share row becomes "isgroup|pricetypeid|sum|sum_client" in insertion order, so a test
    // compares the exact sequence, e.g. "0|1|600.25|0" for 600.25 in type 1.
    QStringList shares(int order_id) {
        QStringList rows;
        QSqlQuery query = exec(
            "SELECT isgroup, pricetypeid, sum, sum_client FROM t_order_price_type WHERE orderid = ? ORDER BY "
            "id",
            {order_id});
        while (query.next()) {
            rows << QString("%1|%2|%3|%4")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toInt())
                        .arg(query.value(2).toDouble())
                        .arg(query.value(3).toDouble());
        }
        return rows;
    }
    // Only entries starting with "7:", the prefix pay_order's entries carry here, are kept, so
    // other actions logged while saving the order don't disturb the comparisons.
    QStringList payment_log() {
        QStringList entries;
        for (const QString& entry : action_log()) {
            if (entry.startsWith("7:")) {
                entries << entry;
            }
        }
        return entries;
    }
};
BRISOLA_ON_ENGINES(OrderPaymentTest);

TEST_P(OrderPaymentTest, APaymentInOneTypeClosesTheOrder) {
    order_header_struct header = saved_order(1000);
    header.payment_id = 1;
    header.sum_from_client = 1200;
    // On failure the dialogs shown so far are printed to explain why.
    ASSERT_TRUE(pay(header, 1)) << dialogs->shown().join("|").toStdString();
    QSqlQuery stored = exec(
        "SELECT closed, paymentid, emp_pay, sumfromclient, dtclose FROM d_order WHERE id = ?", {header.id});
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 1);
    EXPECT_EQ(stored.value(1).toInt(), 1);
    EXPECT_EQ(stored.value(2).toInt(), 5);
    EXPECT_DOUBLE_EQ(stored.value(3).toDouble(), 1200);
    EXPECT_FALSE(stored.value(4).isNull());
    // A payment through payment_id alone writes no share rows.
    EXPECT_TRUE(shares(header.id).isEmpty());
    EXPECT_EQ(payment_log(),
              QStringList{"7:Оплата счета №1\r\nТип оплаты:Наличные\r\nИтого:1000\r\nОт клиента:1200"});
    // No discount is set, so no manager notice is expected.
    EXPECT_EQ(count_rows("z_manage_msg"), 0) << "no discount";
}

TEST_P(OrderPaymentTest, AMixedPaymentWritesARowPerShareAlsoAtZero) {
    order_header_struct header = saved_order(1000);
    // The shares add up to the total of 1000, and the type 4 share of 0 must still get its row;
    // payment_id stays 0, so paymentid is stored as 0.
    header.payTypes = {{1, 600.25, 0}, {2, 399.75, 0}, {4, 0, 0}};
    header.sum_from_client = 1000;
    ASSERT_TRUE(pay(header, 1));
    EXPECT_EQ(shares(header.id), (QStringList{"0|1|600.25|0", "1|2|399.75|0", "-1|4|0|0"}));
    EXPECT_EQ(value("SELECT closed FROM d_order WHERE id = ?", {header.id}).toInt(), 1);
    EXPECT_TRUE(value("SELECT paymentid FROM d_order WHERE id = ?", {header.id}).toInt() == 0);
    // The mixed entry runs each share's name and sum together with no separator between shares.
    EXPECT_EQ(payment_log(), QStringList{"7:Оплата счета №" + QString::number(header.id) +
                                         "\r\nТип оплаты:Наличные Сумма:600.25Тип оплаты:Карта Сумма:399.75"
                                         "Тип оплаты:Бонусы Сумма:0От клиента:1000\r\n"});
}

TEST_P(OrderPaymentTest, APrepaymentLeavesTheOrderOpen) {
    order_header_struct header = saved_order(1000);
    header.payTypes = {{2, 400, 0}};
    header.sum_from_client = 400;
    // Closed 2 keeps the order open with no close time, yet the 400 is stored in sumfromclient and
    // as a share row.
    ASSERT_TRUE(pay(header, 2));
    QSqlQuery stored =
        exec("SELECT closed, paymentid, sumfromclient, dtclose FROM d_order WHERE id = ?", {header.id});
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.value(0).toInt(), 0);
    EXPECT_TRUE(stored.value(1).isNull() || stored.value(1).toInt() == 0);
    EXPECT_DOUBLE_EQ(stored.value(2).toDouble(), 400);
    EXPECT_TRUE(stored.value(3).isNull());
    EXPECT_EQ(shares(header.id), QStringList{"1|2|400|0"});
    EXPECT_DOUBLE_EQ(work->get_prepaid_sum(header), 400);
    // An order that took no prepayment reports 0.
    EXPECT_DOUBLE_EQ(work->get_prepaid_sum(saved_order(5)), 0);
}

TEST_P(OrderPaymentTest, NothingIsRecordedWithoutSharesOrTwiceForOneOrder) {
    order_header_struct header = saved_order(1000);
    // With neither payment_id nor shares the payment is refused with the empty-list message and
    // the order stays open.
    EXPECT_FALSE(pay(header, 1));
    EXPECT_EQ(dialogs->shown(), QStringList{"Список смешанных типов оплаты пуст!"});
    EXPECT_EQ(value("SELECT closed FROM d_order WHERE id = ?", {header.id}).toInt(), 0);

    header.payTypes = {{1, 1000, 0}};
    ASSERT_TRUE(pay(header, 1));
    dialogs->forget();
    // Once paid, a second payment and a prepayment are both refused, and the share rows and log
    // entries stay at one each.
    EXPECT_FALSE(pay(header, 1));
    EXPECT_FALSE(pay(header, 2));
    EXPECT_EQ(dialogs->shown(), (QStringList{"Счет оплачен!", "Счет оплачен!"}));
    EXPECT_EQ(shares(header.id), QStringList{"0|1|1000|0"});
    EXPECT_EQ(payment_log().size(), 1);
}

TEST_P(OrderPaymentTest, ADatabaseErrorRollsThePaymentBack) {
    // The trigger syntax differs between MariaDB and SQLite. Either way any type 4 share is
    // refused, so the insert fails after the type 1 share went in.
    if (on_mariadb()) {
        exec(
            "CREATE TRIGGER refuse_share BEFORE INSERT ON t_order_price_type FOR EACH ROW BEGIN IF "
            "NEW.pricetypeid = 4 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused share'; END IF; "
            "END");
    } else {
        exec(
            "CREATE TRIGGER refuse_share BEFORE INSERT ON t_order_price_type WHEN NEW.pricetypeid = 4 "
            "BEGIN SELECT RAISE(ABORT, 'refused share'); END");
    }
    order_header_struct header = saved_order(1000);
    header.payTypes = {{1, 500, 0}, {4, 500, 0}};
    header.sum_from_client = 1000;
    // No rollback is called after this, so the closed 0 and empty share table read below show that
    // pay_order itself undid the first share and the closing.
    ASSERT_TRUE(base->begin_transaction());
    EXPECT_FALSE(work->pay_order(header, 1));
    ASSERT_EQ(dialogs->shown().size(), 1);
    // The dialog puts a fixed prefix before the database's own message, here the trigger's text.
    EXPECT_TRUE(dialogs->shown()[0].startsWith("Ошибка выполнения запроса при оплате счета! "));
    EXPECT_TRUE(dialogs->shown()[0].contains("refused share"));
    EXPECT_EQ(value("SELECT closed FROM d_order WHERE id = ?", {header.id}).toInt(), 0);
    EXPECT_TRUE(shares(header.id).isEmpty());
}

TEST_P(OrderPaymentTest, ADiscountedSaleLeavesTheManagerANotice) {
    // The check sum in the notice is the paid 900 plus the discount of 100, giving 1000; the
    // notice ends with the current time formatted, right after the last semicolon.
    order_header_struct header = saved_order(900);
    header.discount_percent = 10;
    header.discount_sum = 100;
    header.payment_id = 2;
    header.sum_from_client = 900;
    ASSERT_TRUE(pay(header, 1));
    EXPECT_EQ(value("SELECT msg FROM z_manage_msg").toString(),
              "Счет № 1; Продажа со скидкой - Гость; Сумма чека:1000; Сумма скидки:100; Сотрудник:Анна;" +
                  format_date_time(clock_now()));

    order_header_struct lost = saved_order(900);
    // Client 99 has no row, so the notice names the client as "<LOST>"; it is told apart from the
    // first notice by not having the smallest id.
    lost.client_id = 99;
    lost.discount_percent = 10;
    lost.discount_sum = 100;
    lost.payment_id = 2;
    ASSERT_TRUE(pay(lost, 1));
    EXPECT_TRUE(value("SELECT msg FROM z_manage_msg WHERE id <> (SELECT MIN(id) FROM z_manage_msg)")
                    .toString()
                    .startsWith("Счет № 2; Продажа со скидкой - <LOST>;"));
}

}  // namespace
