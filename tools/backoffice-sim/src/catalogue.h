#pragma once

#include <QString>

// A large catalogue for load tests and benchmarks, generated into an account database beside the demo
// account: `items` goods of the shop in groups of 1000, each with its main barcode, a second barcode
// in s_shtrih, a retail price (r_prices_types, price type 1 from 2024-01-01) and a stock balance in the
// shop's warehouse (temp_remains). All rows are one change with one new stamp, so a terminal that
// synchronised before gets them on its next run. A catalogue generated earlier is replaced.
namespace catalogue {

// Ids of generated rows: groups from first_group_id + 1, goods from first_item_id + 1 (the same id
// in every table of a good).
constexpr qint64 first_group_id = 100000;
constexpr qint64 first_item_id = 1000000;
constexpr int items_per_group = 1000;

// The database must hold the account already (AccountStore::prepare). False with *error.
bool generate(const QString& account_file, int items, QString* error);

// The EAN-13 of generated good `number` (from 0), check digit included.
QString barcode(qint64 number);

}  // namespace catalogue
