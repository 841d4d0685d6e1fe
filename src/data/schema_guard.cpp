/*
 * Checks a local database's schema before other code relies on it. is_plain_identifier limits
 * table names to plain ASCII identifiers, table_exists looks the table up in the MySQL or SQLite
 * catalogue through a bound parameter, table_columns reads its field names, and check_columns
 * turns a missing table or column into an error text.
 */
#include "data/schema_guard.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "data/dialect.h"

// Accepts 1 to 64 ASCII letters, underscores and digits with no leading digit: "t_1" passes, "1t"
// and "t-1" do not.
bool is_plain_identifier(const QString& name) {
    if (name.isEmpty() || name.size() > 64) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ascii_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!(ascii_letter || (digit && i > 0))) {
            return false;
        }
    }
    return true;
}

bool table_exists(QSqlDatabase db, const QString& base_type, const QString& table) {
    if (!is_plain_identifier(table)) {
        return false;
    }
    QSqlQuery query(db);
    if (is_mysql(base_type)) {
        query.prepare(
            "SELECT table_name FROM INFORMATION_SCHEMA.TABLES WHERE table_name = :name AND "
            "table_schema = DATABASE()");
    } else {
        query.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name");
    }
    query.bindValue(":name", table);
    // True only when the query runs and returns a row; a query error counts as a missing table.
    return query.exec() && query.next();
}

QStringList table_columns(QSqlDatabase db, const QString& base_type, const QString& table) {
    if (!table_exists(db, base_type, table)) {
        return {};
    }
    QStringList columns;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        columns.append(record.fieldName(i));
    }
    return columns;
}

QString check_columns(QSqlDatabase db, const QString& base_type, const QString& table,
                      const QStringList& columns) {
    if (!is_plain_identifier(table)) {
        return "недопустимое имя таблицы \"" + table + "\"";
    }
    const QStringList known = table_columns(db, base_type, table);
    if (known.isEmpty()) {
        return "таблица " + table + " отсутствует в локальной базе";
    }
    for (const QString& column : columns) {
        // Names compare case-insensitively; the first missing column is reported, and an empty
        // result means all are present.
        if (!known.contains(column, Qt::CaseInsensitive)) {
            return "столбец \"" + column + "\" отсутствует в таблице " + table;
        }
    }
    return QString();
}
