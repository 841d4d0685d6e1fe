#pragma once

#include <vector>

#include "sales/order_records.h"
#include "sales/price_source.h"

// A price to be set: the menu row and item it belongs to and where it is kept.
struct priced_entry {
    int pos_id = 0;
    int item_id = 0;
    double* price = nullptr;
};

// Prices menu cells for the order's price type `type_id`: each cell whose item has a price of that type
// in force now takes the most recent one; the others keep theirs. When the type has a price for none of
// the cells, every cell takes its menu or time price again (time rule `rule_id`, 0 = none). False when a
// read failed (written to the diagnostic list); prices not yet read stay as they were.
bool reprice_entries(const std::vector<priced_entry>& entries, const price_source& source, int rule_id,
                     int type_id);

// The same for any cell record with pos_id, item_id and price (the menu's cells).
template <class Cell>
bool reprice_cells(std::vector<Cell>& cells, const price_source& source, int rule_id, int type_id) {
    std::vector<priced_entry> entries;
    entries.reserve(cells.size());
    for (Cell& cell : cells) {
        entries.push_back({cell.pos_id, cell.item_id, &cell.price});
    }
    return reprice_entries(entries, source, rule_id, type_id);
}

// The order's price type changed: every line that is neither a combo nor saved takes its menu or time
// price (by its menu row), then the type's most recent price where it has one; its sum follows the new
// price. False when a read failed (written to the diagnostic list).
bool reprice_order_lines(order_table_type& lines, const price_source& source, int type_id);
