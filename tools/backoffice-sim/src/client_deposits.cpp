/*
 * Answers a deposit query. The trimmed id must parse as an integer; then d_balance_total is read
 * for that client, and a missing row counts as 0.
 */
#include "client_deposits.h"

#include <QSqlQuery>
#include <QVariant>

#include "account_connection.h"

namespace client_deposits {

QString balance_reply(const QString& account_file, const QString& client_id) {
    bool number = false;
    const qint64 id = client_id.trimmed().toLongLong(&number);
    if (!number) {
        return "error";
    }
    account_connection account(account_file);
    QSqlQuery query(account.db());
    query.prepare("SELECT deposit FROM d_balance_total WHERE clientid = ?");
    query.addBindValue(id);
    if (!account.db().isOpen() || !query.exec()) {
        return "error";
    }
    const double deposit = query.next() ? query.value(0).toDouble() : 0;
    // 15 significant digits, so 1500.5 gives "1500.5".
    return QString::number(deposit, 'g', 15);
}

}  // namespace client_deposits
