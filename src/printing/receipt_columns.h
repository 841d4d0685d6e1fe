#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "printing/fiscal_receipt.h"

// The money display rule applied to quantities, prices and sums printed on a receipt (the bills'
// rule, TDM_PRINT::format_money_text); identity when the caller has none.
using money_text_fn = std::function<QString(const QString&)>;

// Text printed on a registrar's narrow roll, a fixed number of characters a line.

// `text` in pieces of at most `width` characters; a line break in the text starts a new piece and an
// empty text gives one empty line.
QStringList wrap_to_width(const QString& text, int width);

// `left`, blanks and `right` so that `right` ends at column `width`. When both do not fit, they are
// kept whole with one blank between: an amount is never cut.
QString spread_to_width(const QString& left, const QString& right, int width);

// The receipt's goods: per line the running number from 1, ") " and the name, wrapped; then
// quantity " x " price with the line sum right-aligned. Then "Обслуживание, N%" and "Скидка, N%", each
// followed by "1 x " sum with the sum right-aligned, only when its percent is above 0.
QStringList receipt_item_lines(const fiscal_receipt& receipt, int width, const money_text_fn& money_text);

// A whole number of currency units for a registrar: the absolute value rounded half to even.
qint64 whole_units(double amount);
