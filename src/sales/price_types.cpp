/*
 * Reads price-type prices from r_prices_types. The bulk path goes through select_by_ids, and each
 * later row overwrites its item's map entry; the single-item path takes the newest row directly.
 */
#include "sales/price_types.h"

#include "data/bound_query.h"
#include "data/diag_log.h"

namespace {
const char* const kReadError = "Ошибка при выборе цены по типу цен... ";
}  // namespace

// The map is not cleared, so entries already in *prices for items without a row keep their values.
bool latest_type_prices(const price_source& source, int type_id, const QList<int>& item_ids,
                        std::map<int, double>* prices, QString* error) {
    // Ascending dates: a later row of the item replaces an earlier one.
    return select_by_ids(
        source.db,
        "SELECT itemid, price FROM r_prices_types WHERE pricetypeid = ? AND dt <= ? AND itemid IN (%IDS%) "
        "ORDER BY dt, id",
        {type_id, bound_now(source.base_type)}, item_ids,
        [&](const QSqlQuery& row) { (*prices)[row.value(0).toInt()] = row.value(1).toDouble(); }, error);
}

double item_type_price(const price_source& source, int type_id, int item_id, double default_price) {
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    // Ties on dt are broken by the higher id, which matches the bulk read, where the later row
    // wins.
    if (!exec_bound(query,
                    "SELECT price FROM r_prices_types WHERE pricetypeid = ? AND itemid = ? AND dt <= ? "
                    "ORDER BY dt DESC, id DESC LIMIT 1",
                    {type_id, item_id, bound_now(source.base_type)})) {
        diag_log(kReadError + sql_error_text(query.lastError()));
        return default_price;
    }
    return query.next() ? query.value(0).toDouble() : default_price;
}
