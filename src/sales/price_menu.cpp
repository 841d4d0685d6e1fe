/*
 * Reads base prices for a list of positions with one of two queries, chosen by whether a menu is
 * set. Menu rows find their time price through their itemid, and bare items through their own id.
 * The subquery takes the earliest matching time-price row.
 */
#include "sales/price_menu.h"

namespace {
const char* const kMenuRows =
    "SELECT m.id, m.price, (SELECT t.price FROM t_time_price_items t WHERE t.timepriceid = ? "
    "AND t.itemid = m.itemid ORDER BY t.id LIMIT 1) FROM t_menu_items m WHERE m.id IN (%IDS%)";
const char* const kItemRows =
    "SELECT m.id, m.price, (SELECT t.price FROM t_time_price_items t WHERE t.timepriceid = ? "
    "AND t.itemid = m.id ORDER BY t.id LIMIT 1) FROM s_items m WHERE m.id IN (%IDS%)";
}  // namespace

bool menu_or_time_prices(const price_source& source, int rule_id, const QList<int>& pos_ids,
                         std::map<int, double>* prices, QString* error) {
    return select_by_ids(
        source.db, source.menu_id != 0 ? kMenuRows : kItemRows, {rule_id}, pos_ids,
        [&](const QSqlQuery& row) {
            // A null third column means the rule has no price. With 120 there and 100 on the row,
            // the entry gets 120; with null, it gets 100.
            const QVariant time_price = row.value(2);
            (*prices)[row.value(0).toInt()] =
                !time_price.isNull() ? time_price.toDouble() : row.value(1).toDouble();
        },
        error);
}
