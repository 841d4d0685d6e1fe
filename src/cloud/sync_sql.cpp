#include "cloud/sync_sql.h"

#include <QSqlError>
#include <QSqlQuery>

#include "data/dialect.h"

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
    open_ = query.exec(sql_begin_transaction(base_type));
    if (!open_) {
        error_ = query.lastError().text();
    }
}

sync_transaction::~sync_transaction() {
    if (open_) {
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
    open_ = false;
    return true;
}
