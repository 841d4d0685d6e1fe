/*
 * Builds the benchmark's synthetic order lines and gives their column names and values in the same
 * order, so an insert path can bind values by position against the column list. The generator
 * starts from a fixed seed, so every call with the same count gives the same lines.
 */
#include "order_lines.h"

#include <QRandomGenerator>

const QStringList& order_line_columns() {
    static const QStringList columns{"dt",    "orderid", "parentid", "itemid",      "note",    "printerid",
                                     "price", "sum",     "quantity", "discountsum", "salesum", "printed"};
    return columns;
}

QVariantList order_line_values(const order_line& line) {
    return {line.dt,    line.orderid, line.parentid, line.itemid,      line.note,    line.printerid,
            line.price, line.sum,     line.quantity, line.discountsum, line.salesum, line.printed};
}

std::vector<order_line> make_order_lines(int count) {
    static const QStringList notes{"без лука", "с собой", "острое", "подать позже"};
    QRandomGenerator random(20240305);
    std::vector<order_line> lines;
    lines.reserve(count);
    qint64 orderid = 1;
    for (int i = 0; i < count; ++i) {
        // About one line in four starts a new order, so orders average roughly four lines each.
        if (random.bounded(4) == 0) {
            ++orderid;
        }
        order_line line;
        // The time comes from the index: ten lines share each second, and hours wrap after twelve.
        // For example, i = 36610 gives hour 9 + 1 = 10, minute 61 % 60 = 1 and second 3661 % 60 =
        // 1, which is "10:01:01".
        line.dt = QString("2024-03-05 %1:%2:%3")
                      .arg(9 + i / 36000 % 12, 2, 10, QChar('0'))
                      .arg(i / 600 % 60, 2, 10, QChar('0'))
                      .arg(i / 10 % 60, 2, 10, QChar('0'));
        line.dt_utf8 = line.dt.toUtf8();
        line.orderid = orderid;
        // Roughly one line in ten gets its own index as parentid; the rest get 0.
        line.parentid = random.bounded(10) == 0 ? i : 0;
        line.itemid = 1 + random.bounded(5000);
        // Only about one line in five gets a note; the others leave both note forms null, and the
        // value list then carries a null text value.
        if (random.bounded(5) == 0) {
            line.note = notes.at(random.bounded(notes.size()));
            line.note_utf8 = line.note.toUtf8();
        }
        line.printerid = random.bounded(3);
        // Prices run from 50 to 549.75 in steps of a quarter.
        line.price = 50 + random.bounded(2000) / 4.0;
        line.quantity = 1 + random.bounded(3);
        line.sum = line.price * line.quantity;
        // About one line in eight gets a ten percent discount.
        line.discountsum = random.bounded(8) == 0 ? line.sum * 0.1 : 0;
        line.salesum = line.sum - line.discountsum;
        line.printed = random.bounded(2);
        lines.push_back(std::move(line));
    }
    return lines;
}
