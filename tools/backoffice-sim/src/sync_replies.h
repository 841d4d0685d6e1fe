#pragma once

// Replies of the synchronisation download, answered from the account database: which tables a terminal
// should load or check for removals, a table's rows, the ids it no longer has, stock balances.
//
// The account keeps no change history: every row carries the same change stamp, `seed_stamp`. A table
// whose stamp the terminal already holds has nothing new for it; an id sum that differs from the
// account's means rows to remove. Only the reference tables of the terminal's schema are served; the
// back office's own "bo_" tables never are.
//
// Kept in this header so the simulator's source list stays as it is.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <atomic>

#include "form_fields.h"

namespace sync_replies {

inline const QString seed_stamp = "2024-03-01 00:00:00";

// A connection of its own to the account file for one reply.
class account_connection {
public:
    explicit account_connection(const QString& file) {
        static std::atomic<int> counter{0};
        name_ = QString("backoffice_sync_%1").arg(counter++);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        db.open();
    }
    ~account_connection() {
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    account_connection(const account_connection&) = delete;
    account_connection& operator=(const account_connection&) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
};

inline bool plain_name(const QString& name) {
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
inline bool served_table(QSqlDatabase db, const QString& table) {
    if (!plain_name(table)) {
        return false;
    }
    QSqlQuery query(db);
    query.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.addBindValue(table);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

inline QString id_sum(QSqlDatabase db, const QString& table) {
    QSqlQuery query(db);
    if (!query.exec("SELECT SUM(id) FROM \"" + table + "\"") || !query.next() || query.value(0).isNull()) {
        return QString();
    }
    return query.value(0).toString();
}

// A member of the change request's JSON value ({"dt_edit":"...","hash_sum":"..."}), as the terminal
// writes it: compact, string members.
inline QString json_member(const QString& json, const QString& name) {
    const QString key = "\"" + name + "\":\"";
    const qsizetype from = json.indexOf(key);
    if (from < 0) {
        return QString();
    }
    const qsizetype start = from + key.size();
    const qsizetype end = json.indexOf('"', start);
    return end < 0 ? QString() : json.mid(start, end - start);
}

// "load;list;*removal;list;": a table loads when the terminal's stamp is older than the account's,
// and is checked for removals when its id sum differs.
inline QString need_download(const QString& account_file, const form_fields& fields) {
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
        const bool never_loaded = stamp.isEmpty() || stamp == "0";
        if (!account_sum.isEmpty() && (never_loaded || stamp < seed_stamp)) {
            load += table + ";";
        }
        if (!never_loaded && !terminal_sum.isEmpty() && terminal_sum != account_sum) {
            remove += table + ";";
        }
    }
    return load + "*" + remove;
}

inline QString escaped(const QVariant& value) {
    if (value.isNull()) {
        return QString();
    }
    return value.toString().replace("\r\n", "<enter>").replace('\n', "<enter>").replace(';', "<.,>");
}

// Header "col;...;dt_edit" then one line per row ending in its stamp; "empty" when nothing is newer.
inline QString table_rows(const QString& account_file, const QString& table, const QString& sync_dt) {
    account_connection connection(account_file);
    QSqlDatabase db = connection.db();
    if (!served_table(db, table)) {
        return "empty";
    }
    if (!sync_dt.isEmpty() && sync_dt != "0" && sync_dt >= seed_stamp) {
        return "empty";
    }
    QSqlQuery query(db);
    if (!query.exec("SELECT * FROM \"" + table + "\" ORDER BY id")) {
        return "error";
    }
    // The search copies are the terminal's own; the cloud never sends them.
    QList<int> sent;
    QStringList header;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        if (!record.fieldName(i).startsWith("search_")) {
            sent.append(i);
            header.append(record.fieldName(i));
        }
    }
    QStringList lines{header.join(';') + ";dt_edit"};
    while (query.next()) {
        QStringList values;
        for (const int i : sent) {
            values.append(escaped(query.value(i)));
        }
        lines.append(values.join(';') + ";" + seed_stamp);
    }
    return lines.size() == 1 ? QString("empty") : lines.join("\r\n");
}

// The ids of `index_array` the account's table no longer has, comma-separated.
inline QString ids_to_delete(const QString& account_file, const QString& table, const QString& index_array) {
    account_connection connection(account_file);
    QSqlDatabase db = connection.db();
    if (!served_table(db, table)) {
        return "error";
    }
    QStringList gone;
    QSqlQuery query(db);
    query.prepare("SELECT count(*) FROM \"" + table + "\" WHERE id = ?");
    for (const QString& piece : index_array.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (!ok) {
            return "error";
        }
        query.addBindValue(id);
        if (!query.exec() || !query.next()) {
            return "error";
        }
        if (query.value(0).toInt() == 0) {
            gone.append(QString::number(id));
        }
    }
    return gone.join(',');
}

// Balances of a warehouse after row `rid`: "item_id;quantity;warehouseid;parentid;stamp;rid;1" lines.
inline QString remains(const QString& account_file, const QString& warehouseid, const QString& rid) {
    account_connection connection(account_file);
    QSqlQuery query(connection.db());
    query.prepare(
        "SELECT item_id, quantity, warehouseid, parentid, id FROM temp_remains WHERE warehouseid = ? AND id "
        "> ? "
        "ORDER BY id");
    query.addBindValue(warehouseid.toLongLong());
    query.addBindValue(rid.toLongLong());
    if (!query.exec()) {
        return "error";
    }
    QStringList lines;
    while (query.next()) {
        lines.append(QStringList{query.value(0).toString(), query.value(1).toString(),
                                 query.value(2).toString(), query.value(3).toString(), seed_stamp,
                                 query.value(4).toString(), "1"}
                         .join(';'));
    }
    return lines.isEmpty() ? QString("empty") : lines.join("\r\n");
}

}  // namespace sync_replies
