#pragma once

#include "sales/menu_order_port.h"
#include "sales/menu_records.h"

// Touching an item cell of the menu: the certificate rules, the combo picker, the unit variants, the
// quantity and the stock check, then the line. False when nothing was added. The cell is marked when
// the item turns out to have unit variants.
bool add_menu_item(menu_struct& cell, const menu_context& context, menu_order_port& port);
