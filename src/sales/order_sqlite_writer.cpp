/*
 * Runs already prepared statements straight on the SQLite engine beneath a Qt query. statement_of
 * takes the sqlite3_stmt pointer out of the Qt driver's result handle, and bind maps each QVariant
 * to the engine's matching bind call. exec_on_sqlite_statement resets the statement, binds the
 * values, steps it once, then resets it and clears its bindings so it is ready for the next call.
 * Failures come back as message text rather than through QSqlError.
 */
#include "sales/order_sqlite_writer.h"

#include <sqlite3.h>
#include <QSqlResult>

namespace {
// Gives nullptr when the query has no result, or when its handle's type name is not sqlite3_stmt*,
// as with a query prepared on another driver.
sqlite3_stmt* statement_of(const QSqlQuery& query) {
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// SQLITE_TRANSIENT makes the engine copy the bytes at once, because utf8 is freed when this
// function returns.
int bind_text(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
}

// Unsigned ints and bools bind as 64-bit integers, with true as 1. Any type not listed binds as
// its toString text, and that includes an unsigned 64-bit value.
int bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return sqlite3_bind_null(statement, index);
    }
    switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QString:
            return bind_text(statement, index, *static_cast<const QString*>(value.constData()));
        default:
            return bind_text(statement, index, value.toString());
    }
}
}  // namespace

bool has_sqlite_statement(const QSqlQuery& prepared) {
    return statement_of(prepared) != nullptr;
}

QString exec_on_sqlite_statement(QSqlQuery& prepared, const QVariantList& values, qint64* new_id) {
    sqlite3_stmt* statement = statement_of(prepared);
    if (!statement) {
        return QStringLiteral("нет подготовленного запроса SQLite");
    }
    sqlite3* handle = sqlite3_db_handle(statement);
    // A statement that was stepped and not reset rejects new bindings, so it is reset before any
    // bind.
    sqlite3_reset(statement);
    for (int i = 0; i < values.size(); ++i) {
        // Placeholders are numbered from 1, so values[0] binds ?1. Bindings are cleared on failure
        // so that a half-bound row is not left behind.
        if (bind(statement, i + 1, values.at(i)) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_clear_bindings(statement);
            return error;
        }
    }
    // The statement is stepped only once: SQLITE_ROW counts as success and any rows are left
    // unread.
    const int result = sqlite3_step(statement);
    // Read before the reset: on older engines the reset replaces the step's message.
    const QString error =
        result == SQLITE_DONE || result == SQLITE_ROW ? QString() : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (error.isEmpty() && new_id) {
        *new_id = sqlite3_last_insert_rowid(handle);
    }
    return error;
}
