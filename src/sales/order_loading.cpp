/*
 * Reads a stored order back from the header and line tables that header_table and lines_table name
 * for the given target. The header comes from one joined query; the cumulative threshold, the note
 * and a certificate are applied to it before it replaces the caller's header and, on request,
 * fills the display texts. The lines are read in two passes: combo elements first, collected as
 * text per parent line, then top-level lines. These are merged by a grouping key into screen lines
 * whose percents are derived from the summed amounts.
 */
#include "sales/order_loading.h"

#include <QDateTime>
#include <QSqlQuery>
#include <cmath>
#include <map>
#include <tuple>

#include "data/diag_log.h"
#include "data/error_log.h"
#include "data/formats.h"
#include "data/tdm_base.h"
#include "sales/money.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// The column arrives either as a QDateTime or as text; text not in the form "yyyy-MM-dd HH:mm:ss"
// gives an invalid QDateTime.
QDateTime stored_date_time(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    return QDateTime::fromString(value.toString(), "yyyy-MM-dd HH:mm:ss");
}

// A zero sum gives 0 instead of dividing. The cast drops any cents: part 5 of sum 40 gives 12.5,
// round_money keeps 12.50 (1250.5 rounds to the even 1250), and the result is 12.
int stored_percent(double part, double sum) {
    return sum == 0 ? 0 : static_cast<int>(round_money(part * 100 / sum));
}

// Zero discount and service unless the client has bought enough for the cumulative kind.
void apply_cumulative_threshold(order_header_struct& header, double threshold_value, double accumulated) {
    // The threshold's fraction is dropped first: 5000.7 becomes 5000, and an accumulated 4999
    // clears both percents. With a threshold of zero or below, only a total under it clears them.
    const double threshold = std::trunc(threshold_value);
    if (accumulated < threshold || (threshold <= 0 && header.total_sum < threshold)) {
        header.discount_percent = 0;
        header.service_percent = 0;
    }
}

QString read_note(TDM_WORK_BASE& work, int order_id, order_target source) {
    QString error;
    QSqlQuery* query =
        work.run("SELECT note FROM " + header_table(source) + " WHERE id = ?", {order_id}, &error);
    // A failed read is logged, shown in a message and leaves the note empty; the order still
    // loads.
    if (!query) {
        append_error_log("QSqlError", "Ошибка при загрузке примечания к чеку! " + error);
        show_message("Ошибка при загрузке примечания к чеку! " + error);
        return QString();
    }
    const QString note = query->next() ? query->value(0).toString() : QString();
    query->finish();
    return note;
}
}  // namespace

bool load_order_header(TDM_WORK_BASE& work, int order_id, order_header_struct& header, order_target source,
                       order_header_view* view) {
    QString error;
    // A missing joined row gives NULL columns that read as 0 or empty, so an order without a
    // discount has no cumulative rule and no certificate. The last column is NULL for a client
    // without r_client_sum rows and then reads as an accumulated 0.
    QSqlQuery* row = work.run(
        "SELECT o.id, o.idout, o.creationdt, o.parentid, o.changeid, o.employeeid, o.clientid, o.objectid,"
        " o.discountid, o.paymentid, o.servicepercent, o.discountpercent, o.discountsum, o.servicesum,"
        " o.totalsum, o.sumfromclient, o.guestcount, o.printed, o.closed, o.t_certificate_id,"
        " o.idautomated_point, o.wpid, d.usePositionDiscount, d.usesumdiscount, d.sumvalue, "
        "d.usecertificates,"
        " d.certificateid, d.useCumulativeDiscount, d.sumForCumulativeDiscount, c.sum, e.name, cl.name,"
        " ob.name, (SELECT SUM(r.summa) FROM r_client_sum r WHERE r.clientid = o.clientid)"
        " FROM " +
            header_table(source) +
            " o"
            " LEFT JOIN s_discount d ON d.id = o.discountid"
            " LEFT JOIN s_certificates c ON c.id = d.certificateid"
            " LEFT JOIN s_employee e ON e.id = o.employeeid"
            " LEFT JOIN s_clients cl ON cl.id = o.clientid"
            " LEFT JOIN s_objects ob ON ob.id = o.objectid"
            " LEFT JOIN s_types_of_payment p ON p.id = o.paymentid"
            " WHERE o.id = ?",
        {order_id}, &error);
    if (!row || !row->next()) {
        diag_log("Ошибка при загрузке шапки счета #" + QString::number(order_id) + " " + error);
        if (row) {
            row->finish();
        }
        return false;
    }
    // Working on a copy keeps every field the query does not read at the caller's value, and it
    // changes the header only after the whole row is read; a failure above leaves it as it was.
    order_header_struct loaded = header;
    loaded.id = row->value(0).toInt();
    const QString number = row->value(1).toString();
    const QDateTime created = stored_date_time(row->value(2));
    loaded.parent_id = row->value(3).toInt();
    loaded.change_id = row->value(4).toInt();
    loaded.employee_id = row->value(5).toInt();
    loaded.client_id = row->value(6).toInt();
    loaded.object_id = row->value(7).toInt();
    loaded.discount_id = row->value(8).toInt();
    loaded.payment_id = row->value(9).toInt();
    loaded.service_percent = row->value(10).toInt();
    loaded.discount_percent = row->value(11).toInt();
    loaded.discount_sum = row->value(12).toDouble();
    loaded.service_sum = row->value(13).toDouble();
    loaded.total_sum = row->value(14).toDouble();
    loaded.sum_from_client = row->value(15).toDouble();
    loaded.guest_count = row->value(16).toInt();
    loaded.printed = row->value(17).toInt();
    loaded.closed = row->value(18).toInt();
    loaded.t_certificate_id = row->value(19).toInt();
    loaded.idap = row->value(20).toInt();
    loaded.wpid = row->value(21).toInt();
    loaded.use_position_discount = row->value(22).toInt();
    loaded.use_sum_discount = row->value(23).toInt();
    loaded.sum_value = row->value(24).toDouble();
    loaded.use_certificates = row->value(25).toInt();
    loaded.certificate_id = row->value(26).toInt();
    const bool cumulative = row->value(27).toInt() == 1;
    const double threshold = row->value(28).toDouble();
    loaded.certificate_sum = row->value(29).toDouble();
    const QString employee = row->value(30).toString();
    const QString client = row->value(31).toString();
    const QString table = row->value(32).toString();
    const double accumulated = row->value(33).toDouble();
    row->finish();

    loaded.payTypes.clear();
    // The threshold is applied before the view texts are made, so they show the cleared percents.
    if (cumulative) {
        apply_cumulative_threshold(loaded, threshold, accumulated);
    }
    loaded.note = read_note(work, order_id, source);
    // A parent order's id goes on its own line after the note: "у окна" with parent 12 becomes "у
    // окна\r\n12", and an empty note becomes "12".
    if (loaded.parent_id != 0) {
        loaded.note += (loaded.note.isEmpty() ? "" : "\r\n") + QString::number(loaded.parent_id);
    }
    // The certificate's sum replaces the discount's own sum as a fixed sum discount: a certificate
    // of 500 gives sum_value 500 and use_sum_discount 1.
    if (loaded.use_certificates == 1 && loaded.t_certificate_id != 0) {
        loaded.sum_value = loaded.certificate_sum;
        loaded.use_sum_discount = 1;
    }
    header = loaded;

    if (view) {
        view->caption = "Счет №" + number + " от " + format_date_time(created);
        view->employee_name = employee.isEmpty() ? QStringLiteral("НЕ ВЫБРАНО") : employee;
        view->client_name = client.isEmpty() ? QStringLiteral("НЕ ВЫБРАНО") : client;
        view->table_name = table.isEmpty() ? QStringLiteral("Нет") : table;
        view->discount_text = QString::number(header.discount_percent) + "%";
        view->service_text = QString::number(header.service_percent) + "%";
        view->guest_count_text = QString::number(header.guest_count);
        view->total_text = order_number_text(header.total_sum);
    }
    return true;
}

namespace {
struct stored_row {
    int id = 0;
    int item_id = 0;
    bool item_exists = false;
    QString name;
    double price = 0;
    QString note;
    int measure_id = 0;
    QString unit;
    double quantity = 0;
    double service_sum = 0;
    double discount_sum = 0;
    double sale_sum = 0;
    int division_id = 0;
    int printed = 0;
    int complex = 0;
    int coocked = 0;
    int weight = 0;
    int isservice = 0;
};

// The per-unit share of a sum, by absolute value and to four decimals, as a grouping key.
QString unit_share_key(double sum, double quantity) {
    // Rows of zero quantity all share the key "-", whatever their sums.
    if (quantity == 0) {
        return QStringLiteral("-");
    }
    // The absolute value puts discount -10 over quantity -1 in the same group as 10 over 1;
    // rounding to four decimals keeps shares that differ only by representation error together.
    return QString::number(std::round(std::fabs(sum / quantity) * 10000) / 10000, 'f', 4);
}

// Each non-empty part is added in brackets with a trailing space: "Чай" with note "без сахара" and
// unit "л" gives "Чай (без сахара) (л) ".
QString display_name(const QString& name, const QString& combo, const QString& note, const QString& unit) {
    QString text = name;
    for (const QString& part : {combo, note, unit}) {
        if (!part.isEmpty()) {
            text += " (" + part + ") ";
        }
    }
    return text;
}

using group_key = std::tuple<QString, int, double, QString, QString, QString, QString, QString>;
}  // namespace

bool load_order_lines(TDM_WORK_BASE& work, int order_id, const order_table_type& extra, order_target source,
                      order_table_type* lines) {
    const QString table = lines_table(source);
    QString error;
    std::map<int, QString> combo_contents;
    // Element names, in t.id order and joined by commas, are collected per parent line: elements
    // "Суп" and "Хлеб" under parent 17 give "Суп,Хлеб".
    QSqlQuery* elements = work.run("SELECT t.parentid, i.name FROM " + table +
                                       " t LEFT JOIN s_items i ON i.id = t.itemid"
                                       " WHERE t.orderid = ? AND t.parentid <> 0 ORDER BY t.id",
                                   {order_id}, &error);
    if (elements) {
        while (elements->next()) {
            QString& contents = combo_contents[elements->value(0).toInt()];
            contents += (contents.isEmpty() ? "" : ",") + elements->value(1).toString();
        }
        elements->finish();
    }
    std::vector<stored_row> rows;
    // When the element query failed, the line query is not run, its error is the one logged, and
    // *lines is left untouched.
    QSqlQuery* query =
        elements
            ? work.run(
                  "SELECT t.id, t.itemid, i.id, i.name, t.price, t.note, t.measure_id, u.name, t.quantity,"
                  " t.servicesum, t.discountsum, t.salesum, t.printerid, t.printed, t.complex, t.coocked,"
                  " i.weight, i.isservice FROM " +
                      table +
                      " t LEFT JOIN s_items i ON i.id = t.itemid"
                      " LEFT JOIN s_units_of_measurement u ON u.id = t.measure_id"
                      " WHERE t.orderid = ? AND t.parentid = 0 ORDER BY t.id",
                  {order_id}, &error)
            : nullptr;
    if (!query) {
        append_error_log("QSqlError", "Ошибка при загрузке табличной части счета #" +
                                          QString::number(order_id) + " " + error);
        return false;
    }
    while (query->next()) {
        stored_row row;
        row.id = query->value(0).toInt();
        row.item_id = query->value(1).toInt();
        // i.id is NULL when the item is no longer in s_items; the line then gets item_id 0 and,
        // since the name comes from s_items, an empty name.
        row.item_exists = !query->value(2).isNull();
        row.name = query->value(3).toString();
        row.price = query->value(4).toDouble();
        row.note = query->value(5).toString();
        row.measure_id = query->value(6).toInt();
        row.unit = query->value(7).toString();
        row.quantity = query->value(8).toDouble();
        row.service_sum = query->value(9).toDouble();
        row.discount_sum = query->value(10).toDouble();
        row.sale_sum = query->value(11).toDouble();
        row.division_id = query->value(12).toInt();
        row.printed = query->value(13).toInt();
        row.complex = query->value(14).toInt();
        row.coocked = query->value(15).toInt();
        row.weight = query->value(16).toInt();
        row.isservice = query->value(17).toInt();
        rows.push_back(row);
    }
    query->finish();

    const bool from_temp = source == order_target::deferred;
    order_table_type loaded;
    std::map<group_key, size_t> groups;
    for (const stored_row& row : rows) {
        const QString combo = combo_contents.count(row.id) ? combo_contents[row.id] : QString();
        // Rows agreeing in every key part are merged into one line; the first row in t.id order
        // supplies its id, printer as division, printed and cooked marks.
        const group_key key{row.name,
                            row.item_id,
                            row.price,
                            row.note,
                            row.unit,
                            combo,
                            unit_share_key(row.discount_sum, row.quantity),
                            unit_share_key(row.service_sum, row.quantity)};
        auto found = groups.find(key);
        if (found == groups.end()) {
            order_table_struct line;
            line.pos_id = row.id;
            line.item_id = row.item_exists ? row.item_id : 0;
            line.prot_item_name = row.name;
            line.item_name = display_name(row.name, combo, row.note, row.unit);
            line.price = row.price;
            line.note = row.note;
            line.measure_id = row.measure_id;
            line.division_id = row.division_id;
            line.printed = row.printed;
            line.complex = row.complex == 1 || !combo.isEmpty() ? 1 : 0;
            line.coocked = row.coocked;
            line.weight = row.weight;
            line.isservice = row.isservice;
            // Deferred lines get temp_status 1, the value save_order_to_temp sets after a save, so
            // a later save does not insert them again.
            line.status = from_temp ? 0 : 1;
            line.temp = from_temp ? 1 : 0;
            line.temp_status = from_temp ? 1 : -1;
            found = groups.emplace(key, loaded.size()).first;
            loaded.push_back(line);
        }
        order_table_struct& line = loaded[found->second];
        // Two rows of price 100 with quantities 1 and 2 and discounts 10 and 20 share the unit
        // share 10.0000 and give count 3, sum 300 and discount 30; sum is quantity times price,
        // not the stored sale sum.
        line.count += row.quantity;
        line.sum += row.quantity * row.price;
        line.service_sum += row.service_sum;
        line.discount_sum += row.discount_sum;
        line.sale_sum += row.sale_sum;
    }
    for (order_table_struct& line : loaded) {
        // Percents come from the unrounded sums before these are rounded: discount 30 of 300 gives
        // round_money(10) = 10 and sets new_discount.
        line.service_percent = stored_percent(line.service_sum, line.sum);
        line.discount_percent = stored_percent(line.discount_sum, line.sum);
        line.service_sum = round_money(line.service_sum);
        line.discount_sum = round_money(line.discount_sum);
        line.new_service = line.service_percent > 0 ? 1 : 0;
        line.new_discount = line.discount_percent > 0 ? 1 : 0;
    }
    // Extra lines follow the stored ones, copied without grouping, each with status 0.
    for (order_table_struct line : extra) {
        line.status = 0;
        loaded.push_back(line);
    }
    *lines = std::move(loaded);
    return true;
}
