/*
 * Two scans over an order's lines that the menu runs before it adds a line.
 */
#include "sales/menu_order_port.h"

double get_remain_count_in_order_table(const order_table_type& lines, int item_id) {
    double quantity = 0;
    for (const order_table_struct& line : lines) {
        if (line.item_id == item_id) {
            // Sums every line of the item, so lines of 2 and -1 give 1; an order without the item
            // gives 0.
            quantity += line.count;
        }
    }
    return quantity;
}

bool order_has_certificate(const order_table_type& lines) {
    for (const order_table_struct& line : lines) {
        if (line.certificate_id != 0) {
            return true;
        }
    }
    return false;
}
