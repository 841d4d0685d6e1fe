/*
 * Reprices entries in place through the price pointers they carry. reprice_entries takes the price
 * type's prices and falls back to menu or time prices only when the type has none for any entry.
 * reprice_order_lines goes the other way: it sets menu or time prices first, lays the type's
 * prices over them, then recomputes each repriced line's sum. Entries missing from a read keep
 * their price.
 */
#include "sales/price_repricing.h"

#include <map>

#include "data/diag_log.h"
#include "sales/money.h"
#include "sales/price_menu.h"
#include "sales/price_time_rule.h"
#include "sales/price_types.h"

namespace {
const char* const kRepriceError = "Ошибка при установке цен по типу цен... ";

// Item id 0 is left out of the query, so such entries keep their price under a price type.
QList<int> item_ids_of(const std::vector<priced_entry>& entries) {
    QList<int> ids;
    for (const priced_entry& entry : entries) {
        if (entry.item_id != 0) {
            ids << entry.item_id;
        }
    }
    return ids;
}

QList<int> pos_ids_of(const std::vector<priced_entry>& entries) {
    QList<int> ids;
    for (const priced_entry& entry : entries) {
        ids << entry.pos_id;
    }
    return ids;
}

bool set_menu_or_time_prices(const std::vector<priced_entry>& entries, const price_source& source,
                             int rule_id) {
    std::map<int, double> prices;
    QString error;
    if (!menu_or_time_prices(source, rule_id, pos_ids_of(entries), &prices, &error)) {
        diag_log(kRepriceError + error);
        return false;
    }
    for (const priced_entry& entry : entries) {
        const auto found = prices.find(entry.pos_id);
        if (found != prices.end()) {
            *entry.price = found->second;
        }
    }
    return true;
}

// Sets the type's prices where it has them; *none tells whether it had any.
bool set_type_prices(const std::vector<priced_entry>& entries, const price_source& source, int type_id,
                     bool* none) {
    std::map<int, double> prices;
    QString error;
    if (!latest_type_prices(source, type_id, item_ids_of(entries), &prices, &error)) {
        diag_log(kRepriceError + error);
        return false;
    }
    *none = prices.empty();
    for (const priced_entry& entry : entries) {
        const auto found = prices.find(entry.item_id);
        if (found != prices.end()) {
            *entry.price = found->second;
        }
    }
    return true;
}
}  // namespace

bool reprice_entries(const std::vector<priced_entry>& entries, const price_source& source, int rule_id,
                     int type_id) {
    if (entries.empty()) {
        return true;
    }
    bool none = false;
    if (!set_type_prices(entries, source, type_id, &none)) {
        return false;
    }
    // Example: if a type priced one of three items, the other two keep their old prices and no
    // fallback runs.
    return !none || set_menu_or_time_prices(entries, source, rule_id);
}

bool reprice_order_lines(order_table_type& lines, const price_source& source, int type_id) {
    std::vector<priced_entry> entries;
    for (order_table_struct& line : lines) {
        // Combo lines and lines of status 1 are left out, and their sums below are not recomputed.
        if (line.complex != 1 && line.status != 1) {
            entries.push_back({line.pos_id, line.item_id, &line.price});
        }
    }
    if (entries.empty()) {
        return true;
    }
    bool none = false;
    // The order matters, because type prices overwrite the menu or time price where they exist. A
    // failed menu read skips the type read, yet the sums are still recomputed. For example, count
    // 3 at 12.5 gives 37.5 after rounding to cents.
    const bool read = set_menu_or_time_prices(entries, source, active_time_price_rule(source)) &&
                      set_type_prices(entries, source, type_id, &none);
    for (order_table_struct& line : lines) {
        if (line.complex != 1 && line.status != 1) {
            line.sum = round_to_cents(line.count * line.price);
        }
    }
    return read;
}
