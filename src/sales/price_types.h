#pragma once

#include <QList>
#include <QString>
#include <map>

#include "sales/price_source.h"

// The prices of price type `type_id` in force now for `item_ids`: of each item's r_prices_types rows
// with dt <= now, the most recent. Items without such a row are left out. False with *error set when
// the read fails.
bool latest_type_prices(const price_source& source, int type_id, const QList<int>& item_ids,
                        std::map<int, double>* prices, QString* error);

// The price of one item for a price type (barcode path): the most recent of its rows with dt <= now,
// the same price its menu cell shows (an older row was replaced when the later one took effect);
// `default_price` without one, or when the read fails (written to the diagnostic list).
double item_type_price(const price_source& source, int type_id, int item_id, double default_price);
