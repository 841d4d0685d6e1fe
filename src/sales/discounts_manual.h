#pragma once

#include "sales/pricing.h"

// What the percent buttons of the sales screen work on.
struct percent_edit {
    order_header_struct& header;
    order_table_type& lines;
    PositionDiscounts& positions;
    const total_display* display = nullptr;
};

// The order's discount and service buttons: the outlet password, then the new order-wide percent on the
// keypad (above 100 counts as 0). The old percent is kept in old_discount / old_service so that lines which
// followed it follow the new one while lines set by hand keep theirs; the order is recalculated, a stored
// order's change is logged, and the suspicious action recorded. True when the percent was set: the header is
// then modified.
bool change_order_discount(percent_edit& edit);
bool change_order_service(percent_edit& edit);

// The "Скидка" and "Сервис" buttons of the editing row `row`: the operator's right, then the row's own
// percent on the keypad, which from then on overrides the order's (old_discount / old_service become -2).
// Saved lines keep their percents. True when the percent was set: the lines are then modified.
bool change_line_discount(percent_edit& edit, int row);
bool change_line_service(percent_edit& edit, int row);
