/*
 * Refuses adding a non-combo menu item at price 0 only when the outlet's block_zero_sale is
 * exactly 1.
 */
#include "sales/price_zero_block.h"

#include "data/outlet_config.h"
#include "ui/dialogs.h"

bool zero_price_allowed(const ap_config_struct& config, double price, bool combo) {
    if (config.block_zero_sale != 1 || combo || price != 0) {
        return true;
    }
    show_message("Нельзя совершить продажу по цене НОЛЬ (0)!");
    return false;
}
