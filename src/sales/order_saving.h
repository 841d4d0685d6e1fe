#pragma once

#include "sales/order_records.h"

class TDM_WORK_BASE;

// The order a sales screen holds from opening to closing, with what it keeps beside it.
struct sales_order {
    order_header_struct order_header;
    order_table_type order_table;
    order_table_type before_refuse;  // the lines as they were before a refusal
    // Header resp. lines changed since the order was opened; a save clears neither (the screen is
    // closed or reset after saving).
    bool was_modyfied_h = false;
    bool was_modyfied_t = false;
};

// Marks every new line as saved.
void set_old_flag(order_table_type& lines);

// Saves the screen's order as a real order of the shift (print_flag 0), or saves it and prints the guest
// bill, which locks it (print_flag 1). True when the order is saved (also when nothing needed saving);
// printing failures afterwards do not undo the save. On failure the screen's order is left as it was.
bool save_order_of_btn(TDM_WORK_BASE& work, sales_order& order, int print_flag);
