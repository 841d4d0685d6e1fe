/*
 * Builds SQL fragments for the two engines: each function asks is_mysql, which accepts "mysql" or
 * "mariaDB" in any case, and every other base_type, an empty one included, gets the SQLite form.
 * The pieces are plain text that callers splice into statements, and their arguments are inserted
 * without quoting.
 */
#include "data/dialect.h"

namespace {
QString literal(const QDateTime& at, const char* format) {
    return at.isValid() ? at.toString(QString::fromLatin1(format)) : QString();
}
}  // namespace

// Only the date separator differs: MySQL gets dots, SQLite gets dashes, both with a 24-hour clock.
QString mysql_datetime(const QDateTime& at) { return literal(at, "yyyy.MM.dd HH:mm:ss"); }
QString sqlite_datetime(const QDateTime& at) { return literal(at, "yyyy-MM-dd HH:mm:ss"); }
QString mysql_date(const QDateTime& at) {
    return at.isValid() ? at.toString("yyyy.MM.dd") + " 00:00:00" : QString();
}
QString sqlite_date(const QDateTime& at) {
    return at.isValid() ? at.toString("yyyy-MM-dd") + " 00:00:00" : QString();
}

QString dialect_datetime(const QString& base_type, const QDateTime& at) {
    return is_mysql(base_type) ? mysql_datetime(at) : sqlite_datetime(at);
}
QString dialect_date(const QString& base_type, const QDateTime& at) {
    return is_mysql(base_type) ? mysql_date(at) : sqlite_date(at);
}

QString sql_begin_transaction(const QString& base_type) {
    // IMMEDIATE takes SQLite's write lock at once, so a writer waits out the busy time-out instead of
    // failing when another connection commits between its first read and its first write.
    return is_mysql(base_type) ? "START TRANSACTION" : "BEGIN IMMEDIATE TRANSACTION";
}
QString sql_last_insert_id(const QString& base_type) {
    return is_mysql(base_type) ? "SELECT LAST_INSERT_ID() as last_id" : "SELECT last_insert_rowid() as last_id";
}
QString sql_unix_now(const QString& base_type) {
    return is_mysql(base_type) ? "UNIX_TIMESTAMP(now())" : "strftime('%s', 'now')";
}
// For SQLite with integer operands the division truncates, so a stamp 150 seconds old gives 2
// minutes.
QString sql_minutes_since(const QString& base_type, const QString& unix_expr) {
    return is_mysql(base_type) ? QString("TIMESTAMPDIFF(MINUTE, FROM_UNIXTIME(%1), now())").arg(unix_expr)
                               : QString("((strftime('%s', 'now') - %1) / 60)").arg(unix_expr);
}
// The arguments go in as x, a, b: the result is a when x is NULL, else b.
QString sql_if_null(const QString& base_type, const QString& x, const QString& a, const QString& b) {
    return is_mysql(base_type) ? QString("IF(ISNULL(%1), %2, %3)").arg(x, a, b)
                               : QString("CASE WHEN %1 IS NULL THEN %2 ELSE %3 END").arg(x, a, b);
}
// sql_concat("sqlite", "a", "b") gives "a || b"; the MySQL form is "CONCAT(a, b)".
QString sql_concat(const QString& base_type, const QString& a, const QString& b) {
    return is_mysql(base_type) ? QString("CONCAT(%1, %2)").arg(a, b) : QString("%1 || %2").arg(a, b);
}
