#include "sales/money.h"

#include <cmath>

// rintl rounds in the current rounding mode, which the terminal never changes from to-nearest-even.

double round_to_cents(double x) {
    const long double cents = std::rint(static_cast<long double>(x) * 100.0L);
    return static_cast<double>(cents) / 100.0;
}

double round_money(double x) {
    const long double cents = std::rint(static_cast<long double>(x) * 100.0L + 0.5L);
    return static_cast<double>(cents) / 100.0;
}

double round_discount_whole(double x) {
    const long double tenths = std::rint(static_cast<long double>(x) * 10.0L);
    return static_cast<double>(std::trunc(tenths / 10.0L));
}
