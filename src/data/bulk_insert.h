#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TDM_BASE;

// Writes many rows into one table of the local database in one transaction: all of them or none.
// Table and column names are checked against the local schema before any SQL runs; every value is bound.
// On SQLite the rows go through one statement on the engine handle (the Qt driver's per-row overhead
// would double the time of a large write); on MySQL they go as multi-row INSERTs, a few hundred rows per
// round trip.
class BulkInsert {
  public:
    BulkInsert(TDM_BASE& base, QString table, QStringList columns);

    // Each row holds one value per column, in column order. A null value (invalid, or a null text) is
    // written as NULL; on SQLite dates and times are written in the dialect's text form.
    // False with error() when a name is unknown, a row has the wrong number of values or the database
    // refuses a row; then nothing has been written.
    bool write(const QList<QVariantList>& rows);
    const QString& error() const { return error_; }

  private:
    QString check(const QList<QVariantList>& rows) const;
    QString insert_sql(qsizetype row_count) const;
    QString write_sqlite(const QList<QVariantList>& rows);
    QString write_mysql(const QList<QVariantList>& rows);
    bool fail(const QString& error);

    TDM_BASE& base_;
    QString table_;
    QStringList columns_;
    QString error_;
};
