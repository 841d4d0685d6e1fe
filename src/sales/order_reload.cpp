/*
 * Collects the ids of orders with a visible number that closed within one day, then clears idlink
 * on each of them. The operator is told of a failure, of no match, or of success.
 */
#include "sales/order_reload.h"

#include <QList>

#include "data/dialect.h"
#include "data/error_log.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

bool reload_closed_order(TDM_WORK_BASE& work, const QDate& closed_on, const QString& number) {
    const QString base_type = work.state().base_type;
    // The bounds form a half-open range from midnight to the next midnight, so the whole day is
    // covered once.
    const QString day_start = dialect_date(base_type, QDateTime(closed_on, QTime(0, 0)));
    const QString next_day = dialect_date(base_type, QDateTime(closed_on.addDays(1), QTime(0, 0)));
    QString error;
    // Found by id first: an update reports only the rows it changed, and an order already waiting for
    // its re-send is still found.
    QList<int> ids;
    // If this select fails, ids stays empty and the error path below reports it.
    if (QSqlQuery* found = work.run("SELECT id FROM d_order WHERE idout = ? AND dtclose >= ? AND dtclose < ?",
                                    {number, day_start, next_day}, &error)) {
        while (found->next()) {
            ids.append(found->value(0).toInt());
        }
        found->finish();
    }
    // No transaction is opened here: the first failing update stops the loop, and the rows already
    // cleared stay cleared.
    for (int id : ids) {
        error = work.write("UPDATE d_order SET idlink = NULL WHERE id = ?", {id});
        if (!error.isEmpty()) {
            break;
        }
    }
    if (!error.isEmpty()) {
        append_error_log("QSqlError", "Ошибка при перезагрузке счета " + error);
        show_message(error);
        return false;
    }
    // Reached only without any error.
    if (ids.isEmpty()) {
        show_message("Счет не найден!");
        return false;
    }
    show_message("Счет был успешно перезагружен!");
    return true;
}
