/*
 * Builds the salted MD5 digests the back office writes. An outlet password digest is the MD5 of
 * salt 1 plus the password's MD5. An employee code digest takes that result through one more MD5,
 * prefixed by salt 2. The employee look-up compares the code's digest with the s_employee password
 * column.
 */
#include "app/digests.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include "data/bound_query.h"
#include "data/deployment.h"
#include "data/diag_log.h"

QString lower_md5_hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString outlet_password_digest(const QString& password, const QString& salt_1) {
    return lower_md5_hex(salt_1 + lower_md5_hex(password));
}

QString employee_digest(const QString& code, const QString& salt_1, const QString& salt_2) {
    const QString d2 = lower_md5_hex(salt_1 + lower_md5_hex(code));
    // Hex from MD5 is already lower case, so this only lowers salt 2 in the prefix.
    return (salt_2 + lower_md5_hex(d2)).toLower();
}

QString outlet_password_digest(const QString& password) {
    return outlet_password_digest(password, deployment().value("security/employee_salt_1"));
}

QString employee_digest(const QString& code) {
    return employee_digest(code, deployment().value("security/employee_salt_1"),
                           deployment().value("security/employee_salt_2"));
}

QString get_pwd_emp_result(QSqlDatabase db, const QString& code) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT id FROM s_employee WHERE password = ? ORDER BY id",
                    {employee_digest(code)})) {
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return "0";
    }
    // ORDER BY id makes the smallest id win when several employees share one digest.
    return query.next() ? query.value(0).toString() : QStringLiteral("0");
}
