#include "document_store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "account_connection.h"

namespace document_store {

const char* const path = "/front/php_local/recieveDoc.php";

namespace {

using members = QStringList;

// One kind of stored row: its table, the JSON members it keeps, each in a text column of the same name
// (the terminal's own "id" is kept as local_id, the table's id being the cloud id), and the member that,
// with the workplace and the local id, tells one document from another. Lines of an order have no key
// of their own: they belong to their order and are replaced with it.
struct row_kind {
    QString table;
    members fields;
    QString time_member;  // empty for the lines of an order
    QString extra_columns;
    qint64 first_id = 1;
};

const row_kind shifts{
    "bo_shifts",
    {"id", "employee_id", "dt_open", "dt_closed", "closed", "idautomated_point", "note", "id_workplace"},
    "dt_open",
    "",
    1501};
const row_kind orders{
    "bo_orders",
    {"id",          "id_out",           "parent_id",    "creation_dt",     "change_id",
     "employee_id", "client_id",        "object_id",    "payment_id",      "service_percent",
     "service_sum", "discount_percent", "discount_sum", "dt_close",        "guest_count",
     "printed",     "closed",           "total_sum",    "sum_from_client", "idautomated_point",
     "wp_id",       "emp_pay",          "ofd_number",   "cash_type",       "discount_id"},
    "creation_dt",
    "paid integer NOT NULL DEFAULT 0",
    5001};
const row_kind order_lines{
    "bo_order_lines",
    {"id", "parent_id", "item_id", "sum", "count", "price", "dt", "printed", "printer_id", "complex", "note",
     "service_sum", "discount_sum", "measure_id", "coocked", "sale_sum"},
    "",
    "order_id integer NOT NULL, position integer NOT NULL"};
const row_kind price_types{"bo_order_price_types",
                           {"orderid", "isgroup", "pricetypeid", "sum_client", "sum"},
                           "",
                           "order_id integer NOT NULL, position integer NOT NULL"};
const row_kind actions{
    "bo_strange_actions",
    {"id", "dt", "action", "descr", "order_id", "item_id", "order_value", "change_id", "empid"},
    "dt",
    "",
    9001};
const row_kind logs{"bo_logs", {"id", "dt", "id_employee", "descr", "type"}, "dt", "", 20001};
const row_kind messages{
    "bo_manager_messages", {"id", "dt", "msg", "title_msg", "change_id", "workplace_id"}, "dt", "", 30001};
const row_kind time_records{
    "bo_time_records", {"id", "dt", "state", "id_employee", "id_location", "id_pointurv"}, "dt", "", 40001};

const row_kind* const all_kinds[] = {&shifts,  &orders, &order_lines, &price_types,
                                     &actions, &logs,   &messages,    &time_records};

// An open order is sent without its fiscal number: those two columns keep what a paid upload left.
members open_order_members() {
    members fields = orders.fields;
    fields.removeAll("ofd_number");
    fields.removeAll("cash_type");
    return fields;
}

QString column(const QString& member) {
    return "\"" + (member == "id" ? QString("local_id") : member) + "\"";
}

QString create_statement(const row_kind& kind) {
    QStringList columns = {"id integer PRIMARY KEY AUTOINCREMENT NOT NULL"};
    if (!kind.time_member.isEmpty()) {
        columns << "wpid integer NOT NULL"
                << "received datetime";
    }
    if (!kind.extra_columns.isEmpty()) {
        columns << kind.extra_columns;
    }
    for (const QString& member : kind.fields) {
        columns << column(member) + " text";
    }
    if (!kind.time_member.isEmpty()) {
        columns << "UNIQUE (wpid, local_id, " + column(kind.time_member) + ")";
    }
    return "CREATE TABLE IF NOT EXISTS " + kind.table + " (" + columns.join(", ") + ")";
}

// A document as received: its rows (one, or a batch) and, for an order, its lines and price-type rows.
struct parsed_document {
    std::vector<QJsonObject> rows;
    std::vector<QJsonObject> lines;
    std::vector<QJsonObject> price_types;
};

// The JSON object of `text` when it has every member of `wanted` as a string.
std::optional<QJsonObject> object_of(const QString& text, const members& wanted) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    for (const QString& member : wanted) {
        if (!object.value(member).isString()) {
            return std::nullopt;
        }
    }
    return object;
}

// A row that is a document of its own must say whose it is: its local id and its time.
bool keyed(const QJsonObject& row, const row_kind& kind) {
    return !row.value("id").toString().isEmpty() && !row.value(kind.time_member).toString().isEmpty();
}

// The objects of the fields `prefix`0 … `prefix`<n-1>, n being the value of `count_field`. None when the
// count is not a number, a field is missing or repeated, one beyond the count is there, or an object
// lacks a member.
std::optional<std::vector<QJsonObject>> numbered(const form_fields& fields, const QString& prefix,
                                                 const QString& count_field, const members& wanted) {
    static const QRegularExpression count_pattern("^(0|[1-9][0-9]{0,4})$");
    const QString count_text = fields.value(count_field);
    if (!fields.has(count_field) || !count_pattern.match(count_text).hasMatch()) {
        return std::nullopt;
    }
    std::vector<std::optional<QJsonObject>> found(size_t(count_text.toInt()));
    const QRegularExpression name("^" + QRegularExpression::escape(prefix) + "([0-9]+)$");
    for (const auto& [field, value] : fields.pairs()) {
        const QRegularExpressionMatch match = name.match(field);
        if (!match.hasMatch()) {
            continue;
        }
        bool number = false;
        const int index = match.captured(1).toInt(&number);
        if (!number || match.captured(1) != QString::number(index) || size_t(index) >= found.size() ||
            found[size_t(index)]) {
            return std::nullopt;
        }
        found[size_t(index)] = object_of(value, wanted);
        if (!found[size_t(index)]) {
            return std::nullopt;
        }
    }
    std::vector<QJsonObject> objects;
    for (const std::optional<QJsonObject>& object : found) {
        if (!object) {
            return std::nullopt;
        }
        objects.push_back(*object);
    }
    return objects;
}

std::optional<parsed_document> single(const form_fields& fields, const QString& field, const row_kind& kind) {
    if (!fields.has(field)) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> row = object_of(fields.value(field), kind.fields);
    if (!row || !keyed(*row, kind)) {
        return std::nullopt;
    }
    return parsed_document{{*row}, {}, {}};
}

std::optional<parsed_document> batch(const form_fields& fields, const QString& prefix, const row_kind& kind) {
    std::optional<std::vector<QJsonObject>> rows = numbered(fields, prefix, "item_count", kind.fields);
    if (!rows) {
        return std::nullopt;
    }
    for (const QJsonObject& row : *rows) {
        if (!keyed(row, kind)) {
            return std::nullopt;
        }
    }
    return parsed_document{std::move(*rows), {}, {}};
}

// The price-type rows come only with an order paid without a single payment type; when they come their
// count must match.
std::optional<parsed_document> order(const form_fields& fields, const members& header, bool paid) {
    if (!fields.has("value")) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> row = object_of(fields.value("value"), header);
    if (!row || !keyed(*row, orders)) {
        return std::nullopt;
    }
    std::optional<std::vector<QJsonObject>> lines =
        numbered(fields, "item", "item_count", order_lines.fields);
    if (!lines) {
        return std::nullopt;
    }
    parsed_document document{{*row}, std::move(*lines), {}};
    const bool has_price_types = fields.has("type_price_count") || fields.has("t_order_price_type0");
    if (paid && has_price_types) {
        std::optional<std::vector<QJsonObject>> rows =
            numbered(fields, "t_order_price_type", "type_price_count", price_types.fields);
        if (!rows) {
            return std::nullopt;
        }
        document.price_types = std::move(*rows);
    }
    return document;
}

// What each "type" is: how its fields are read, where its rows go, and what the terminal is told.
struct document_kind {
    const row_kind* rows;
    members header;           // the members kept of each row
    std::optional<int> paid;  // orders: 1 paid, 0 open
    bool is_batch;            // the reply lists every row's id
    QString refusal;          // the answer to a document it can't take
    std::function<std::optional<parsed_document>(const form_fields&)> parse;
};

const std::map<QString, document_kind>& document_kinds() {
    static const std::map<QString, document_kind> kinds = {
        {"d_changes",
         {&shifts, shifts.fields, std::nullopt, false, "empty",
          [](const form_fields& f) { return single(f, "value", shifts); }}},
        {"d_order",
         {&orders, orders.fields, 1, false, "err",
          [](const form_fields& f) { return order(f, orders.fields, true); }}},
        {"d_order_online",
         {&orders, open_order_members(), 0, false, "err",
          [](const form_fields& f) { return order(f, open_order_members(), false); }}},
        {"z_strange_actions",
         {&actions, actions.fields, std::nullopt, true, "",
          [](const form_fields& f) { return batch(f, "actions", actions); }}},
        {"z_logs",
         {&logs, logs.fields, std::nullopt, true, "",
          [](const form_fields& f) { return batch(f, "logs", logs); }}},
        {"z_manage_msg",
         {&messages, messages.fields, std::nullopt, false, "error",
          [](const form_fields& f) { return single(f, "managerMsg", messages); }}},
        {"d_urv_transactions",
         {&time_records, time_records.fields, std::nullopt, false, "empty",
          [](const form_fields& f) { return single(f, "value", time_records); }}},
    };
    return kinds;
}

// Writes rows on one connection, inside the caller's transaction; the first failure is kept in error.
class row_writer {
public:
    explicit row_writer(QSqlDatabase db) : db_(std::move(db)) {}
    QString error() const { return error_; }

    // The cloud id of the row with this row's key, its columns set from the row; a new row when there is
    // none yet.
    std::optional<qint64> keep(const row_kind& kind, const members& fields, int wpid, const QJsonObject& row,
                               std::optional<int> paid) {
        QSqlQuery query(db_);
        query.prepare("SELECT id FROM " + kind.table + " WHERE wpid = ? AND local_id = ? AND " +
                      column(kind.time_member) + " = ?");
        query.addBindValue(wpid);
        query.addBindValue(row.value("id").toString());
        query.addBindValue(row.value(kind.time_member).toString());
        if (!run(query)) {
            return std::nullopt;
        }
        QStringList columns = {"received"};
        QVariantList values = {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")};
        if (paid) {
            columns << "paid";
            values << *paid;
        }
        for (const QString& member : fields) {
            columns << column(member);
            values << row.value(member).toString();
        }
        if (query.next()) {
            const qint64 id = query.value(0).toLongLong();
            query.prepare("UPDATE " + kind.table + " SET " + columns.join(" = ?, ") + " = ? WHERE id = ?");
            values << id;
            bind_all(query, values);
            return run(query) ? std::optional(id) : std::nullopt;
        }
        columns.prepend("wpid");
        values.prepend(wpid);
        query.prepare("INSERT INTO " + kind.table + " (" + columns.join(", ") + ") VALUES (" +
                      QStringList(columns.size(), "?").join(", ") + ")");
        bind_all(query, values);
        if (!run(query)) {
            return std::nullopt;
        }
        return query.lastInsertId().toLongLong();
    }

    // The order's lines (or price-type rows) become `rows`, in their order.
    bool replace_lines(const row_kind& kind, qint64 order_id, const std::vector<QJsonObject>& rows) {
        QSqlQuery query(db_);
        query.prepare("DELETE FROM " + kind.table + " WHERE order_id = ?");
        query.addBindValue(order_id);
        if (!run(query)) {
            return false;
        }
        QStringList columns = {"order_id", "position"};
        for (const QString& member : kind.fields) {
            columns << column(member);
        }
        query.prepare("INSERT INTO " + kind.table + " (" + columns.join(", ") + ") VALUES (" +
                      QStringList(columns.size(), "?").join(", ") + ")");
        for (size_t position = 0; position < rows.size(); ++position) {
            QVariantList values = {order_id, qint64(position)};
            for (const QString& member : kind.fields) {
                values << rows[position].value(member).toString();
            }
            bind_all(query, values);
            if (!run(query)) {
                return false;
            }
        }
        return true;
    }

private:
    static void bind_all(QSqlQuery& query, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i) {
            query.bindValue(i, values.at(i));
        }
    }
    bool run(QSqlQuery& query) {
        if (query.exec()) {
            return true;
        }
        error_ = query.lastError().text();
        return false;
    }

    QSqlDatabase db_;
    QString error_;
};

// The ids the terminal is told, or none when the document could not be kept (the transaction is undone).
std::optional<QStringList> keep_document(QSqlDatabase db, const document_kind& kind, int wpid,
                                         const parsed_document& document, QString* error) {
    if (!db.transaction()) {
        *error = db.lastError().text();
        return std::nullopt;
    }
    row_writer writer(db);
    QStringList ids;
    for (const QJsonObject& row : document.rows) {
        const std::optional<qint64> id = writer.keep(*kind.rows, kind.header, wpid, row, kind.paid);
        const bool kept =
            id && (!kind.paid || (writer.replace_lines(order_lines, *id, document.lines) &&
                                  writer.replace_lines(price_types, *id, document.price_types)));
        if (!kept) {
            *error = writer.error();
            db.rollback();
            return std::nullopt;
        }
        ids << QString::number(*id);
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        return std::nullopt;
    }
    return ids;
}

// One document at a time: two copies of one document arriving together still get one row.
std::mutex& writing() {
    static std::mutex mutex;
    return mutex;
}

// The account as this server thread keeps documents in it: one connection per thread, kept open while the
// thread works on the same file, its tables made once. A connection opened and closed for every document
// made SQLite read the schema again each time and, as the last connection closed, copy its write-ahead log
// into the file and delete it, with three flushes to disk per document. With synchronous=NORMAL, as the
// terminal's own database, a commit survives a crash of the program and the log reaches the disk at
// checkpoints.
QSqlDatabase document_connection(const QString& account_file, QString* error) {
    struct kept {
        QString file;
        std::unique_ptr<account_connection> account;
    };
    thread_local kept connection;
    if (connection.account && connection.file == account_file && connection.account->db().isOpen()) {
        return connection.account->db();
    }
    connection.account.reset();
    auto account = std::make_unique<account_connection>(account_file);
    if (!account->db().isOpen()) {
        *error = account->db().lastError().text();
        return {};
    }
    QSqlQuery pragma(account->db());
    if (!pragma.exec("PRAGMA synchronous=NORMAL")) {
        *error = pragma.lastError().text();
        return {};
    }
    if (!create_tables(account->db(), error)) {
        return {};
    }
    connection = {account_file, std::move(account)};
    return connection.account->db();
}

}  // namespace

bool create_tables(QSqlDatabase db, QString* error) {
    QSqlQuery query(db);
    for (const row_kind* kind : all_kinds) {
        if (!query.exec(create_statement(*kind))) {
            *error = query.lastError().text();
            return false;
        }
    }
    for (const row_kind* kind : {&order_lines, &price_types}) {
        if (!query.exec("CREATE INDEX IF NOT EXISTS " + kind->table + "_order_idx ON " + kind->table +
                        " (order_id)")) {
            *error = query.lastError().text();
            return false;
        }
    }
    // sqlite_sequence holds the last id handed out by each AUTOINCREMENT table; a table that has not
    // handed one out yet starts from its kind's range.
    query.prepare(
        "INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? "
        "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?)");
    for (const row_kind* kind : all_kinds) {
        query.addBindValue(kind->table);
        query.addBindValue(kind->first_id - 1);
        query.addBindValue(kind->table);
        if (!query.exec()) {
            *error = query.lastError().text();
            return false;
        }
    }
    return true;
}

QString receive_reply(const QString& account_file, int wpid, const form_fields& fields) {
    const auto found = document_kinds().find(fields.value("type"));
    if (found == document_kinds().end()) {
        return "error";
    }
    const document_kind& kind = found->second;
    const std::optional<parsed_document> document = kind.parse(fields);
    if (!document) {
        return kind.refusal;
    }
    std::lock_guard lock(writing());
    QString error;
    std::optional<QStringList> ids;
    const QSqlDatabase db = document_connection(account_file, &error);
    if (db.isOpen()) {
        ids = keep_document(db, kind, wpid, *document, &error);
    }
    if (!ids) {
        std::fprintf(stderr, "recieveDoc %s: %s\n", found->first.toUtf8().constData(),
                     error.toUtf8().constData());
        return kind.refusal;
    }
    return kind.is_batch ? ids->join(';') : ids->value(0);
}

int count(const QString& account_file, const QString& kind) {
    const auto found = document_kinds().find(kind);
    if (found == document_kinds().end()) {
        return -1;
    }
    QString sql = "SELECT count(*) FROM " + found->second.rows->table;
    if (found->second.paid) {
        sql += " WHERE paid = " + QString::number(*found->second.paid);
    }
    std::lock_guard lock(writing());
    account_connection account(account_file);
    QString error;
    QSqlQuery query(account.db());
    if (!account.db().isOpen() || !create_tables(account.db(), &error) || !query.exec(sql) || !query.next()) {
        return -1;
    }
    return query.value(0).toInt();
}

}  // namespace document_store
