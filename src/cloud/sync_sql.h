#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

struct sqlite3_stmt;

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

// One statement prepared once and run many times with text values, a null text binding NULL. On SQLite
// it goes through the engine's own interface: with hundreds of values a statement, the Qt driver's work
// per value costs more than the write itself. The texts bound must stay alive until exec() returns.
class sync_statement {
public:
    sync_statement(QSqlDatabase db, const QString& base_type);
    ~sync_statement();
    sync_statement(const sync_statement&) = delete;
    sync_statement& operator=(const sync_statement&) = delete;

    // False with error() (the engine's text).
    bool prepare(const QString& sql);
    // `index` counts from 0.
    void bind(int index, const QString& value);
    // Runs the statement with the values bound; a query's first row is then found().
    bool exec();
    bool found() const { return found_; }
    const QString& error() const { return error_; }

private:
    QSqlDatabase db_;
    sqlite3_stmt* sqlite_ = nullptr;
    std::optional<QSqlQuery> query_;  // other engines
    bool found_ = false;
    QString error_;
};
