/*
 * Reads the outlet's deposit payment type id and compares a payment type against it, with -1
 * standing for "none" in every failure case.
 */
#include "payment/cumulative_pay_type.h"

#include <QVariant>

#include "data/bound_query.h"
#include "data/diag_log.h"

int get_cumulative_pay_type(QSqlDatabase db, int idap) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT cumulativeTypePay FROM s_automated_point WHERE id = ?", {idap})) {
        diag_log("Ошибка при получении депозитного вида оплаты " + sql_error_text(query.lastError()));
        return -1;
    }
    // A missing outlet row and a NULL column both give -1.
    if (!query.next() || query.value(0).isNull()) {
        return -1;
    }
    bool ok = false;
    const int type = query.value(0).toInt(&ok);
    return ok ? type : -1;
}

bool is_cumulative_pay_type(QSqlDatabase db, int idap, int type_id) {
    const int deposit_type = get_cumulative_pay_type(db, idap);
    // Nothing matches when the type can't be read, not even a type_id of -1.
    return deposit_type != -1 && type_id == deposit_type;
}
