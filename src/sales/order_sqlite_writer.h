#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Runs a statement that returns no rows and was prepared on a SQLite connection by `prepared`, binding
// the values in order (ints, doubles, texts; a null or invalid value as NULL) straight on the engine's
// statement: for a row of fifteen values the Qt driver spends several times what the engine does. The
// statement stays Qt's, which finalizes it when the connection closes. Empty on success, else the
// engine's error; `new_id` takes the row id of an insert.
// Whether the query still holds its engine statement (Qt finalizes them when the connection closes).
bool has_sqlite_statement(const QSqlQuery& prepared);

QString exec_on_sqlite_statement(QSqlQuery& prepared, const QVariantList& values, qint64* new_id = nullptr);
