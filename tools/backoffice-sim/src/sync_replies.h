#pragma once

// Replies of the synchronisation download, answered from the account database: which tables a terminal
// should load or check for removals, a table's rows, the ids it no longer has, stock balances.
//
// Every reference row carries a change stamp (change_stamps.h). A table whose newest stamp the
// terminal already holds has nothing new for it; an id sum that differs from the account's means rows
// to remove. Only the reference tables of the terminal's schema are served; the back office's own
// "bo_" tables never are.

#include <QByteArray>
#include <QString>
#include <memory>

#include "form_fields.h"

namespace sync_replies {

// "load;list;*removal;list;": a table loads when the terminal's stamp is older than the account's
// newest, and is checked for removals when its id sum differs.
QString need_download(const QString& account_file, const form_fields& fields);

// The ids of `index_array` the account's table no longer has, comma-separated.
QString ids_to_delete(const QString& account_file, const QString& table, const QString& index_array);

// Balances of a warehouse after row `rid`: "item_id;quantity;warehouseid;parentid;stamp;rid;1" lines.
QString remains(const QString& account_file, const QString& warehouseid, const QString& rid);

// One table's rows newer than the terminal's stamp, read from the account database while they are
// sent, so a reply of any size is never built whole: a header "col;...;dt_edit", then one line per
// row in stamp order, the stamp as its last element. Lines are separated by CR LF, with none after
// the last. Used on one thread only.
class table_stream {
public:
    // Nothing to stream: null, with the whole reply ("empty" when nothing is newer or the table is not
    // served, "error" when it cannot be read) in *reply.
    static std::unique_ptr<table_stream> open(const QString& account_file, const QString& table,
                                              const QString& sync_dt, QString* reply);
    ~table_stream();
    table_stream(const table_stream&) = delete;
    table_stream& operator=(const table_stream&) = delete;

    // Appends the header (first call only) and up to `max_rows` rows; the number of rows appended.
    int read(QByteArray* out, int max_rows);
    bool finished() const;
    qint64 rows_sent() const;

private:
    table_stream();
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace sync_replies
