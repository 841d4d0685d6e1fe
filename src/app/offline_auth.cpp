/*
 * Checks a login and password against local workplace rows, without the cloud, and picks the
 * operator's message from what it finds.
 */
#include "app/offline_auth.h"

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "data/workplace.h"

namespace {
const char* const kFirstRunMessage = "Для первого запуска программы необходимо подключение к интернету!";
const char* const kWrongMessage = "Неверный логин или пароль!";
}  // namespace

QString offline_auth(QSqlDatabase db, app_state& state, const QString& login, const QString& password,
                     const outlet_names_sink& show_names) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT workplaceid, login, password FROM t_workplace WHERE login = ?", {login})) {
        diag_log("Ошибка при выборе данных для локальной авторизации..." + sql_error_text(query.lastError()));
        // A failing read is reported as if the workplace had never signed in online.
        return kFirstRunMessage;
    }
    // Set by any exact-case login match, so a wrong password gets the wrong-credentials message
    // and a login with no match gets the first-run one.
    bool found = false;
    while (query.next()) {
        // A server collation may ignore case; the login must match exactly.
        if (query.value(1).toString() != login) {
            continue;
        }
        found = true;
        // The first matching row whose password verifies wins, and its workplace id is taken.
        if (verify_offline_pass(query.value(2).toString(), password)) {
            state.wpid = query.value(0).toInt();
            if (show_names) {
                show_names(read_setting("AP_NAME"), read_setting("WP_NAME"));
            }
            // The terminal works on without the cloud; support sees why.
            diag_log("Ошибка при проверке соединения с аккаунтом... ");
            return "ok";
        }
    }
    return found ? kWrongMessage : kFirstRunMessage;
}
