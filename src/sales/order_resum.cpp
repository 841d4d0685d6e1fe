// Re-summing the stored lines of an order and checking the header total against them.
#include <cmath>
#include <map>

#include "data/dialect.h"
#include "data/error_log.h"
#include "data/tdm_base.h"
#include "sales/money.h"
#include "sales/order_texts.h"
#include "sales/pricing.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// A percent as stored sums give it back: derived from the rounded sums, rounded again and cut to whole.
int stored_percent(double part, double sum) {
    // A zero sum gives 0 instead of dividing by zero. The rounded percent is cut toward zero: part
    // 15 of sum 60 gives 25.
    return sum == 0 ? 0 : static_cast<int>(round_money(part * 100 / sum));
}
}  // namespace

// Appends the order's top-level rows to `lines`, then attaches each element row to its parent
// through by_id. Positions come from lines->size(), so a non-empty vector is extended correctly.
// Returns the error text, or an empty string on success.
QString TDM_WORK_BASE::read_stored_lines(int order_id, order_target target, order_table_type* lines) {
    QString error;
    QSqlQuery* rows =
        run("SELECT id, itemid, quantity, price, salesum, servicesum, discountsum, printerid, note,"
            " measure_id FROM " +
                lines_table(target) + " WHERE orderid = ? AND parentid = 0 ORDER BY id",
            {order_id}, &error);
    if (!rows) {
        return error;
    }
    std::map<int, size_t> by_id;
    while (rows->next()) {
        order_table_struct line;
        line.pos_id = rows->value(0).toInt();
        line.item_id = rows->value(1).toInt();
        line.count = rows->value(2).toDouble();
        line.price = rows->value(3).toDouble();
        // The line sum is computed from count and price, not read from storage.
        line.sum = line.count * line.price;
        line.sale_sum = round_money(rows->value(4).toDouble());
        line.service_sum = round_money(rows->value(5).toDouble());
        line.discount_sum = round_money(rows->value(6).toDouble());
        line.division_id = rows->value(7).toInt();
        line.note = rows->value(8).toString();
        line.measure_id = rows->value(9).toInt();
        // Percents are derived from the raw stored sums. A positive percent sets the hand-set
        // flag, so the recalculation keeps it instead of the order's percent.
        line.service_percent = stored_percent(rows->value(5).toDouble(), line.sum);
        line.discount_percent = stored_percent(rows->value(6).toDouble(), line.sum);
        line.new_service = line.service_percent > 0 ? 1 : 0;
        line.new_discount = line.discount_percent > 0 ? 1 : 0;
        line.status = 1;
        by_id[line.pos_id] = lines->size();
        lines->push_back(line);
    }
    rows->finish();

    QSqlQuery* elements =
        run("SELECT id, parentid, itemid, printerid, quantity, price, note, measure_id FROM " +
                lines_table(target) + " WHERE orderid = ? AND parentid <> 0 ORDER BY id",
            {order_id}, &error);
    // On this failure the top-level lines already appended stay in `lines`.
    if (!elements) {
        return error;
    }
    while (elements->next()) {
        const auto parent = by_id.find(elements->value(1).toInt());
        // An element whose parent is not a top-level row of this order is skipped.
        if (parent == by_id.end()) {
            continue;
        }
        complex_array element;
        element.pos_id = elements->value(0).toInt();
        element.parent_id = parent->first;
        element.item_id = elements->value(2).toInt();
        element.division_id = elements->value(3).toInt();
        // Read as stored: a weighed element or a price with cents must not lose its fraction here.
        element.count = elements->value(4).toDouble();
        element.price = elements->value(5).toDouble();
        element.sum = element.count * element.price;
        element.note = elements->value(6).toString();
        element.measure_id = elements->value(7).toInt();
        element.status = 1;
        // Fetched by index after all pushes, so growth of the vector cannot invalidate it.
        order_table_struct& line = (*lines)[parent->second];
        line.complex = 1;
        line.complex_array.push_back(element);
    }
    elements->finish();
    return QString();
}

// Writes one update per line and one per combo element, each by its pos_id, and stops at the first
// error.
QString TDM_WORK_BASE::write_back_sums(const order_table_type& lines, order_target target) {
    const QString sql =
        "UPDATE " + lines_table(target) + " SET salesum = ?, servicesum = ?, discountsum = ? WHERE id = ?";
    for (const order_table_struct& line : lines) {
        QString error = write(sql, {line.sale_sum, line.service_sum, line.discount_sum, line.pos_id});
        for (size_t i = 0; error.isEmpty() && i < line.complex_array.size(); ++i) {
            const complex_array& element = line.complex_array[i];
            error = write(sql, {element.sale_sum, element.service_sum, element.discount_sum, element.pos_id});
        }
        if (!error.isEmpty()) {
            return error;
        }
    }
    return QString();
}

// The lines are read, re-priced on a copy of the header and written back; the header row itself is
// never written. Any error is logged and shown, and false is returned.
bool TDM_WORK_BASE::reSum_table(const order_header_struct& header, order_target target) {
    order_table_type lines;
    QString error = read_stored_lines(header.id, target, &lines);
    if (error.isEmpty()) {
        // The header's own totals are the screen's, over all lines: this pass only re-prices stored ones.
        order_header_struct pass = header;
        recalculate_order(pass, lines, base_.dbConnect());
        error = write_back_sums(lines, target);
    }
    if (!error.isEmpty()) {
        const QString message = "Ошибка при пересчете табличной части счета..." + error;
        append_error_log("QSqlError", message);
        show_message(message);
        return false;
    }
    return true;
}

// Compares the stored header total with the total of the top-level lines' sale sums, counting NULL
// as 0. Both returns are true, so an error or a mismatch is only shown to the operator.
bool TDM_WORK_BASE::check_sum(int order_id, order_target target) {
    QString error;
    double header_total = 0;
    double lines_total = 0;
    QSqlQuery* header =
        run("SELECT (CASE WHEN totalsum IS NULL THEN 0 ELSE totalsum END) as totalsum  FROM " +
                header_table(target) + " WHERE id=?",
            {order_id}, &error);
    if (header) {
        header_total = header->next() ? header->value(0).toDouble() : 0;
        header->finish();
        // Runs only when the header query succeeded, so `error` holds whichever of the two queries
        // failed.
        QSqlQuery* lines =
            run("SELECT (CASE WHEN sum(salesum) IS NULL THEN 0 ELSE sum(salesum) END) as totalsum "
                "FROM " +
                    lines_table(target) + " WHERE orderid=? and parentid=0",
                {order_id}, &error);
        if (lines) {
            lines_total = lines->next() ? lines->value(0).toDouble() : 0;
            lines->finish();
        }
    }
    if (!error.isEmpty()) {
        QString message = "Ошибка при сравнении суммы шапки и табличной части счета... \n\r";
        if (is_sqlite(state_.base_type)) {
            message += "Возможно, потеряна часть данных из-за использования SQLLite\n\r";
        }
        append_error_log("QSqlError", message + error);
        show_message(message + error);
        return true;
    }
    // Compared in whole cents, so that a difference of exactly one unit is not tipped over by the
    // binary representation of the two sums.
    if (std::llround(std::fabs(lines_total - header_total) * 100) > 100) {
        show_message("Сумма табличной части (" + order_number_text(lines_total) + ") и шапки (" +
                     order_number_text(header_total) + ") счета № " + get_id_out_by_id(order_id, target) +
                     " не совпадает!");
    }
    return true;
}
