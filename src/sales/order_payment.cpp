// Recording a payment: the order header's payment columns, the shares of a mixed payment or prepayment,
// the action log and the manager's notice of a discounted sale.
#include <QVariant>

#include "data/action_log.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "data/tdm_base.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
const QString kPayFailed = "Ошибка выполнения запроса при оплате счета! ";

// Amounts are stored as text: up to 15 significant digits, 5 decimals.
QString amount_text(double amount) {
    // Printed first with 15 significant digits and read back, which drops binary noise beyond that
    // precision: 0.1 + 0.2 gives 0.30000000000000004, then "0.3", then "0.30000". Adding 0.0 turns
    // a negative zero into a positive one, so "-0.00000" is never stored.
    return QString::number(QString::number(amount, 'g', 15).toDouble() + 0.0, 'f', 5);
}

// The share's kind as the back office groups payments: 0 cash, 1 card, -1 any other type.
int share_group(int type_id, int cash_id, int slip_id) {
    // Cash is tested first, so a type that is both the outlet's cash and slip type counts as cash.
    // Example: cash_id 2, slip_id 5 gives 0 for type 2, 1 for type 5 and -1 for type 7.
    if (type_id == cash_id) {
        return 0;
    }
    return type_id == slip_id ? 1 : -1;
}
}  // namespace

// Only the first share row by id is read, not a total over all rows. No row, or a failed query
// (logged), gives 0.
double TDM_WORK_BASE::get_prepaid_sum(const order_header_struct& header) {
    QString error;
    QSqlQuery* query =
        run("SELECT sum FROM t_order_price_type WHERE orderid = ? ORDER BY id", {header.id}, &error);
    if (!query) {
        diag_log("Ошибка при получении суммы предоплаты счета " + error);
        return 0;
    }
    const double sum = query->next() ? query->value(0).toDouble() : 0;
    query->finish();
    return sum;
}

// With `closed` 1 the order is closed with the payment type, the operator and the close time.
// Otherwise only the sum from the client is written, though mixed shares are still inserted. Every
// refusal or failure returns false without committing; the transaction stays the caller's.
bool TDM_WORK_BASE::pay_order(const order_header_struct& header, int closed) {
    // Read inside the caller's transaction (and locked on MySQL): a second payment of one order is refused.
    QString error;
    const QString lock = is_mysql(state_.base_type) ? " FOR UPDATE" : "";
    QSqlQuery* stored = run("SELECT closed FROM d_order WHERE id = ?" + lock, {header.id}, &error);
    if (!stored) {
        fail_write(kPayFailed, error);
        return false;
    }
    const bool found = stored->next();
    // A missing row leaves 0 here, but it is reported as not found below rather than taken as
    // unpaid.
    const int stored_closed = found ? stored->value(0).toInt() : 0;
    stored->finish();
    if (!found) {
        fail_write(kPayFailed, "счет #" + QString::number(header.id) + " не найден");
        return false;
    }
    if (stored_closed == 1) {
        show_message("Счет оплачен!");
        return false;
    }
    // payment_id 0 marks a mixed payment, which has nothing to record without shares.
    if (header.payment_id == 0 && header.payTypes.empty()) {
        show_message("Список смешанных типов оплаты пуст!");
        return false;
    }

    error = closed == 1
                ? write(
                      "UPDATE d_order SET dtclose = NOW(), paymentid = ?, emp_pay = ?, closed = 1, "
                      "sumfromclient = ? WHERE id = ?",
                      {header.payment_id, state_.emp_id, amount_text(header.sum_from_client), header.id})
                : write("UPDATE d_order SET sumfromclient = ? WHERE id = ?",
                        {amount_text(header.sum_from_client), header.id});
    if (!error.isEmpty()) {
        fail_write(kPayFailed, error);
        return false;
    }

    QSqlDatabase db = base_.dbConnect();
    // Read after the update; a missing row gives "0".
    const QString idout = get_id_out_by_id(header.id);
    if (header.payment_id != 0) {
        add_action_log("Оплата счета №" + idout + "\r\n" + "Тип оплаты:" +
                           get_value_by_id("name", "s_types_of_payment", db, QString(), header.payment_id) +
                           "\r\n" + "Итого:" + order_number_text(header.total_sum) + "\r\n" +
                           "От клиента:" + order_number_text(header.sum_from_client),
                       7);
    } else {
        // The outlet's slip and cash types decide each share's group. Without an outlet row both
        // stay 0.
        QSqlQuery* outlet =
            run("SELECT slipid, cashid FROM s_automated_point WHERE id = ?", {state_.idap.load()}, &error);
        if (!outlet) {
            fail_write(kPayFailed, error);
            return false;
        }
        int slip_id = 0;
        int cash_id = 0;
        if (outlet->next()) {
            slip_id = outlet->value(0).toInt();
            cash_id = outlet->value(1).toInt();
        }
        outlet->finish();
        QString shares;
        // One row per share. The first failing insert stops the loop, and rows already inserted
        // stay in the caller's transaction.
        for (const pay_type_sum& share : header.payTypes) {
            error = write(
                "INSERT INTO t_order_price_type (isgroup, orderid, pricetypeid, sum, sum_client) "
                "VALUES (?, ?, ?, ?, ?)",
                {share_group(share.id_pay, cash_id, slip_id), header.id, share.id_pay,
                 amount_text(share.sum_pay), amount_text(share.cash_pay)});
            if (!error.isEmpty()) {
                fail_write(kPayFailed, error);
                return false;
            }
            shares +=
                "Тип оплаты:" + get_value_by_id("name", "s_types_of_payment", db, QString(), share.id_pay) +
                " Сумма:" + order_number_text(share.sum_pay);
        }
        // This log names the order by its id, where the single-type log above uses the visible
        // number.
        add_action_log("Оплата счета №" + QString::number(header.id) + "\r\n" + shares +
                           "От клиента:" + order_number_text(header.sum_from_client) + "\r\n",
                       7);
    }

    // The check sum shown is the amount before discount: total 90 with discount 10 shows 100.
    if (header.discount_percent > 0 && header.total_sum > 0) {
        addNewManageMsg("Счет № " + idout + ";" + " Продажа со скидкой - " +
                        get_value_by_id("name", "s_clients", db, "<LOST>", header.client_id) + ";" +
                        " Сумма чека:" + order_number_text(header.total_sum + header.discount_sum) + ";" +
                        " Сумма скидки:" + order_number_text(header.discount_sum) + ";" +
                        " Сотрудник:" + state_.emp_name + ";" + format_date_time(clock_now()));
    }
    return true;
}
