/*
 * Reads one order into a fiscal_receipt with four queries run in turn on the same QSqlQuery. They
 * fetch the order header with its employee, client and outlet, the grouped order lines, a count of
 * unprinted lines, and the payment shares. Each query is finished before the next one runs. Any
 * query failure sets *error and returns no receipt, and money values are rounded to cents as they
 * are read.
 */
#include "printing/fiscal_receipt_loader.h"

#include <QDateTime>
#include <QSqlQuery>

#include "data/bound_query.h"
#include "sales/money.h"

namespace {
// The LEFT JOINs keep the order when its employee, client or outlet row is missing; the names then
// read as empty and the type ids as 0.
const char* const kHeaderQuery =
    "SELECT o.idout, o.creationdt, o.totalsum, o.sumfromclient, o.discountpercent, o.discountsum, "
    "o.servicepercent, o.servicesum, o.paymentid, e.name AS employee_name, c.name AS client_name, "
    "p.infostring, p.nameForPrint, p.cashid, p.slipid "
    "FROM d_order o "
    "LEFT JOIN s_employee e ON e.id = o.employeeid "
    "LEFT JOIN s_clients c ON c.id = o.clientid "
    "LEFT JOIN s_automated_point p ON p.id = o.idautomated_point "
    "WHERE o.id = ?";

// Only rows with parentid 0 are taken. Grouping by item, name, price and note keeps the same item
// at another price or with another note on its own line. Groups whose quantities net to 0 are
// dropped, and the lines keep the order of their first row.
const char* const kLinesQuery =
    "SELECT i.name AS item_name, t.price, SUM(t.quantity) AS count, SUM(t.sum) AS summa, MIN(t.id) AS "
    "first_id "
    "FROM t_order t LEFT JOIN s_items i ON i.id = t.itemid "
    "WHERE t.orderid = ? AND t.parentid = 0 "
    "GROUP BY t.itemid, i.name, t.price, t.note "
    "HAVING SUM(t.quantity) <> 0 "
    "ORDER BY first_id";

const char* const kUnprintedQuery = "SELECT COUNT(*) FROM t_order WHERE orderid = ? AND printed = 0";

const char* const kSharesQuery =
    "SELECT s.pricetypeid, p.name, s.sum FROM t_order_price_type s "
    "LEFT JOIN s_types_of_payment p ON p.id = s.pricetypeid "
    "WHERE s.orderid = ? ORDER BY s.id";

QDateTime stored_date_time(const QVariant& value) {
    // The driver may return the column as a date-time or as text; text that is not in this format
    // gives an invalid QDateTime.
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    return QDateTime::fromString(value.toString(), "yyyy-MM-dd HH:mm:ss");
}

bool run(QSqlQuery& query, const char* sql, int order_id, QString* error) {
    if (exec_bound(query, sql, {order_id})) {
        return true;
    }
    *error = "Ошибка при чтении счета для ФР: " + sql_error_text(query.lastError());
    return false;
}

fiscal_payment_class payment_class(const QVariant& payment_id, int cash_id, int card_id, bool has_shares) {
    // The checks run in order, so a payment id equal to both the cash and card ids counts as cash.
    // A null id is always other, and id 0 is mixed only when shares exist, so 0 with no shares is
    // other.
    if (!payment_id.isNull() && payment_id.toInt() == cash_id) {
        return fiscal_payment_class::cash;
    }
    if (!payment_id.isNull() && payment_id.toInt() == card_id) {
        return fiscal_payment_class::card;
    }
    if (!payment_id.isNull() && payment_id.toInt() == 0 && has_shares) {
        return fiscal_payment_class::mixed;
    }
    return fiscal_payment_class::other;
}
}  // namespace

std::optional<fiscal_receipt> load_fiscal_receipt(QSqlDatabase db, int order_id, QString* error) {
    QSqlQuery query(db);
    if (!run(query, kHeaderQuery, order_id, error)) {
        return std::nullopt;
    }
    // A missing order is reported by its number, not as a query error.
    if (!query.next()) {
        *error = "Счет №" + QString::number(order_id) + " не найден";
        return std::nullopt;
    }
    fiscal_receipt receipt;
    receipt.order_id = order_id;
    receipt.number = query.value("idout").toString();
    receipt.opened = stored_date_time(query.value("creationdt"));
    receipt.total = round_to_cents(query.value("totalsum").toDouble());
    receipt.received = round_to_cents(query.value("sumfromclient").toDouble());
    receipt.discount_percent = query.value("discountpercent").toDouble();
    receipt.discount_sum = round_to_cents(query.value("discountsum").toDouble());
    receipt.service_percent = query.value("servicepercent").toDouble();
    receipt.service_sum = round_to_cents(query.value("servicesum").toDouble());
    // The total with the discount added back and the service taken out: a total of 1100 with a
    // discount of 100 and a service of 200 gives 1000.
    receipt.clear_sum = receipt.total + receipt.discount_sum - receipt.service_sum;
    receipt.employee = query.value("employee_name").toString();
    receipt.client = query.value("client_name").toString();
    receipt.info_string = query.value("infostring").toString();
    receipt.outlet_name = query.value("nameForPrint").toString();
    receipt.cash_type_id = query.value("cashid").toInt();
    receipt.card_type_id = query.value("slipid").toInt();
    // Kept as a QVariant so that a null payment id stays distinct from 0, and read before finish
    // releases the row.
    const QVariant payment_id = query.value("paymentid");
    query.finish();

    if (!run(query, kLinesQuery, order_id, error)) {
        return std::nullopt;
    }
    while (query.next()) {
        fiscal_receipt_line line;
        line.name = query.value("item_name").toString();
        line.price = query.value("price").toDouble();
        line.count = query.value("count").toDouble();
        line.sum = round_to_cents(query.value("summa").toDouble());
        receipt.lines.append(line);
    }
    query.finish();

    if (!run(query, kUnprintedQuery, order_id, error)) {
        return std::nullopt;
    }
    // True when any line of the order has printed = 0; a query that returns no row gives false.
    receipt.has_unprinted_line_data = query.next() && query.value(0).toInt() > 0;
    query.finish();

    if (!run(query, kSharesQuery, order_id, error)) {
        return std::nullopt;
    }
    while (query.next()) {
        receipt.shares.append(
            {query.value(0).toInt(), query.value(1).toString(), round_to_cents(query.value(2).toDouble())});
    }
    receipt.payment =
        payment_class(payment_id, receipt.cash_type_id, receipt.card_type_id, !receipt.shares.isEmpty());
    // Shares are kept only for a mixed payment, so the share sums read 0 for every other class.
    if (receipt.payment != fiscal_payment_class::mixed) {
        receipt.shares.clear();
    }
    return receipt;
}
