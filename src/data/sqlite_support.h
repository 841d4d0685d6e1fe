#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

// The engine handle behind an open QSQLITE connection, or nullptr.
sqlite3* sqlite_handle(const QSqlDatabase& db);

// Online copy of the database behind `db` into the file `target`, waiting up to `busy_ms` for locks.
// Empty on success, else the error text.
QString sqlite_online_backup(const QSqlDatabase& db, const QString& target, int busy_ms);

// The primary result code of the last failed call on `db`'s handle (0 when unknown).
int sqlite_last_error_code(const QSqlDatabase& db);
