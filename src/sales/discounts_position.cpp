/*
 * Looks up an item's per-item percents for a discount kind in t_discount_items. A
 * StoredPositionDiscounts prepares its query on the first find and keeps it, so repeated calls
 * during one recalculation reuse it. A failing prepare or exec drops the query, and the next call
 * prepares it again. find_position_discount builds a fresh object for a single lookup.
 */
#include "sales/discounts_position.h"

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "sales/order_records.h"

namespace {
const char* const kFindSql =
    "SELECT servicepercent, discountpercent FROM t_discount_items "
    "WHERE discountid = ? AND (itemid = ? OR itemid = (SELECT parentid FROM s_items WHERE id = ?)) "
    "ORDER BY id LIMIT 1";
}  // namespace

StoredPositionDiscounts::StoredPositionDiscounts(QSqlDatabase db) : db_(std::move(db)) {}

StoredPositionDiscounts::~StoredPositionDiscounts() = default;

position_discount StoredPositionDiscounts::find(int item_id, int discount_id) {
    if (!query_) {
        query_ = std::make_unique<QSqlQuery>(db_);
        query_->setForwardOnly(true);
        if (!query_->prepare(kFindSql)) {
            diag_log("Ошибка при выборе скидки по позиции... " + sql_error_text(query_->lastError()));
            query_.reset();
            return {};
        }
    }
    // The item id is bound twice: once to match the item's own row and once for the subquery that
    // gives its parent group.
    query_->bindValue(0, discount_id);
    query_->bindValue(1, item_id);
    query_->bindValue(2, item_id);
    position_discount result;
    if (!query_->exec()) {
        diag_log("Ошибка при выборе скидки по позиции... " + sql_error_text(query_->lastError()));
        query_.reset();
        return result;
    }
    if (query_->next()) {
        result.found = true;
        result.service_percent = query_->value(0).toInt();
        result.discount_percent = query_->value(1).toInt();
    }
    // finish releases the current result, so the same prepared query can run again on the next
    // call.
    query_->finish();
    return result;
}

position_discount find_position_discount(QSqlDatabase db, int item_id, const order_header_struct& header) {
    return StoredPositionDiscounts(std::move(db)).find(item_id, header.discount_id);
}
