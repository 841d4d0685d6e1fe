#pragma once

#include "sales/price_source.h"

// The time-of-day price rule in force at the outlet now: the first s_time_price row (lowest id) linked to
// the outlet through t_time_price_ap whose dates hold now, whose daily times hold the current time and
// whose flag for today is set (one = Monday ... seven = Sunday); local time throughout. 0 when none is
// in force; a failing read is written to the diagnostic list and counts as none.
int active_time_price_rule(const price_source& source);
