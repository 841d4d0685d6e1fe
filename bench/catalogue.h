#pragma once

#include <QString>

class BenchDatabase;

// A large shop catalogue for the menu benchmarks: items with Cyrillic names in a two-level group tree,
// each with a main barcode, every fifth with a second barcode in s_shtrih, a price, a stock balance in
// warehouse 1, and menu 1 holding the whole tree. Some items are on the stop list, some are
// certificates, and a time-price rule in force prices every hundredth item.
namespace bench_catalogue {

inline constexpr int kItems = 300000;
inline constexpr int kTopGroups = 30;
inline constexpr int kItemsPerGroup = 200;
inline constexpr int kMenuId = 1;
inline constexpr int kWarehouseId = 1;
inline constexpr int kOutletId = 1;

// Creates the menu's tables in the database and fills them with `items` items.
bool fill(BenchDatabase& database, int items, QString* error);

// Item `number` (from 0): its id (also its menu row's id), name and barcodes.
int item_id(int number);
QString item_name(int number);
QString main_barcode(int number);
QString extra_barcode(int number);  // only for numbers divisible by 5
// The menu row of the group holding item `number`.
int leaf_group(int number);

}  // namespace bench_catalogue
