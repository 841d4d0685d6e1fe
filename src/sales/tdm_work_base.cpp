/*
 * Supplies the working-base module's shared plumbing: a cached column look-up by id, and a cache
 * of prepared statements on the main connection used by run and write. The failure path rolls
 * back, logs and shows the error. The statement cache is dropped whenever the connection name or
 * driver changes. Since one query object serves each SQL text, a returned query stays valid only
 * until the same text runs again.
 */
#include "sales/tdm_work_base.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>

#include "data/bound_query.h"
#include "data/dialect.h"
#include "data/error_log.h"
#include "data/outlet_config.h"
#include "data/schema_guard.h"
#include "data/tdm_base.h"
#include "sales/order_sqlite_writer.h"
#include "ui/dialogs.h"

TDM_WORK_BASE::TDM_WORK_BASE(TDM_BASE& base, app_state& state, QObject* parent)
    : QObject(parent),
      base_(base),
      state_(state),
      config_(&current_ap_config()),
      random_([](int low, int high) { return QRandomGenerator::global()->bounded(low, high + 1); }) {}

TDM_WORK_BASE::~TDM_WORK_BASE() = default;

void TDM_WORK_BASE::set_config(const ap_config_struct* config) {
    // nullptr restores the program's own configuration, so config() never dereferences null.
    config_ = config ? config : &current_ap_config();
}

void TDM_WORK_BASE::set_random_source(std::function<int(int, int)> random) {
    // An empty function is ignored, and the current source stays.
    if (random) {
        random_ = std::move(random);
    }
}

QString TDM_WORK_BASE::get_value_by_id(const QString& column, const QString& table, QSqlDatabase connection,
                                       const QString& fallback, qint64 id) {
    // Table and column are checked because they are spliced into the SQL text; only the id is
    // bound.
    if (!is_plain_identifier(column) || !is_plain_identifier(table) || !connection.isOpen()) {
        return fallback;
    }
    // One prepared statement is kept for each combination of connection name, table and column.
    const QString key = connection.connectionName() + '\x1f' + table + '\x1f' + column;
    // A cached statement may belong to a connection that was since reopened: then prepare it afresh once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found = lookups_.find(key);
        if (found == lookups_.end()) {
            auto query = std::make_unique<QSqlQuery>(connection);
            query->setForwardOnly(true);
            if (!query->prepare("SELECT " + column + " FROM " + table + " WHERE id = ?")) {
                return fallback;
            }
            found = lookups_.emplace(key, std::move(query)).first;
        } else if (attempt > 0) {
            break;
        }
        QSqlQuery& query = *found->second;
        query.bindValue(0, id);
        if (!query.exec()) {
            // A failed exec drops the cached statement and retries once with a freshly prepared
            // one; a second failure returns fallback.
            lookups_.erase(found);
            continue;
        }
        QString value = fallback;
        if (query.next()) {
            value = query.value(0).toString();
        }
        // finish() releases the result so the same statement can be bound again on the next call.
        query.finish();
        return value;
    }
    return fallback;
}

QSqlQuery* TDM_WORK_BASE::prepared(const QString& sql, QString* error) {
    QSqlDatabase db = base_.dbConnect();
    if (!db.isOpen()) {
        *error = "нет подключения к базе данных";
        return nullptr;
    }
    // Statements of a connection that was since replaced are gone with it; a closed and reopened SQLite
    // connection has finalized them.
    if (db.connectionName() != statements_connection_ || statements_driver_ != db.driver()) {
        statements_.clear();
        statements_connection_ = db.connectionName();
        statements_driver_ = db.driver();
    }
    auto found = statements_.find(sql);
    // On SQLite, a cached query whose statement handle is gone is prepared again.
    if (found != statements_.end() && is_sqlite(state_.base_type) && !has_sqlite_statement(*found->second)) {
        statements_.erase(found);
        found = statements_.end();
    }
    if (found == statements_.end()) {
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            *error = sql_error_text(query->lastError());
            return nullptr;
        }
        found = statements_.emplace(sql, std::move(query)).first;
    }
    return found->second.get();
}

QSqlQuery* TDM_WORK_BASE::run(const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery* query = prepared(sql, error);
    if (!query) {
        return nullptr;
    }
    // Ends any earlier result of this statement that its caller did not read to the end.
    query->finish();
    for (int i = 0; i < values.size(); ++i) {
        query->bindValue(i, values.at(i));
    }
    if (!query->exec()) {
        *error = sql_error_text(query->lastError());
        // Prepared afresh next time, in case the statement outlived its server connection.
        statements_.erase(sql);
        return nullptr;
    }
    return query;
}

QString TDM_WORK_BASE::write(const QString& sql, const QVariantList& values, qint64* new_id) {
    QString error;
    if (is_sqlite(state_.base_type)) {
        QSqlQuery* query = prepared(sql, &error);
        // SQLite writes go through exec_on_sqlite_statement, which binds the values and takes the
        // new id itself.
        return query ? exec_on_sqlite_statement(*query, values, new_id) : error;
    }
    QSqlQuery* query = run(sql, values, &error);
    if (query && new_id) {
        *new_id = query->lastInsertId().toLongLong();
    }
    return error;
}

void TDM_WORK_BASE::fail_write(const QString& message, const QString& error) {
    // The rollback comes before the log entry and the message.
    base_.rollback_transaction();
    append_error_log("QSqlError", message + error);
    show_message(message + error);
}

QString TDM_WORK_BASE::client_name(int client_id) {
    // A missing client row reads as the fallback text.
    return get_value_by_id("name", "s_clients", base_.dbConnect(), "НЕ ВЫБРАНО", client_id);
}
