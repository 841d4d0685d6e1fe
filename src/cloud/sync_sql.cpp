/*
 * Runs SQL on the connection it is handed. One-shot statements go through QSqlQuery with
 * positional binding. The transaction object issues the dialect's begin statement when constructed
 * and issues ROLLBACK when destroyed, unless a commit succeeded. The reusable statement drives a
 * QSqlQuery on other engines, and on SQLite it drives the native sqlite3 interface through the
 * handle behind the Qt connection. Errors come back as the driver's or engine's own text.
 */
#include "cloud/sync_sql.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>

#include "data/dialect.h"
#include "data/sqlite_support.h"

QString sync_quoted(const QString& name) {
    return "`" + name + "`";
}

bool sync_exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery query(db);
    if (!query.prepare(sql)) {
        *error = query.lastError().text();
        return false;
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

sync_transaction::sync_transaction(QSqlDatabase db, const QString& base_type) : db_(db) {
    QSqlQuery query(db_);
    // open_ records whether BEGIN succeeded; begun() reports this and hands out the saved error
    // text.
    open_ = query.exec(sql_begin_transaction(base_type));
    if (!open_) {
        error_ = query.lastError().text();
    }
}

sync_transaction::~sync_transaction() {
    if (open_) {
        // Runs from the destructor, so any rollback error is dropped.
        QSqlQuery(db_).exec("ROLLBACK");
    }
}

bool sync_transaction::begun(QString* error) const {
    if (!open_) {
        *error = error_;
    }
    return open_;
}

bool sync_transaction::commit(QString* error) {
    QSqlQuery query(db_);
    if (!query.exec("COMMIT")) {
        *error = query.lastError().text();
        return false;
    }
    // Only a successful commit clears open_. After a failed COMMIT the destructor still issues
    // ROLLBACK.
    open_ = false;
    return true;
}

sync_statement::sync_statement(QSqlDatabase db, const QString& base_type) : db_(db) {
    // On SQLite query_ stays empty, and every later method takes the sqlite_ path instead.
    if (!is_sqlite(base_type)) {
        query_.emplace(db_);
    }
}

sync_statement::~sync_statement() {
    // sqlite3_finalize on a null statement does nothing, so an unprepared statement is destroyed
    // harmlessly.
    sqlite3_finalize(sqlite_);
}

bool sync_statement::prepare(const QString& sql) {
    if (query_) {
        if (!query_->prepare(sql)) {
            error_ = query_->lastError().text();
            return false;
        }
        return true;
    }
    sqlite3* handle = sqlite_handle(db_);
    if (!handle) {
        error_ = "нет открытого соединения с базой SQLite";
        return false;
    }
    // Preparing again finalizes the previous statement first.
    sqlite3_finalize(sqlite_);
    sqlite_ = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &sqlite_, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(sqlite_);
        sqlite_ = nullptr;
        return false;
    }
    return true;
}

void sync_statement::bind(int index, const QString& value) {
    if (query_) {
        // A null QString is bound as a typed null QVariant, so the driver writes NULL rather than
        // empty text.
        query_->bindValue(index, value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value));
    } else if (value.isNull()) {
        // SQLite numbers parameters from 1, so index 0 binds the first "?".
        sqlite3_bind_null(sqlite_, index + 1);
    } else {
        // The length is in bytes: "abc" is 3 UTF-16 units, 6 bytes. SQLITE_STATIC means SQLite
        // keeps the pointer without copying it.
        sqlite3_bind_text16(sqlite_, index + 1, value.utf16(), int(value.size() * sizeof(char16_t)),
                            SQLITE_STATIC);
    }
}

bool sync_statement::exec() {
    found_ = false;
    if (query_) {
        if (!query_->exec()) {
            error_ = query_->lastError().text();
            return false;
        }
        // found_ is true only for a SELECT that produced a row. finish() releases the result
        // before the next run.
        found_ = query_->isSelect() && query_->next();
        query_->finish();
        return true;
    }
    const int result = sqlite3_step(sqlite_);
    found_ = result == SQLITE_ROW;
    // A SELECT stops after its first row; SQLITE_ROW counts as success here, like SQLITE_DONE.
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        error_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(sqlite_)));
    }
    // Reset at once: a statement left running would keep the transaction from ending.
    sqlite3_reset(sqlite_);
    return result == SQLITE_ROW || result == SQLITE_DONE;
}
