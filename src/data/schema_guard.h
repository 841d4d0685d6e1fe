#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Table and column names that arrive from outside (the cloud, files) never reach SQL unchecked: they
// must be plain identifiers and name a table or column that exists in the local database.

// Letters, digits and "_", starting with a letter or "_", at most 64 characters.
bool is_plain_identifier(const QString& name);

// Whether the table exists: sqlite_master on SQLite, INFORMATION_SCHEMA of the connection's schema on
// MySQL. False for a name that is not a plain identifier.
bool table_exists(QSqlDatabase db, const QString& base_type, const QString& table);

// Column names of an existing table in their order; empty when the table does not exist.
QStringList table_columns(QSqlDatabase db, const QString& base_type, const QString& table);

// Empty when every name is a known column of the table; otherwise the refusal text naming the first
// unknown one.
QString check_columns(QSqlDatabase db, const QString& base_type, const QString& table, const QStringList& columns);
