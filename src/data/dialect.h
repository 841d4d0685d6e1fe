#pragma once

#include <QDateTime>
#include <QString>

// The two SQL dialects of the local database. Every statement that differs between the engines is
// picked by comparing base_type with "mysql" and "sqlite".
inline bool is_mysql(const QString& base_type) {
    return base_type.compare("mysql", Qt::CaseInsensitive) == 0 ||
           base_type.compare("mariaDB", Qt::CaseInsensitive) == 0;
}
inline bool is_sqlite(const QString& base_type) { return base_type == "sqlite"; }

// Date literals: "YYYY.MM.DD HH:NN:SS" for MySQL, "YYYY-MM-DD HH:NN:SS" for SQLite; the date forms are
// midnight of the day. An invalid value gives empty text.
QString mysql_datetime(const QDateTime& at);
QString sqlite_datetime(const QDateTime& at);
QString mysql_date(const QDateTime& at);
QString sqlite_date(const QDateTime& at);
// The form of the given dialect.
QString dialect_datetime(const QString& base_type, const QDateTime& at);
QString dialect_date(const QString& base_type, const QDateTime& at);

QString sql_begin_transaction(const QString& base_type);
QString sql_last_insert_id(const QString& base_type);
QString sql_unix_now(const QString& base_type);
// Whole minutes since the Unix time held in the given SQL expression.
QString sql_minutes_since(const QString& base_type, const QString& unix_expr);
QString sql_if_null(const QString& base_type, const QString& x, const QString& a, const QString& b);
QString sql_concat(const QString& base_type, const QString& a, const QString& b);
