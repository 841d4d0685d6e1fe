#pragma once

#include <QList>
#include <map>

#include "sales/price_source.h"

// The price of menu rows (t_menu_items ids, or s_items ids without a menu) before any price type: the
// time rule's price for the row's item when the rule `rule_id` (0 = none) has one, else the row's own
// price; a row without a price costs 0. Rows that do not exist are left out. False with *error set
// when the read fails.
bool menu_or_time_prices(const price_source& source, int rule_id, const QList<int>& pos_ids,
                         std::map<int, double>* prices, QString* error);
