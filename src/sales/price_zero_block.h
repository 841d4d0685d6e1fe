#pragma once

struct ap_config_struct;

// Whether a menu item may be added at `price`: an outlet that blocks zero sales refuses a non-combo item
// whose price is 0, telling the operator why.
bool zero_price_allowed(const ap_config_struct& config, double price, bool combo);
