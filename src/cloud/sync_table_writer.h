#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

// Writes one table's rows from the cloud into the local database as the reply's lines arrive, so a
// table of any size is applied with only a few rows in memory. Keys the table has are updated, the
// others inserted 30 rows to a statement; everything, the table's stamp included, is one transaction
// that commits only in finish(). Any failure, or a writer that goes without a successful finish(),
// leaves the table and its stamp as they were.
class sync_table_writer {
public:
    sync_table_writer(QSqlDatabase db, QString base_type, QString table);
    ~sync_table_writer();
    sync_table_writer(const sync_table_writer&) = delete;
    sync_table_writer& operator=(const sync_table_writer&) = delete;

    // The reply's lines in order, blank ones included (they are skipped); the first other line is the
    // header. False with error() once the table cannot be loaded; every later line is refused too, as
    // is any line after finish().
    bool add_line(const QString& line);
    // After the last line: the queued inserts, the stamp and the commit. False with error().
    bool finish();
    // Drops whatever was written so far.
    void abandon();

    const QString& error() const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};
