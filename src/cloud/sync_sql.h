#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// Small SQL helpers of the synchronisation, on the connection they are given. Identifiers passed here
// have been checked against the local schema already.

// `name` quoted for either engine.
QString sync_quoted(const QString& name);

// Runs `sql` with `values` bound in order; false with *error (the driver's text) on failure.
bool sync_exec(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error);

// A transaction on `db` alone, rolled back unless committed.
class sync_transaction {
public:
    sync_transaction(QSqlDatabase db, const QString& base_type);
    ~sync_transaction();
    sync_transaction(const sync_transaction&) = delete;
    sync_transaction& operator=(const sync_transaction&) = delete;
    bool begun(QString* error) const;
    bool commit(QString* error);

private:
    QSqlDatabase db_;
    bool open_ = false;
    QString error_;
};
