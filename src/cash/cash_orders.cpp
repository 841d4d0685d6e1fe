// The cash screen's list of the current shift's orders and the shift's period text.
#include "cash/cash_orders.h"

#include <QDateTime>
#include <QSqlQuery>

#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/money_display.h"
#include "sales/tdm_work_base.h"

namespace {
// One statement for the whole list: a shift of a busy day holds thousands of orders, so the names come
// with the rows instead of one look-up per row. `mixed` is 1 for a paid order whose payment is split
// into shares (no payment type on the order, its shares in t_order_price_type).
const char* const kOrderListSql =
    "SELECT o.printed, o.closed, o.id, o.idout, COALESCE(e.id, 0), o.sumfromclient, o.clientid,"
    " p.name, ob.name, o.totalsum, e.name, cl.name, o.discountid,"
    " CASE WHEN o.closed = 1 AND COALESCE(o.paymentid, 0) = 0 AND EXISTS"
    " (SELECT 1 FROM t_order_price_type s WHERE s.orderid = o.id) THEN 1 ELSE 0 END AS mixed, ob.id"
    " FROM d_order o"
    " LEFT JOIN s_employee e ON e.id = o.employeeid"
    " LEFT JOIN s_clients cl ON cl.id = o.clientid"
    " LEFT JOIN s_objects ob ON ob.id = o.objectid"
    " LEFT JOIN s_types_of_payment p ON p.id = o.paymentid"
    " WHERE o.changeid = ?";

QString status_text(int closed, int printed, double sumfromclient) {
    if (closed == 1) {
        return QStringLiteral("Оплачен");
    }
    if (printed == 0) {
        // Money taken before the bill was printed is a prepayment.
        return sumfromclient > 0 ? QStringLiteral("Предоплата") : QStringLiteral("Открыт");
    }
    return QStringLiteral("Распечатан");
}

// A date-time column as text: MariaDB hands back a date-time, SQLite the stored text; both read
// "yyyy-MM-dd hh:mm:ss".
// A shift's time as the cash screen's clock shows times; a text that is no time is shown as it is.
QString date_column_text(const QVariant& value) {
    const QDateTime time = value.metaType().id() == QMetaType::QDateTime
                               ? value.toDateTime()
                               : QDateTime::fromString(value.toString(), "yyyy-MM-dd hh:mm:ss");
    return time.isValid() ? cash_screen_time_text(time) : value.toString();
}
}  // namespace

bool query_order(TDM_WORK_BASE& work, cash_filter filter, QList<cash_order_row>* rows, QString* error) {
    rows->clear();
    const int change_id = work.base().get_change_id();
    if (change_id == 0) {
        return true;
    }
    QString sql = kOrderListSql;
    QVariantList values{change_id};
    if (filter != cash_filter::all) {
        sql += " AND o.closed = ?";
        values.append(filter == cash_filter::paid ? 1 : 0);
    }
    sql += " ORDER BY o.id DESC";

    QString failure;
    QSqlQuery* query = work.run(sql, values, &failure);
    if (!query) {
        if (error) {
            *error = failure;
        }
        return false;
    }
    const ap_config_struct& config = work.config();
    const QString base_type = work.state().base_type;
    while (query->next()) {
        cash_order_row row;
        row.printed = query->value(0).toInt();
        row.closed = query->value(1).toInt();
        row.order_id = query->value(2).toInt();
        row.visible_id = query->value(3).toString();
        row.employee_id = query->value(4).toInt();
        row.sumfromclient = query->value(5).toDouble();
        row.client_id = query->value(6).toInt();
        row.status = status_text(row.closed, row.printed, row.sumfromclient);
        if (row.closed == 1) {
            row.pay_name =
                query->value(13).toInt() == 1 ? QStringLiteral("Смешанный") : query->value(7).toString();
        }
        // No table on the order, or one since removed from the hall.
        row.table_name = query->value(14).isNull() ? QStringLiteral("Не выбран") : query->value(8).toString();
        row.total = query->value(9).toDouble();
        // Rounding to whole units belongs to the sales screen; the list shows the stored total.
        row.total_sum = format_sale_amount(row.total, 0, config.format_sale, base_type);
        row.emp_name = query->value(10).toString();
        row.client_name = query->value(11).toString();
        row.discount_id = query->value(12).toInt();
        rows->append(row);
    }
    query->finish();
    return true;
}

QString cash_screen_time_text(const QDateTime& time) {
    return time.toString("d.M.yyyy hh:mm");
}

QString get_shift_period_text(TDM_BASE& base) {
    const int change_id = base.get_change_id();
    if (change_id == 0) {
        return QStringLiteral("--.--.--");
    }
    QSqlQuery query(base.dbConnect());
    query.prepare("SELECT dtopen, dtclosed, closed FROM d_changes WHERE id = ?");
    query.addBindValue(change_id);
    if (!query.exec() || !query.next()) {
        return QStringLiteral("--.--.--");
    }
    const QString opened = "ОТ: " + date_column_text(query.value(0)) + " ДО: ";
    if (query.value(2).toInt() == 1) {
        return opened + date_column_text(query.value(1));
    }
    return opened + "--:--:--";
}
