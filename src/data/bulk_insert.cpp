/*
 * Writes rows into one table inside a single transaction through one of two paths. write first
 * checks the column list, the names against the schema and each row's width; only then does it
 * begin a transaction, and an empty row list returns true without one. The SQLite path steps one
 * prepared one-row INSERT on the raw engine handle for each row. The MySQL path sends multi-row
 * INSERTs through QSqlQuery. Any error rolls back, is kept in error_ and is logged through fail.
 */
#include "data/bulk_insert.h"

#include <sqlite3.h>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/schema_guard.h"
#include "data/sqlite_support.h"
#include "data/tdm_base.h"

namespace {
// MySQL refuses a statement with more than 65535 placeholders; a few hundred rows per statement already
// take the round trips out of the picture.
constexpr qsizetype kMysqlRowsPerStatement = 500;
// Used in write_mysql as a cap divided by the column count, so a batch never carries more than
// 60000 placeholders.
constexpr qsizetype kMysqlMaxPlaceholders = 60000;

bool is_null_value(const QVariant& value) {
    // QVariant::isNull does not look inside a held value, so null strings, null bytes and invalid
    // date-times are checked below. An empty but non-null text such as "" is not null and is bound
    // as empty text.
    if (!value.isValid() || value.isNull()) {
        return true;
    }
    switch (value.typeId()) {
        case QMetaType::QString:
            return static_cast<const QString*>(value.constData())->isNull();
        case QMetaType::QByteArray:
            return static_cast<const QByteArray*>(value.constData())->isNull();
        case QMetaType::QDateTime:
            return !value.toDateTime().isValid();
        case QMetaType::QDate:
            return !value.toDate().isValid();
        case QMetaType::QTime:
            return !value.toTime().isValid();
        default:
            return false;
    }
}

// Binds a text that lives as long as the row; the engine copies it when the row is stepped.
int bind_utf16(sqlite3_stmt* statement, int index, const QString& text) {
    // The length is in bytes: a 5-character text binds 10 bytes.
    return sqlite3_bind_text16(statement, index, text.utf16(),
                               static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_STATIC);
}

int bind_sqlite_value(sqlite3_stmt* statement, int index, const QVariant& value) {
    if (is_null_value(value)) {
        return sqlite3_bind_null(statement, index);
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // Every integer kind, bool included, is bound as a 64-bit integer, so true is stored
            // as 1.
            return sqlite3_bind_int64(statement, index, value.toLongLong());
        case QMetaType::Float:
        case QMetaType::Double:
            return sqlite3_bind_double(statement, index, value.toDouble());
        case QMetaType::QString:
            return bind_utf16(statement, index, *static_cast<const QString*>(value.constData()));
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            // The bytes stay with the row's value, so they are bound without a copy, as texts are.
            return sqlite3_bind_blob(statement, index, bytes->constData(), static_cast<int>(bytes->size()),
                                     SQLITE_STATIC);
        }
        case QMetaType::QDateTime:
            // Dates, times and other types become temporary texts, so SQLITE_TRANSIENT makes the
            // engine take its own copy. The -1 length reads up to the terminator utf16() provides.
            return sqlite3_bind_text16(statement, index, sqlite_datetime(value.toDateTime()).utf16(), -1,
                                       SQLITE_TRANSIENT);
        // Dates as yyyy-MM-dd and times as hh:mm:ss.
        case QMetaType::QDate:
            return sqlite3_bind_text16(statement, index, value.toDate().toString("yyyy-MM-dd").utf16(), -1,
                                       SQLITE_TRANSIENT);
        case QMetaType::QTime:
            return sqlite3_bind_text16(statement, index, value.toTime().toString("hh:mm:ss").utf16(), -1,
                                       SQLITE_TRANSIENT);
        default:
            // Any other type is bound as its QVariant::toString text.
            return sqlite3_bind_text16(statement, index, value.toString().utf16(), -1, SQLITE_TRANSIENT);
    }
}

QString sqlite_error(sqlite3* handle) {
    return QString::fromUtf8(sqlite3_errmsg(handle));
}
}  // namespace

BulkInsert::BulkInsert(TDM_BASE& base, QString table, QStringList columns)
    : base_(base), table_(std::move(table)), columns_(std::move(columns)) {}

bool BulkInsert::fail(const QString& error) {
    // Returns false so that callers can end with return fail(...).
    error_ = error;
    diag_log("Ошибка записи в таблицу " + table_ + ": " + error);
    return false;
}

QString BulkInsert::check(const QList<QVariantList>& rows) const {
    // Refusing an empty column list first also keeps write_mysql from dividing by zero.
    if (columns_.isEmpty()) {
        return "не указаны столбцы";
    }
    const QString refusal = check_columns(base_.dbConnect(), base_.state().base_type, table_, columns_);
    if (!refusal.isEmpty()) {
        return refusal;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).size() != columns_.size()) {
            // Rows are counted from 1: a third row with 4 values for 5 columns gives "в строке 3
            // значений 4, а столбцов 5".
            return QString("в строке %1 значений %2, а столбцов %3")
                .arg(i + 1)
                .arg(rows.at(i).size())
                .arg(columns_.size());
        }
    }
    return QString();
}

bool BulkInsert::write(const QList<QVariantList>& rows) {
    error_.clear();
    const QString refusal = check(rows);
    if (!refusal.isEmpty()) {
        return fail(refusal);
    }
    // An empty list has passed the checks and succeeds before any transaction is begun.
    if (rows.isEmpty()) {
        return true;
    }
    if (!base_.begin_transaction()) {
        return fail("транзакция не начата");
    }
    // Any base type the dialect does not call MySQL takes the SQLite path.
    const QString error = is_mysql(base_.state().base_type) ? write_mysql(rows) : write_sqlite(rows);
    if (!error.isEmpty()) {
        // Rows already written are rolled back, so a failure leaves the table unchanged.
        base_.rollback_transaction();
        return fail(error);
    }
    if (!base_.commit_transaction()) {
        base_.rollback_transaction();
        return fail("транзакция не подтверждена");
    }
    return true;
}

// Names are quoted although they passed the schema check: a column may be called like a keyword.
QString BulkInsert::insert_sql(qsizetype row_count) const {
    const QString quote = is_mysql(base_.state().base_type) ? "`" : "\"";
    QStringList quoted;
    for (const QString& column : columns_) {
        quoted.append(quote + column + quote);
    }
    // For table t, columns a, b, c and row_count 2 on SQLite: INSERT INTO "t" ("a", "b", "c")
    // VALUES (?, ?, ?), (?, ?, ?).
    const QString one_row = "(" + QStringList(columns_.size(), "?").join(", ") + ")";
    return "INSERT INTO " + quote + table_ + quote + " (" + quoted.join(", ") + ") VALUES " +
           QStringList(row_count, one_row).join(", ");
}

QString BulkInsert::write_sqlite(const QList<QVariantList>& rows) {
    sqlite3* handle = sqlite_handle(base_.dbConnect());
    // sqlite_handle gives null when the connection has no open engine handle; then nothing is
    // prepared.
    if (!handle) {
        return "нет открытого соединения с базой SQLite";
    }
    // A one-row statement is prepared once and stepped again for every row.
    const QByteArray sql = insert_sql(1).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        return sqlite_error(handle);
    }
    QString error;
    // The loop stops after the first error. Reset makes the statement ready to step again, and its
    // bindings are overwritten by the next row.
    for (qsizetype row = 0; row < rows.size() && error.isEmpty(); ++row) {
        const QVariantList& values = rows.at(row);
        for (int i = 0; i < values.size(); ++i) {
            // SQLite counts placeholders from 1.
            if (bind_sqlite_value(statement, i + 1, values.at(i)) != SQLITE_OK) {
                error = sqlite_error(handle);
                break;
            }
        }
        if (error.isEmpty() && sqlite3_step(statement) != SQLITE_DONE) {
            // The failing row is reported counted from 1, with the engine's message.
            error = QString("строка %1: %2").arg(row + 1).arg(sqlite_error(handle));
        }
        sqlite3_reset(statement);
    }
    // The statement must be gone before the caller's ROLLBACK or COMMIT.
    sqlite3_finalize(statement);
    return error;
}

QString BulkInsert::write_mysql(const QList<QVariantList>& rows) {
    // With 10 columns, 60000/10 = 6000, so min gives 500 rows; with 200 columns it gives 300. max
    // keeps at least one row when the columns exceed 60000.
    const qsizetype per_statement =
        std::max<qsizetype>(1, std::min(kMysqlRowsPerStatement, kMysqlMaxPlaceholders / columns_.size()));
    QSqlQuery query(base_.dbConnect());
    qsizetype prepared_rows = 0;
    for (qsizetype first = 0; first < rows.size(); first += per_statement) {
        const qsizetype count = std::min(per_statement, rows.size() - first);
        // The statement is prepared again only when the batch size changes. With 1100 rows of 10
        // columns the batches are 500, 500 and 100, so the statement is prepared twice.
        if (count != prepared_rows) {
            if (!query.prepare(insert_sql(count))) {
                return query.lastError().text();
            }
            prepared_rows = count;
        }
        int placeholder = 0;
        for (qsizetype row = first; row < first + count; ++row) {
            for (const QVariant& value : rows.at(row)) {
                // Placeholders are numbered from 0 across the whole batch: value j of the batch's
                // row k is placeholder k times the column count plus j.
                query.bindValue(placeholder++, value);
            }
        }
        if (!query.exec()) {
            // The failed batch is named by its rows counted from 1, for example "строки 501-1000".
            return QString("строки %1-%2: %3")
                .arg(first + 1)
                .arg(first + count)
                .arg(query.lastError().text());
        }
    }
    return QString();
}
