/*
 * Lays out receipt text for a registrar roll of fixed width. Long text is cut into width-sized
 * pieces, and a left part and an amount are spread to the full width. The goods, service and
 * discount become lines in that shape; whole_units converts amounts to whole currency units for a
 * registrar.
 */
#include "printing/receipt_columns.h"

#include <QRegularExpression>
#include <cmath>

#include "sales/money_display.h"

namespace {
QString money(const money_text_fn& money_text, double amount) {
    const QString text = plain_amount_text(amount);
    return money_text ? money_text(text) : text;
}

void add_charge(QStringList& lines, const QString& caption, double percent, double sum, int width,
                const money_text_fn& money_text) {
    // Nothing is printed for a percent of 0 or below.
    if (percent <= 0) {
        return;
    }
    lines += wrap_to_width(caption + plain_amount_text(percent) + "%", width);
    const QString amount = money(money_text, sum);
    // The charge is printed as one unit at its sum: "1 x 150" is padded so that "150" ends at
    // `width`.
    lines += spread_to_width("1 x " + amount, amount, width);
}
}  // namespace

QStringList wrap_to_width(const QString& text, int width) {
    QStringList pieces;
    static const QRegularExpression line_break("\r\n|\r|\n");
    for (const QString& line : text.split(line_break)) {
        // A width of 0 or less keeps each line whole; an empty line stays one empty piece.
        if (line.isEmpty() || width <= 0) {
            pieces += line;
            continue;
        }
        // Pieces are cut at fixed character counts, not at words: a 30-character name at width 24
        // gives 24 characters, then 6.
        for (qsizetype from = 0; from < line.size(); from += width) {
            pieces += line.mid(from, width);
        }
    }
    return pieces;
}

QString spread_to_width(const QString& left, const QString& right, int width) {
    const qsizetype blanks = width - left.size() - right.size();
    // Width 24 with "2 x 150" (7) and "300" (3) gives 14 blanks. When there is no room, one blank
    // is kept, and the line is then longer than `width`.
    return left + QString(qMax<qsizetype>(blanks, 1), ' ') + right;
}

QStringList receipt_item_lines(const fiscal_receipt& receipt, int width, const money_text_fn& money_text) {
    QStringList lines;
    int number = 0;
    for (const fiscal_receipt_line& line : receipt.lines) {
        lines += wrap_to_width(QString::number(++number) + ") " + line.name, width);
        lines += spread_to_width(money(money_text, line.count) + " x " + money(money_text, line.price),
                                 money(money_text, line.sum), width);
    }
    add_charge(lines, "Обслуживание, ", receipt.service_percent, receipt.service_sum, width, money_text);
    add_charge(lines, "Скидка, ", receipt.discount_percent, receipt.discount_sum, width, money_text);
    return lines;
}

qint64 whole_units(double amount) {
    // nearbyint follows the default rounding mode, to nearest with ties to even.
    return qint64(std::nearbyint(std::fabs(amount)));
}
