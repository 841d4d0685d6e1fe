/*
 * Builds the sync replies a terminal asks for from the account database. need_download compares
 * each table's newest change stamp and id sum with the terminal's. ids_to_delete and remains
 * answer per-row questions. table_stream sends one table's rows in chunks: open runs the query and
 * builds the header, then read is called repeatedly until finished. Table names from requests
 * reach SQL text only after served_table has checked them with plain_name and against the
 * database's own tables.
 */
#include "sync_replies.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "account_connection.h"
#include "change_stamps.h"

namespace sync_replies {
namespace {

bool plain_name(const QString& name) {
    // Together with the loop below this leaves only ASCII letters, digits and "_", never first a
    // digit, so the name can sit inside double quotes in SQL.
    if (name.isEmpty() || name.size() > 64 || name.startsWith("bo_") || name.front().isDigit()) {
        return false;
    }
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_') {
            return false;
        }
    }
    return true;
}

// Only names checked here reach SQL.
bool served_table(QSqlDatabase db, const QString& table) {
    if (!plain_name(table)) {
        return false;
    }
    QSqlQuery query(db);
    query.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.addBindValue(table);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

QString single_value(QSqlDatabase db, const QString& sql) {
    QSqlQuery query(db);
    // Empty for a failed query or a NULL result, so SUM over an empty table gives "" and not "0".
    if (!query.exec(sql) || !query.next() || query.value(0).isNull()) {
        return QString();
    }
    return query.value(0).toString();
}

QString id_sum(QSqlDatabase db, const QString& table) {
    return single_value(db, "SELECT SUM(id) FROM \"" + table + "\"");
}

QString newest_stamp(QSqlDatabase db, const QString& table) {
    return single_value(db, "SELECT MAX(bo_stamp) FROM \"" + table + "\"");
}

// A member of the change request's JSON value ({"dt_edit":"...","hash_sum":"..."}), as the terminal
// writes it: compact, string members.
QString json_member(const QString& json, const QString& name) {
    const QString key = "\"" + name + "\":\"";
    const qsizetype from = json.indexOf(key);
    if (from < 0) {
        return QString();
    }
    const qsizetype start = from + key.size();
    const qsizetype end = json.indexOf('"', start);
    // {"dt_edit":"5","hash_sum":"12"} gives "5" for dt_edit; an absent member or a missing closing
    // quote gives "".
    return end < 0 ? QString() : json.mid(start, end - start);
}

bool never_loaded(const QString& stamp) {
    return stamp.isEmpty() || stamp == "0";
}

QString escaped(const QVariant& value) {
    if (value.isNull()) {
        return QString();
    }
    // "\r\n" is replaced before "\n" so no stray "\r" is left; line breaks and ";" would otherwise
    // break the row and field layout.
    return value.toString().replace("\r\n", "<enter>").replace('\n', "<enter>").replace(';', "<.,>");
}

}  // namespace

QString need_download(const QString& account_file, const form_fields& fields) {
    account_connection connection(account_file);
    QSqlDatabase db = connection.db();
    QString load;
    QString remove;
    for (const auto& [table, json] : fields.pairs()) {
        if (!served_table(db, table)) {
            continue;
        }
        const QString stamp = json_member(json, "dt_edit");
        const QString terminal_sum = json_member(json, "hash_sum");
        const QString account_sum = id_sum(db, table);
        // Load when the account has rows and the terminal never loaded the table or holds an older
        // stamp; stamps are compared as text.
        if (!account_sum.isEmpty() && (never_loaded(stamp) || stamp < newest_stamp(db, table))) {
            load += table + ";";
        }
        // Deletions are flagged only for a table loaded before whose id sums differ, for example
        // 15 on the terminal against 12 after row 3 of ids 1 to 5 was removed.
        if (!never_loaded(stamp) && !terminal_sum.isEmpty() && terminal_sum != account_sum) {
            remove += table + ";";
        }
    }
    // For example "t1;t2;*t3;": tables to load, then "*", then tables with rows to delete; just
    // "*" when nothing is needed.
    return load + "*" + remove;
}

QString ids_to_delete(const QString& account_file, const QString& table, const QString& index_array) {
    account_connection connection(account_file);
    QSqlDatabase db = connection.db();
    if (!served_table(db, table)) {
        return "error";
    }
    QStringList gone;
    QSqlQuery query(db);
    // Prepared once and run again for each id; only the table name is pasted into the text.
    query.prepare("SELECT count(*) FROM \"" + table + "\" WHERE id = ?");
    for (const QString& piece : index_array.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        // One bad id fails the whole request.
        if (!ok) {
            return "error";
        }
        query.addBindValue(id);
        if (!query.exec() || !query.next()) {
            return "error";
        }
        // The reply lists the ids the account no longer has: "1,2,9" with only 9 gone gives "9".
        if (query.value(0).toInt() == 0) {
            gone.append(QString::number(id));
        }
    }
    return gone.join(',');
}

QString remains(const QString& account_file, const QString& warehouseid, const QString& rid) {
    account_connection connection(account_file);
    QSqlQuery query(connection.db());
    query.setForwardOnly(true);
    query.prepare(
        "SELECT item_id, quantity, warehouseid, parentid, id FROM temp_remains WHERE warehouseid = ? AND id "
        "> ? ORDER BY id");
    // Text that is not a number becomes 0, so an empty rid asks for every row with an id above 0.
    query.addBindValue(warehouseid.toLongLong());
    query.addBindValue(rid.toLongLong());
    if (!query.exec()) {
        return "error";
    }
    QStringList lines;
    while (query.next()) {
        // Seven fields per line: item, quantity, warehouse, parent, the fixed seed stamp, the row
        // id and the constant "1".
        lines.append(QStringList{query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toString(), query.value(3).toString(),
                                 change_stamps::seed_stamp, query.value(4).toString(), "1"}
                         .join(';'));
    }
    return lines.isEmpty() ? QString("empty") : lines.join("\r\n");
}

// State that open builds and each later read call continues from.
struct table_stream::impl {
    std::optional<account_connection> connection;
    std::optional<QSqlQuery> query;  // positioned on the next row to send
    QList<int> sent;                 // the columns sent, in table order
    int stamp_column = -1;
    QString header;
    bool header_sent = false;
    bool finished = false;
    qint64 rows_sent = 0;
};

table_stream::table_stream() : d_(std::make_unique<impl>()) {}

// The query goes before the connection it runs on, the reverse of the order in which they were
// made.
table_stream::~table_stream() {
    d_->query.reset();
    d_->connection.reset();
}

std::unique_ptr<table_stream> table_stream::open(const QString& account_file, const QString& table,
                                                 const QString& sync_dt, QString* reply) {
    std::unique_ptr<table_stream> stream(new table_stream());
    impl& d = *stream->d_;
    d.connection.emplace(account_file);
    QSqlDatabase db = d.connection->db();
    *reply = "empty";
    if (!served_table(db, table)) {
        return nullptr;
    }
    d.query.emplace(db);
    // Forward only: the driver would otherwise keep every row it has read.
    d.query->setForwardOnly(true);
    const bool everything = never_loaded(sync_dt);
    // Without a stamp every row is read; otherwise only rows stamped after it, ordered by stamp
    // and then id.
    d.query->prepare("SELECT * FROM \"" + table + "\"" + (everything ? "" : " WHERE bo_stamp > ?") +
                     " ORDER BY bo_stamp, id");
    if (!everything) {
        d.query->addBindValue(sync_dt);
    }
    if (!d.query->exec()) {
        *reply = "error";
        return nullptr;
    }
    // No rows gives nullptr with reply "empty", as does an unserved table; only a failed query
    // gives "error".
    if (!d.query->next()) {
        return nullptr;
    }
    // The search copies are the terminal's own and the stamp goes last: neither is a column it gets.
    QStringList header;
    const QSqlRecord record = d.query->record();
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        if (name == change_stamps::column) {
            d.stamp_column = i;
        } else if (!name.startsWith("search_")) {
            d.sent.append(i);
            header.append(name);
        }
    }
    // The header ends in "dt_edit", the field that read() appends last from the stamp column.
    d.header = header.join(';') + ";dt_edit";
    // A stream with an empty reply means rows follow.
    reply->clear();
    return stream;
}

int table_stream::read(QByteArray* out, int max_rows) {
    impl& d = *d_;
    // The header goes out with the first read only, and each row is preceded by "\r\n", so the
    // output never ends in a line break.
    if (!d.header_sent) {
        out->append(d.header.toUtf8());
        d.header_sent = true;
    }
    int rows = 0;
    QStringList values;
    // The query already stands on an unsent row, left there by open or the previous call; stepping
    // past the last row sets finished.
    while (rows < max_rows && !d.finished) {
        values.clear();
        for (const int i : std::as_const(d.sent)) {
            values.append(escaped(d.query->value(i)));
        }
        values.append(d.query->value(d.stamp_column).toString());
        out->append("\r\n");
        out->append(values.join(';').toUtf8());
        ++rows;
        ++d.rows_sent;
        d.finished = !d.query->next();
    }
    return rows;
}

bool table_stream::finished() const {
    return d_->finished;
}

qint64 table_stream::rows_sent() const {
    return d_->rows_sent;
}

}  // namespace sync_replies
