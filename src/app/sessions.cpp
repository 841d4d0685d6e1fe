/*
 * Writes and reads the online marks of the workplace and of the employee. The four create/kill
 * functions map onto two helpers that differ only in the value written.
 * check_status_employee_session reads the employee's mark together with its age in minutes and
 * decides from both whether the employee is busy elsewhere.
 */
#include "app/sessions.h"

#include <QSqlQuery>

#include "data/bound_query.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "ui/dialogs.h"

namespace {
void mark_workplace(QSqlDatabase db, const app_state& state, int online) {
    QSqlQuery query(db);
    // MySQL terminals share the server's clock; a SQLite file belongs to this terminal alone.
    if (is_mysql(state.base_type)) {
        exec_bound(
            query,
            "UPDATE t_workplace SET isonline = ?, lastaction = UNIX_TIMESTAMP(now()) WHERE workplaceid = ?",
            {online, state.wpid.load()});
    } else {
        // On SQLite the time comes from clock_now as seconds since the epoch, the same unit
        // UNIX_TIMESTAMP gives on MySQL.
        exec_bound(query, "UPDATE t_workplace SET isonline = ?, lastaction = ? WHERE workplaceid = ?",
                   {online, clock_now().toSecsSinceEpoch(), state.wpid.load()});
    }
}

// On SQLite nothing is written, which matches the status check reporting not busy there.
void mark_employee(QSqlDatabase db, const app_state& state, bool online) {
    if (!is_mysql(state.base_type)) {
        return;
    }
    QSqlQuery query(db);
    // Going online refreshes lastaction; going offline leaves it as it was.
    const bool done =
        online ? exec_bound(
                     query,
                     "UPDATE s_employee SET isonline = 1, lastaction = UNIX_TIMESTAMP(now()) WHERE id = ?",
                     {state.emp_id})
               : exec_bound(query, "UPDATE s_employee SET isonline = 0 WHERE id = ?", {state.emp_id});
    if (!done) {
        show_message(sql_error_text(query.lastError()) + " Создание сессии пользователя");
    }
}
}  // namespace

void create_workplace_session(QSqlDatabase db, const app_state& state) {
    mark_workplace(db, state, 1);
}

void kill_workplace_session(QSqlDatabase db, const app_state& state) {
    mark_workplace(db, state, 0);
}

void create_employee_session(QSqlDatabase db, const app_state& state) {
    mark_employee(db, state, true);
}

void kill_employee_session(QSqlDatabase db, const app_state& state) {
    mark_employee(db, state, false);
}

bool check_status_employee_session(QSqlDatabase db, const app_state& state) {
    if (is_sqlite(state.base_type)) {
        return false;
    }
    if (!is_mysql(state.base_type)) {
        return true;
    }
    QSqlQuery query(db);
    // An unset lastaction gives an age of 1 minute, so such a mark counts as fresh.
    if (!exec_bound(
            query,
            "SELECT isonline, IF(ISNULL(lastaction), 1, TIMESTAMPDIFF(MINUTE, FROM_UNIXTIME(lastaction), "
            "now())) FROM s_employee WHERE id = ?",
            {state.emp_id})) {
        // The marks are advisory: an unreadable mark must not lock the employee out.
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return false;
    }
    // No row for emp_id: not busy.
    if (!query.next()) {
        return false;
    }
    const int isonline = query.value(0).toInt();
    const qint64 minutes = query.value(1).toLongLong();
    // For example isonline 1 with an age of 3 minutes is stale and so free; with an age of 1
    // minute it is still fresh.
    if (isonline == 0 || minutes >= 2) {
        return false;
    }
    // A fresh mark with isonline 1 is taken as this terminal's own when its previous run ended
    // unclean, and is then ignored.
    return !(isonline == 1 && state.previous_run_unclean);
}
