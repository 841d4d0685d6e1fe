/*
 * Records suspicious order changes in z_strange_actions. add_strange_action first asks whether the
 * order already has an unlock row. If it does, it inserts a row with the kind's caption, the order
 * and item, the current shift from get_change_id, and the employee from the application state.
 * Failed look-ups and failed inserts are shown through show_message.
 */
#include "data/strange_actions.h"

#include <QSqlError>
#include <QSqlQuery>

#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"

QString strange_action_name(int kind) {
    static const char* const names[] = {"Разблокировка",   "Отказ",         "Скидка",
                                        "Обслуживание",    "Смена клиента", "Добавлена позиция",
                                        "Удалена позиция", "Печать счета",  "Оплата счета",
                                        "Возврат счета",   "Смена БД"};
    // Kind 1 maps to names[0] and kind 11 to names[10]. The 11 captions match the enum range
    // checked here, so the index is always in bounds.
    return kind >= strange_unlock && kind <= strange_database_change ? QString::fromUtf8(names[kind - 1])
                                                                     : QString();
}

namespace {
// Prefers the driver's own message and falls back to Qt's combined text.
QString error_text(const QSqlError& error) {
    const QString db_text = error.databaseText();
    return db_text.isEmpty() ? error.text() : db_text;
}

// Only orders that were unlocked before are watched. False with *error set when the look-up fails.
bool was_unlocked(QSqlDatabase db, qint64 order_id, QString* error) {
    QSqlQuery query(db);
    // SQLite reports a missing table at prepare; exec would only say the parameters do not match.
    if (!query.prepare(
            "SELECT id FROM z_strange_actions WHERE orderid = :orderid AND action = :unlock LIMIT 1")) {
        *error = error_text(query.lastError());
        return false;
    }
    query.bindValue(":orderid", order_id);
    query.bindValue(":unlock", static_cast<int>(strange_unlock));
    if (!query.exec()) {
        *error = error_text(query.lastError());
        return false;
    }
    // True when at least one unlock row exists for the order.
    return query.next();
}
}  // namespace

bool add_strange_action(int kind, qint64 order_id, qint64 item_id, double order_value) {
    TDM_BASE* base = TDM_BASE::current();
    if (!base) {
        diag_log("Ошибка при записи подозрительного действия: нет модуля базы");
        return false;
    }
    QSqlDatabase db = base->dbConnect();
    // The unlock check runs for kinds 2 to 10 and any value above 11. Kinds 1 and 11, and values
    // below 1, go straight to the insert.
    if (kind > strange_unlock && kind != strange_database_change) {
        QString error;
        const bool unlocked = was_unlocked(db, order_id, &error);
        if (!error.isEmpty()) {
            show_message(error);
            return false;
        }
        if (!unlocked) {
            // An order that was never unlocked gets no row, and this still counts as success.
            return true;
        }
    }
    // get_change_id returns 0 when it fails or finds no shift, and the row is then written with
    // change_id 0.
    const int change_id = base->get_change_id();
    QSqlQuery query(db);
    // NOW() also works on SQLite because register_sqlite_functions adds it to every SQLite
    // connection opened by TDM_BASE.
    static const QString insert =
        "INSERT INTO z_strange_actions (descr, orderid, itemid, dt, order_value, action, change_id, empid) "
        "VALUES (:descr, :orderid, :itemid, NOW(), :order_value, :action, :change_id, :empid)";
    if (!query.prepare(insert)) {
        show_message(error_text(query.lastError()));
        return false;
    }
    query.bindValue(":descr", strange_action_name(kind));
    query.bindValue(":orderid", order_id);
    query.bindValue(":itemid", item_id);
    // Bound as a number, so the decimal separator of the locale never reaches the statement.
    query.bindValue(":order_value", order_value);
    query.bindValue(":action", kind);
    query.bindValue(":change_id", change_id);
    query.bindValue(":empid", base->state().emp_id);
    if (!query.exec()) {
        show_message(error_text(query.lastError()));
        return false;
    }
    return true;
}
