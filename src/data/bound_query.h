#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Prepares `sql`, binds `values` in order and runs it. On failure the query's lastError() holds the
// engine's reason, also when preparing failed (SQLite checks tables and columns while preparing).
bool exec_bound(QSqlQuery& query, const QString& sql, const QVariantList& values = {});

// The engine's own message when there is one, else Qt's.
QString sql_error_text(const QSqlError& error);
