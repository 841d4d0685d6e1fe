/*
 * Reaches the sqlite3 engine handle behind a Qt QSQLITE connection and uses it for three jobs. It
 * reads the primary code of the last error, registers NOW and DAYOFWEEK so MySQL-style SQL also
 * runs on SQLite, and makes an online backup into another file. Every entry point starts from
 * sqlite_handle and gives up when it returns nullptr, for example for a connection of another
 * driver.
 */
#include "data/sqlite_support.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QThread>
#include <sqlite3.h>

#include "data/clock.h"
#include "data/dialect.h"
#include "data/tdm_base.h"

// Qt exposes the handle as a QVariant whose type name is "sqlite3*". Checking that name before the
// cast keeps another driver's handle from being reinterpreted as a sqlite3 pointer.
sqlite3* sqlite_handle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver()) {
        return nullptr;
    }
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

// SQLite extended result codes keep the primary code in the low byte, so the mask turns, say, a
// corruption subcode into plain SQLITE_CORRUPT (11).
int sqlite_last_error_code(const QSqlDatabase& db) {
    sqlite3* handle = sqlite_handle(db);
    return handle ? (sqlite3_errcode(handle) & 0xff) : 0;
}

namespace {
// The time comes from clock_now() and is formatted by sqlite_datetime. SQLITE_TRANSIENT makes
// SQLite copy the text, because the QByteArray is destroyed when the function returns.
void sql_now(sqlite3_context* context, int, sqlite3_value**) {
    const QByteArray text = sqlite_datetime(clock_now()).toUtf8();
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// 1 = Sunday ... 7 = Saturday; NULL for text that is not a date.
void sql_dayofweek(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    if (!raw) {
        sqlite3_result_null(context);
        return;
    }
    // Only the first 10 characters are parsed, so a "yyyy-MM-dd hh:mm:ss" value is read by its
    // date part.
    const QString text = QString::fromUtf8(raw).left(10);
    QDate date = QDate::fromString(text, "yyyy-MM-dd");
    if (!date.isValid()) {
        date = QDate::fromString(text, "yyyy.MM.dd");
    }
    if (!date.isValid()) {
        sqlite3_result_null(context);
        return;
    }
    // Qt numbers weekdays from Monday = 1 to Sunday = 7. "% 7 + 1" maps Sunday 7 to 1, Monday 1 to
    // 2 and Saturday 6 to 7.
    sqlite3_result_int(context, date.dayOfWeek() % 7 + 1);
}
}  // namespace

bool register_sqlite_functions(QSqlDatabase db) {
    sqlite3* handle = sqlite_handle(db);
    if (!handle) {
        return false;
    }
    // NOW is registered without SQLITE_DETERMINISTIC because its result changes between calls;
    // DAYOFWEEK depends only on its argument.
    const int now_rc = sqlite3_create_function_v2(handle, "NOW", 0, SQLITE_UTF8, nullptr, sql_now, nullptr,
                                                  nullptr, nullptr);
    const int dow_rc = sqlite3_create_function_v2(handle, "DAYOFWEEK", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                                  nullptr, sql_dayofweek, nullptr, nullptr, nullptr);
    return now_rc == SQLITE_OK && dow_rc == SQLITE_OK;
}

// Opens or creates the target and copies all pages in one step (-1). When the source is busy or
// locked, it sleeps 20 ms and tries again until busy_ms has passed. The destination handle is
// closed on every path after the open. When the copy does not reach SQLITE_DONE, the result is
// sqlite3_errstr of the last code.
QString sqlite_online_backup(const QSqlDatabase& db, const QString& target, int busy_ms) {
    sqlite3* source = sqlite_handle(db);
    if (!source) {
        return "нет открытого соединения с базой SQLite";
    }
    sqlite3* destination = nullptr;
    if (sqlite3_open_v2(target.toUtf8().constData(), &destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even on failure; that handle carries the message and
        // must still be closed.
        const QString error = destination ? QString::fromUtf8(sqlite3_errmsg(destination)) : "out of memory";
        sqlite3_close(destination);
        return error;
    }
    sqlite3_busy_timeout(destination, busy_ms);
    QString error;
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        error = QString::fromUtf8(sqlite3_errmsg(destination));
    } else {
        QElapsedTimer waited;
        waited.start();
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, -1);
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < busy_ms) {
                QThread::msleep(20);
            }
        } while ((rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < busy_ms &&
                 rc != SQLITE_DONE);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            error = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(destination);
    return error;
}
