#include "sales/money_display.h"

#include <cmath>

#include "data/diag_log.h"
#include "data/dialect.h"

namespace {
constexpr int kFixedDigits = 8;

QString fixed_text(double amount) {
    const bool whole = amount == std::trunc(amount);
    // Rounded to the significant digits first, as the fixed-point form keeps no more than that.
    const double kept = QString::number(amount, 'g', kFixedDigits).toDouble();
    if (std::fabs(kept) >= std::pow(10.0, kFixedDigits)) {
        // More whole digits than the form holds: the exponent form with the same digits.
        return QString::number(amount, 'E', kFixedDigits - 1);
    }
    return QString::number(kept, 'f', whole ? 0 : 2);
}
}  // namespace

QString plain_amount_text(double amount) {
    // + 0.0 turns a negative zero into zero.
    return QString::number(amount + 0.0, 'g', 15);
}

QString format_sale_amount(double amount, int round_sale, int format_sale, const QString& base_type) {
    if (!std::isfinite(amount)) {
        diag_log("Произошла ошибка при форматировании чисел! " + plain_amount_text(amount));
        return plain_amount_text(amount);
    }
    if (round_sale == 1) {
        return QString::number(std::nearbyint(amount) + 0.0, 'f', 0);
    }
    if (format_sale == 1 && is_mysql(base_type)) {
        return fixed_text(amount);
    }
    return plain_amount_text(amount);
}
