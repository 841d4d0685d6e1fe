/*
 * Decides whether a client may pay an order from the deposit, and with what balance.
 * deposit_allowed reads the discount's flags for the work mode. check_deposit then asks the
 * DepositSource about the internet and the balance, parses the reply as a number and maps each
 * outcome to a deposit_check status. CloudDepositSource signs in and posts the client id to the
 * cloud with a ten-second limit.
 */
#include "payment/deposit_lookup.h"

#include <QVariant>
#include <cmath>

#include "cloud/form_encoding.h"
#include "cloud/tdm_http.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/formats.h"

namespace {
const char* const kDepositPath = "/front/php_local/get_deposit.php";
// Time limit for the deposit request, in milliseconds.
constexpr int kDepositLimitMs = 10000;
}  // namespace

bool CloudDepositSource::internet_available() {
    return http_.check_internet_connection();
}

QString CloudDepositSource::deposit_reply(int client_id) {
    // The request needs a live session; a failed sign-in leaves the reply to say so.
    http_.auth(db_);
    return http_.postQuery(kDepositPath, {form_line("clientid", QString::number(client_id))}, {},
                           kDepositLimitMs);
}

bool deposit_allowed(QSqlDatabase db, int discount_id, int mode, std::initializer_list<int> fast_food_modes,
                     QString* error) {
    QSqlQuery query(db);
    if (!exec_bound(
            query,
            "SELECT useCumulativeSystemInFastFood, useCumulativeSystemInCafe FROM s_discount WHERE id = ?",
            {discount_id})) {
        *error = sql_error_text(query.lastError());
        return false;
    }
    // A missing discount row is a plain refusal with no error, so check_deposit reports
    // not_participating rather than failed.
    if (!query.next()) {
        return false;
    }
    const bool fast_food = query.value(0).toInt() == 1;
    const bool cafe = query.value(1).toInt() == 1;
    // Mode 3 is tested before the list, so a 3 inside fast_food_modes still uses the cafe flag.
    if (mode == 3) {
        return cafe;
    }
    for (const int fast_food_mode : fast_food_modes) {
        if (mode == fast_food_mode) {
            return fast_food;
        }
    }
    return false;
}

deposit_check check_deposit(DepositSource& source, QSqlDatabase db, int discount_id, int client_id, int mode,
                            std::initializer_list<int> fast_food_modes) {
    deposit_check check;
    QString error;
    const bool allowed = deposit_allowed(db, discount_id, mode, fast_food_modes, &error);
    // The error text, not the return value, tells a failed read from a refusal, since both return
    // false.
    if (!error.isEmpty()) {
        check.result = deposit_check::status::failed;
        check.error = error;
        return check;
    }
    if (!allowed) {
        check.result = deposit_check::status::not_participating;
        return check;
    }
    if (!source.internet_available()) {
        check.result = deposit_check::status::no_internet;
        return check;
    }
    check.reply = source.deposit_reply(client_id);
    bool number = false;
    check.balance = str_to_float_any(check.reply, &number);
    // Infinite or NaN values count as bad replies, just like text that does not parse; an empty
    // reply gets its own status.
    if (!number || !std::isfinite(check.balance)) {
        number = false;
        check.error = "\"" + check.reply + "\" не является числом";
        check.result =
            check.reply.isEmpty() ? deposit_check::status::empty_reply : deposit_check::status::bad_reply;
        diag_log("Ошибка при получении суммы депозита клиента #" + QString::number(client_id) + " " +
                 check.error);
        return check;
    }
    // Only a positive balance allows the deposit; a parsed 0 or a negative balance is no_money.
    check.result = check.balance > 0 ? deposit_check::status::allowed : deposit_check::status::no_money;
    return check;
}
