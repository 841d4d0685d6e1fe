/*
 * Builds the bill's header and line statements for MySQL or the other dialect, runs them with
 * exec_bound and turns each row into a report_record of strings shaped by bill_query_options.
 * Dialect-specific pieces are spliced in as subqueries that carry their own placeholder for the
 * order id, so each value list must follow placeholder order in the final text. Money is formatted
 * here once; field_amount reads such text back into a number.
 */
#include "printing/bill_queries.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

#include "data/bound_query.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "sales/money_display.h"

namespace {
// The payment shares of the order as " name(amount)" joined by ",", amounts to one decimal; the leading
// blank is trimmed. Both engines give the same text.
QString shares_column(const QString& base_type) {
    // MySQL orders inside GROUP_CONCAT and rounds by casting to DECIMAL(20, 1). Shares cash 100
    // and card 50.5 give "cash(100.0), card(50.5)": TRIM drops only the first blank, the others
    // stay after the commas.
    if (is_mysql(base_type)) {
        return "(SELECT TRIM(GROUP_CONCAT(CONCAT(' ', COALESCE(tp.name, ''), '(',"
               " CAST(COALESCE(s.sum, 0) AS DECIMAL(20, 1)), ')') ORDER BY s.id SEPARATOR ','))"
               " FROM t_order_price_type s LEFT JOIN s_types_of_payment tp ON tp.id = s.pricetypeid"
               " WHERE s.orderid = ?)";
    }
    // This group_concat takes no ORDER BY, so the shares are sorted by s.id in the inner query sh;
    // a share whose payment type is missing prints as "(amount)" with an empty name.
    return "(SELECT TRIM(group_concat(' ' || COALESCE(sh.name, '') || '(' || printf('%.1f', sh.amount) || "
           "')',"
           " ',')) FROM (SELECT tp.name AS name, COALESCE(s.sum, 0) AS amount FROM t_order_price_type s"
           " LEFT JOIN s_types_of_payment tp ON tp.id = s.pricetypeid WHERE s.orderid = ? ORDER BY s.id) sh)";
}

// The component names of each combo line of the order, in line order, keyed by the combo line's id.
QString combo_table(const QString& base_type) {
    // Only child lines (parentid not 0) are gathered; the result is joined to top-level lines on
    // parent_line, so a line with no components gets a null combo.
    if (is_mysql(base_type)) {
        return "(SELECT ct.parentid AS parent_line, GROUP_CONCAT(ci.name ORDER BY ct.id SEPARATOR ', ') AS "
               "combo"
               " FROM t_order ct LEFT JOIN s_items ci ON ci.id = ct.itemid"
               " WHERE ct.orderid = ? AND ct.parentid <> 0 GROUP BY ct.parentid)";
    }
    // Component order comes from the inner query sorted by parent and line id, since this
    // group_concat takes no ordering.
    return "(SELECT k.parent_line AS parent_line, group_concat(k.name, ', ') AS combo"
           " FROM (SELECT ct.parentid AS parent_line, ci.name AS name FROM t_order ct"
           " LEFT JOIN s_items ci ON ci.id = ct.itemid WHERE ct.orderid = ? AND ct.parentid <> 0"
           " ORDER BY ct.parentid, ct.id) k GROUP BY k.parent_line)";
}

// The driver may hand back a QDateTime or text; text not in "yyyy-MM-dd HH:mm:ss" gives an invalid
// value, which the callers turn into empty text.
QDateTime stored_date_time(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    return QDateTime::fromString(value.toString(), "yyyy-MM-dd HH:mm:ss");
}

QString date_time_text(const QVariant& value) {
    const QDateTime at = stored_date_time(value);
    return at.isValid() ? format_date_time(at) : QString();
}

QString whole_text(double amount) {
    // nearbyint follows the current rounding mode, by default to even: 2.5 gives 2 and 3.5 gives
    // 4. Adding 0.0 turns -0.0 into 0, so -0.4 prints "0", not "-0".
    return QString::number(std::nearbyint(amount) + 0.0, 'f', 0);
}
QString fixed_text(double amount, int decimals) {
    return QString::number(amount + 0.0, 'f', decimals);
}

// The header's money columns.
QString header_money(const QVariant& value, const bill_query_options& options) {
    const double amount = value.toDouble();
    // round_sale wins over format_sale; the 2 fixed decimals apply only on MySQL.
    if (options.round_sale == 1) {
        return whole_text(amount);
    }
    if (options.format_sale == 1 && is_mysql(options.base_type)) {
        return fixed_text(amount, 2);
    }
    return plain_amount_text(amount);
}

// A line figure: whole units for the sums with round_sale = 1, fixed decimals on MySQL without it.
QString line_figure(double amount, const bill_query_options& options, bool is_sum, int mysql_decimals) {
    // With round_sale only the sums are whole; price and count stay plain amounts.
    if (options.round_sale == 1) {
        return is_sum ? whole_text(amount) : plain_amount_text(amount);
    }
    if (is_mysql(options.base_type)) {
        return fixed_text(amount, mysql_decimals);
    }
    return plain_amount_text(amount);
}

int percent_of(double part, double sum) {
    // A zero sum gives 0 instead of dividing by zero. A discount of 15 on a sum of 200 is 7.5,
    // which rounds to 8.
    return sum == 0 ? 0 : static_cast<int>(std::nearbyint(part * 100 / sum));
}

// The note comes before the combo: "Soup - no salt (Bread, Butter)".
QString item_name(const QSqlQuery& row, const bill_query_options& options) {
    QString name = row.value("item_name").toString();
    const QString note = row.value("line_note").toString();
    if (options.print_note_in_order && !note.isEmpty()) {
        name += " - " + note;
    }
    const QString combo = row.value("combo").toString();
    if (!options.not_print_combo_staff && !combo.isEmpty()) {
        name += " (" + combo + ")";
    }
    return name;
}
}  // namespace

bound_sql build_bill_header_query(int order_id, const bill_query_options& options) {
    // pay_name falls back to the shares only when paymentid is not above 0; type_pay is 0 for the
    // outlet's cash type, 1 for its slip type and -1 otherwise. clear_sum is total plus discount
    // less service, and cash is what the client gave less the total, with nulls counted as 0.
    const QString sql =
        "SELECT o.barcode AS barcode, cl.name AS client_name, o.clientid AS client_id, cl.address AS adr,"
        " cl.phone AS tel, cl.info AS client_info, o.idout AS id_out, o.printed AS printed, o.closed AS "
        "closed,"
        " o.discountpercent AS discount_percent, o.servicepercent AS service_percent,"
        " o.servicesum AS service_sum, o.guestcount AS guest_count, ob.name AS table_name,"
        " o.totalsum AS total_sum, e.name AS employee_name, o.creationdt AS dt_open, o.dtclose AS dt_close,"
        " o.note AS note,"
        " (SELECT n.ofd_number FROM d_ofd_numbers n WHERE n.order_id = o.id ORDER BY n.id DESC LIMIT 1)"
        " AS ofd_number,"
        " CASE WHEN o.paymentid > 0 THEN p.name ELSE " +
        shares_column(options.base_type) +
        " END AS pay_name,"
        " CASE WHEN o.paymentid = a.cashid THEN 0 WHEN o.paymentid = a.slipid THEN 1 ELSE -1 END AS type_pay,"
        " a.nameForPrint AS rest_name, o.sumfromclient AS sum_from_client, o.discountsum AS discount_sum,"
        " COALESCE(o.totalsum, 0) + COALESCE(o.discountsum, 0) - COALESCE(o.servicesum, 0) AS clear_sum,"
        " COALESCE(o.sumfromclient, 0) - COALESCE(o.totalsum, 0) AS cash, a.infostring AS info_string,"
        " o.paymentid AS payment_id"
        " FROM d_order o"
        " LEFT JOIN s_clients cl ON cl.id = o.clientid"
        " LEFT JOIN s_objects ob ON ob.id = o.objectid"
        " LEFT JOIN s_employee e ON e.id = o.employeeid"
        " LEFT JOIN s_types_of_payment p ON p.id = o.paymentid"
        " LEFT JOIN s_automated_point a ON a.id = ?"
        " WHERE o.id = ?";
    // Placeholders in text order: the shares subquery's order id, the automated point id, then the
    // order id in WHERE.
    return {sql, {order_id, options.idap, order_id}};
}

bound_sql build_bill_lines_query(int order_id, const bill_query_options& options) {
    // Only top-level lines are read; the note is coalesced so a null and an empty note fall in one
    // group, and lines that differ in price stay apart.
    QString sql =
        "SELECT MIN(t.id) AS first_id, MAX(i.name) AS item_name, c.combo AS combo,"
        " COALESCE(t.note, '') AS line_note, t.price AS price, SUM(t.quantity) AS count, SUM(t.sum) AS summa,"
        " SUM(t.salesum) AS salesum_inf, MAX(s.name) AS dvs_name, MIN(t.printerid) AS dvs_id,"
        " SUM(t.discountsum) AS d_inf, SUM(t.servicesum) AS s_inf"
        " FROM t_order t"
        " LEFT JOIN s_items i ON i.id = t.itemid"
        " LEFT JOIN s_subdivision s ON s.id = t.printerid"
        " LEFT JOIN " +
        combo_table(options.base_type) +
        " c ON c.parent_line = t.id"
        " WHERE t.orderid = ? AND t.parentid = 0"
        " GROUP BY t.itemid, c.combo, COALESCE(t.note, ''), t.price";
    // HAVING works on the grouped total, so a group whose quantities add up to 0 or less is
    // dropped even if some of its lines are above 0.
    if (options.not_print_null_pos == 1) {
        sql += " HAVING SUM(t.quantity) > 0";
    }
    sql += " ORDER BY MIN(t.id)";
    // The combo subquery's placeholder comes before t.orderid's.
    return {sql, {order_id, order_id}};
}

std::optional<report_record> read_bill_header(QSqlDatabase db, int order_id,
                                              const bill_query_options& options, QString* error) {
    const bound_sql statement = build_bill_header_query(order_id, options);
    QSqlQuery query(db);
    if (!exec_bound(query, statement.sql, statement.values)) {
        *error = sql_error_text(query.lastError());
        return std::nullopt;
    }
    // A query that runs but finds no order is reported as a missing bill.
    if (!query.next()) {
        *error = QString("Счет №%1 не найден").arg(order_id);
        return std::nullopt;
    }
    // discount_sum ignores round_sale and format_sale; every column not named in these lists or
    // the date checks is copied as text, with nulls as empty text.
    static const QStringList money = {"service_sum", "total_sum", "sum_from_client", "clear_sum", "cash"};
    static const QStringList amounts = {"discount_sum"};
    report_record header;
    const QSqlRecord columns = query.record();
    for (int i = 0; i < columns.count(); ++i) {
        const QString name = columns.fieldName(i);
        const QVariant value = query.value(i);
        if (money.contains(name)) {
            header.insert(name, header_money(value, options));
        } else if (amounts.contains(name)) {
            header.insert(name, plain_amount_text(value.toDouble()));
        } else if (name == "dt_open" || name == "dt_close") {
            header.insert(name, date_time_text(value));
        } else {
            header.insert(name, value.isNull() ? QString() : value.toString());
        }
    }
    // dt_close2 is taken from the raw value, since dt_close has already been turned into display
    // text.
    const QDateTime closed_at = stored_date_time(query.value("dt_close"));
    header.insert("dt_close2", closed_at.isValid() ? format_short_date(closed_at.date()) : QString());
    return header;
}

std::optional<QList<report_record>> read_bill_lines(QSqlDatabase db, int order_id,
                                                    const bill_query_options& options, QString* error) {
    const bound_sql statement = build_bill_lines_query(order_id, options);
    QSqlQuery query(db);
    if (!exec_bound(query, statement.sql, statement.values)) {
        *error = sql_error_text(query.lastError());
        return std::nullopt;
    }
    QList<report_record> lines;
    while (query.next()) {
        // The percents use the raw figures, so rounding summa for print does not change disc_p or
        // serv_p.
        const double summa = query.value("summa").toDouble();
        const double discount = query.value("d_inf").toDouble();
        const double service = query.value("s_inf").toDouble();
        report_record line;
        line.insert("item_name", item_name(query, options));
        line.insert("price", line_figure(query.value("price").toDouble(), options, false, 2));
        line.insert("count", line_figure(query.value("count").toDouble(), options, false, 3));
        line.insert("summa", line_figure(summa, options, true, 2));
        line.insert("salesum_inf", line_figure(query.value("salesum_inf").toDouble(), options, true, 0));
        line.insert("dvs_name", query.value("dvs_name").toString());
        // A null printer id prints as 0.
        line.insert("dvs_id", QString::number(query.value("dvs_id").toInt()));
        line.insert("d_inf", plain_amount_text(discount));
        line.insert("s_inf", plain_amount_text(service));
        line.insert("disc_p", QString::number(percent_of(discount, summa)));
        line.insert("serv_p", QString::number(percent_of(service, summa)));
        lines.append(line);
    }
    return lines;
}

double field_amount(const report_record& record, const QString& field) {
    bool ok = false;
    // Blanks around the text are trimmed first, so " 12,5 " reads as 12.5.
    const double amount = str_to_float_any(record.value(field).trimmed(), &ok);
    return ok ? amount : 0;
}
