/*
 * Writes order lines into an SQLite file through the C interface. The constructor opens or creates
 * the file, switches on the write-ahead log with synchronous=NORMAL and runs the t_order creation
 * script. insert prepares one statement, binds each line by position, steps it and resets it, all
 * inside one transaction. That transaction is committed at the end or rolled back at the first
 * failure. Construction errors stay in error_, and insert returns its own.
 */
#include "raw_sqlite_insert.h"

#include <sqlite3.h>

#include "bench_database.h"

namespace {
// A null byte array binds SQL NULL, so lines without a note store NULL. With SQLITE_STATIC the
// engine does not copy the bytes, so the line must stay alive and unchanged until the statement is
// stepped.
void bind_text(sqlite3_stmt* statement, int index, const QByteArray& text) {
    if (text.isNull()) {
        sqlite3_bind_null(statement, index);
    } else {
        sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
}

// Indexes 1 to 12 follow order_line_columns(), so the two must change together.
void bind_line(sqlite3_stmt* statement, const order_line& line) {
    bind_text(statement, 1, line.dt_utf8);
    sqlite3_bind_int64(statement, 2, line.orderid);
    sqlite3_bind_int64(statement, 3, line.parentid);
    sqlite3_bind_int64(statement, 4, line.itemid);
    bind_text(statement, 5, line.note_utf8);
    sqlite3_bind_int(statement, 6, line.printerid);
    sqlite3_bind_double(statement, 7, line.price);
    sqlite3_bind_double(statement, 8, line.sum);
    sqlite3_bind_double(statement, 9, line.quantity);
    sqlite3_bind_double(statement, 10, line.discountsum);
    sqlite3_bind_double(statement, 11, line.salesum);
    sqlite3_bind_int(statement, 12, line.printed);
}
}  // namespace

RawSqliteOrderTable::RawSqliteOrderTable(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // SQLite leaves the handle null only when it could not allocate one. Otherwise the handle
        // carries the error message.
        error_ = db_ ? engine_error() : QString("out of memory");
        return;
    }
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL")) {
        error_ = engine_error();
        return;
    }
    // table_statements reports its own failure through error_, so an empty list simply stops
    // construction.
    const QStringList statements = table_statements("sqlite", "t_order", &error_);
    if (statements.isEmpty()) {
        return;
    }
    for (const QString& statement : statements) {
        if (!exec(statement.toUtf8().constData())) {
            error_ = engine_error();
            return;
        }
    }
}

// Also runs after a failed open; closing a null handle does nothing.
RawSqliteOrderTable::~RawSqliteOrderTable() {
    sqlite3_close(db_);
}

bool RawSqliteOrderTable::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString RawSqliteOrderTable::engine_error() const {
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

QString RawSqliteOrderTable::insert(const std::vector<order_line>& lines) {
    // The twelve placeholders match the twelve columns.
    const QByteArray sql = ("INSERT INTO t_order (" + order_line_columns().join(", ") +
                            ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .toUtf8();
    if (!exec("BEGIN")) {
        return engine_error();
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // The message is taken before ROLLBACK, which could replace it.
        const QString error = engine_error();
        exec("ROLLBACK");
        return error;
    }
    QString error;
    for (const order_line& line : lines) {
        bind_line(statement, line);
        if (sqlite3_step(statement) != SQLITE_DONE) {
            error = engine_error();
            break;
        }
        // Reset lets the same statement run again, and every parameter is rebound for the next
        // line.
        sqlite3_reset(statement);
    }
    // The statement is finalized before COMMIT or ROLLBACK, so no statement stays open when the
    // transaction ends.
    sqlite3_finalize(statement);
    if (!error.isEmpty()) {
        exec("ROLLBACK");
        return error;
    }
    return exec("COMMIT") ? QString() : engine_error();
}
