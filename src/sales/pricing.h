#pragma once

#include <QSqlDatabase>
#include <functional>

#include "sales/discounts_position.h"
#include "sales/order_records.h"

// Where a recalculation shows the order total, and in which role.
struct total_display {
    int interface = 0;
    std::function<void(double total)> show_total;
};

// Whether a role shows the total after a recalculation: 3, 4, 6 and 11 always, 5 for an empty order.
bool total_is_shown(int interface, bool empty_order);

// The fixed-sum spread of one pass, taken from the sums as they stand before the pass.
struct sum_discount_spread {
    double gross = 0;      // sum of the sums
    double ratio = 0;      // sum_value / gross, truncated to four decimals; 0 for a zero gross
    double remainder = 0;  // what is left for the last entry after the others' whole shares
};

// Recomputes every line's sum, service, discount and sale sum from the current percents, the header's
// service_sum, discount_sum and total_sum, and the amounts of every combo's elements (which do not enter
// the totals). `positions` gives the per-item percents when the order's kind uses them. With `display`
// the total is shown as total_is_shown() says.
void recalculate_order(order_header_struct& header, order_table_type& lines, PositionDiscounts& positions,
                       const total_display* display = nullptr);
// The same with the per-item percents read from `db`.
void recalculate_order(order_header_struct& header, order_table_type& lines, QSqlDatabase db,
                       const total_display* display = nullptr);

// The steps of the above, for callers that recalculate one line or one combo.
void recalculate_line(order_table_struct& line, const order_header_struct& header, int index,
                      const sum_discount_spread& spread, int line_count, PositionDiscounts& positions);
void recalculate_combo(order_table_struct& line, const order_header_struct& header,
                       PositionDiscounts& positions);
void recalculate_combo_element(complex_array& element, const order_table_struct& line,
                               const order_header_struct& header, int index,
                               const sum_discount_spread& spread, int element_count,
                               PositionDiscounts& positions);
