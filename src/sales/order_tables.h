#pragma once

#include <QString>

// Which pair of tables an order lives in: the shift's real orders, or the deferred orders parked as
// tabs of the sales screen.
enum class order_target { orders, deferred };

inline QString header_table(order_target target) {
    return target == order_target::orders ? QStringLiteral("d_order") : QStringLiteral("d_order_temp");
}
inline QString lines_table(order_target target) {
    return target == order_target::orders ? QStringLiteral("t_order") : QStringLiteral("t_order_temp");
}
