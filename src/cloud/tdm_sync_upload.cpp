/*
 * Uploads the rows this terminal produced to the cloud's document endpoint and records the cloud's
 * answer in each row. reverseSync runs the steps in a fixed order. Each step selects rows whose
 * link column is NULL, turns them into form fields of JSON objects keyed by the select's column
 * aliases, calls online() before posting, and writes the id parsed from the reply back into the
 * row. The steps share the internet-failure counter, the flag that decides whether "dt_send" is
 * written, and a cache of statements prepared on the main connection for that one run. The free
 * functions parse replies and normalise line breaks.
 */
#include "cloud/tdm_sync_upload.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "cloud/form_encoding.h"
#include "cloud/json_value.h"
#include "cloud/sync_reply.h"
#include "cloud/sync_sql.h"
#include "cloud/tdm_http.h"
#include "data/bound_query.h"
#include "data/c_base.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "data/schema_guard.h"

namespace {
// Every request of every step is posted to this one path.
const QString kDocumentPath = "/front/php_local/recieveDoc.php";
// Passed as the last argument of each postQuery call.
constexpr int kRequestLimitMs = 10000;
// The run ends at the internet check that fails once more than this.
constexpr int kAllowedFailures = 3;
// Used as the LIMIT of suspicious actions, log lines and manager messages. Shifts, orders and time
// records are read without a limit.
constexpr int kBatchRows = 100;
// Longer action-log lines stay on the terminal.
constexpr int kLogTextLimit = 254;
// Line breaks in shift fields, order-line notes and time-record fields become this text before
// they are sent.
const QString kBreak = "<br>";

using members = std::vector<std::pair<QString, QString>>;

// The rows of a prepared select run with `values`, each as its columns' names and texts in select order
// (NULL gives ""). The query is finished afterwards, so that it holds no read open on the database.
std::optional<std::vector<members>> rows_of(QSqlQuery& query, const QVariantList& values, QString* error) {
    // Values are bound by position, so `values` must follow the order of the "?" placeholders in
    // the SQL.
    for (int i = 0; i < values.size(); ++i) {
        query.bindValue(i, values.at(i));
    }
    if (!query.exec()) {
        *error = sql_error_text(query.lastError());
        return std::nullopt;
    }
    std::vector<members> rows;
    // The record is read once after exec. Its field names are the select's aliases, which later
    // become the JSON keys.
    const QSqlRecord record = query.record();
    while (query.next()) {
        members row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            // A NULL number would read as "0" from some drivers.
            const QVariant value = query.value(i);
            row.emplace_back(record.fieldName(i), value.isNull() ? QString() : value.toString());
        }
        rows.push_back(std::move(row));
    }
    query.finish();
    return rows;
}

// The same of a select prepared for this one run.
std::optional<std::vector<members>> read_rows(QSqlDatabase db, const QString& sql, const QVariantList& values,
                                              QString* error) {
    // A fresh query is prepared for each call. This suits the selects each step runs only once;
    // per-document selects go through statement() instead.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        *error = sql_error_text(query.lastError());
        return std::nullopt;
    }
    return rows_of(query, values, error);
}

// Returns the first entry with that name. An absent name gives "", the same as a NULL column.
QString member(const members& row, const QString& name) {
    for (const auto& [key, value] : row) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// Works on a copy taken by value and replaces the breaks in every value, names untouched.
members with_breaks_replaced(members row, const QString& with) {
    for (auto& entry : row) {
        entry.second = replace_line_breaks(entry.second, with);
    }
    return row;
}

// Replaces every entry with that name, not just the first.
void replace_member(members& row, const QString& name, const QString& value) {
    for (auto& entry : row) {
        if (entry.first == name) {
            entry.second = value;
        }
    }
}

// For example, indexed("item", 0) gives "item0".
QString indexed(const QString& name, qsizetype index) {
    return name + QString::number(index);
}
}  // namespace

// Leading and trailing whitespace is trimmed first, so " 42 " gives 42. "-5", "12abc" and "" fail
// the pattern, and "0" fails the positive check. The 18-digit cap keeps toLongLong below the
// qint64 maximum.
std::optional<qint64> cloud_id_of(const QString& part) {
    static const QRegularExpression digits("^[0-9]{1,18}$");
    const QString text = part.trimmed();
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    const qint64 id = text.toLongLong();
    return id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<qint64> document_id_of(const QString& reply) {
    // A reply that reply_has_data rejects for "empty" gives nullopt. Otherwise only the text
    // before the first ';' is read, so "1234;x" gives 1234.
    const QStringList lines = reply_lines(reply);
    if (!reply_has_data(lines, "empty")) {
        return std::nullopt;
    }
    return cloud_id_of(reply.section(';', 0, 0));
}

QString replace_line_breaks(const QString& text, const QString& with) {
    // CR LF comes first in the alternation, so the pair counts as one break: "a\r\nb" with "<br>"
    // gives "a<br>b", not "a<br><br>b".
    static const QRegularExpression breaks("\r\n|\n|\r");
    // QString::replace works in place, so it runs on a copy of the const input.
    QString result = text;
    return result.replace(breaks, with);
}

sync_upload make_document_upload() {
    // A new uploader is built for each run, so its prepared statements and counters last only for
    // that run.
    return [](const sync_upload_context& context) {
        document_upload(context.http, context.db, context.logs, context.base_type).reverseSync();
    };
}

document_upload::document_upload(TDM_HTTP& http, QSqlDatabase db, QSqlDatabase logs, QString base_type)
    : http_(http), db_(db), logs_(logs), base_type_(std::move(base_type)) {}

bool document_upload::reverseSync() {
    // The counters start fresh for each run, since the object may be reused.
    failures_ = 0;
    sent_data_ = false;
    // Shifts go first because the order and suspicious-action selects read the shift's idlink. A
    // shift linked here is therefore already known to the later steps of the same run.
    for (auto step : {&document_upload::send_shifts, &document_upload::send_paid_orders,
                      &document_upload::send_strange_actions, &document_upload::send_open_orders,
                      &document_upload::send_logs, &document_upload::send_manager_messages,
                      &document_upload::send_time_records}) {
        // A give-up skips all remaining steps.
        if ((this->*step)() == step_end::give_up) {
            return false;
        }
    }
    // Only the shift, paid-order and time-record steps set sent_data_. Batches, open orders and
    // messages alone leave "dt_send" unchanged.
    if (sent_data_) {
        set_option("dt_send", format_date_time(clock_now()), db_);
    }
    return true;
}

// Each failed check adds one to failures_. give_up is set once the count passes kAllowedFailures:
// from 0, checks one to three return false alone, and the fourth also sets give_up. Steps reset
// the count at their start or after a stored link.
bool document_upload::online(bool* give_up) {
    *give_up = false;
    if (http_.check_internet_connection()) {
        return true;
    }
    ++failures_;
    diag_log("Попытка отправки " + QString::number(failures_));
    *give_up = failures_ > kAllowedFailures;
    return false;
}

QString document_upload::post(const QString& kind, const QStringList& fields) {
    // The document kind always goes first as the "type" field, then the caller's fields.
    QStringList all{form_line("type", kind)};
    all += fields;
    return http_.postQuery(kDocumentPath, all, {}, kRequestLimitMs);
}

// The map is keyed by the SQL text. operator[] inserts an empty slot on first lookup. A failed
// prepare leaves the slot empty, so a later call tries to prepare again. These statements belong
// to db_ only.
QSqlQuery* document_upload::statement(const QString& sql, QString* error) {
    std::unique_ptr<QSqlQuery>& query = statements_[sql];
    if (!query) {
        auto made = std::make_unique<QSqlQuery>(db_);
        made->setForwardOnly(true);
        if (!made->prepare(sql)) {
            *error = sql_error_text(made->lastError());
            return nullptr;
        }
        query = std::move(made);
    }
    return query.get();
}

// Like read_rows, but on the cached statement. rows_of finishes it after reading, so the next
// document can run it again.
std::optional<std::vector<document_upload::members>> document_upload::document_rows(
    const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery* query = statement(sql, error);
    if (!query) {
        return std::nullopt;
    }
    return rows_of(*query, values, error);
}

// Any base_type other than MySQL gets SQLite's datetime().
QString document_upload::date_text(const QString& expression) const {
    if (is_mysql(base_type_)) {
        return "DATE_FORMAT(" + expression + ", '%Y-%m-%d %H:%i:%s')";
    }
    return "datetime(" + expression + ")";
}

// The cloud id is bound as text and the local row id as a number. False whenever the update did
// not run or failed, and the failure is logged with `failure` in front.
bool document_upload::store_link(QSqlDatabase db, const QString& table, const QString& column,
                                 const QString& row_id, qint64 id, const QString& failure) {
    QString error;
    const QString sql = "UPDATE " + table + " SET " + column + " = ? WHERE id = ?";
    const QVariantList values{QString::number(id), row_id.toLongLong()};
    bool written = false;
    // A connection other than db_ cannot use the cached statements, so its update goes through
    // sync_exec.
    if (db.connectionName() != db_.connectionName()) {
        written = sync_exec(db, sql, values, &error);
    } else if (QSqlQuery* update = statement(sql, &error)) {
        update->bindValue(0, values.at(0));
        update->bindValue(1, values.at(1));
        written = update->exec();
        if (!written) {
            error = sql_error_text(update->lastError());
        }
        // Finished so the cached update holds nothing open on db_ between documents.
        update->finish();
    }
    if (!written) {
        diag_log(failure + error);
    }
    return written;
}

// Pairs run up to the shorter of the parts and the ids. For example, ids 7, 8, 9 with reply
// "501;err;503" give links (7,501) and (9,503), and row 8 stays pending. With no usable part it
// returns false without logging.
bool document_upload::store_batch_links(QSqlDatabase db, const QString& base_type, const QString& table,
                                        const QStringList& row_ids, const QString& reply,
                                        const QString& failure) {
    // The i-th part belongs to the i-th row sent; a part that is no id leaves its row pending.
    const QStringList parts = reply.split(';');
    std::vector<std::pair<qint64, qint64>> links;
    for (qsizetype i = 0; i < parts.size() && i < row_ids.size(); ++i) {
        if (const auto id = cloud_id_of(parts[i])) {
            links.emplace_back(row_ids[i].toLongLong(), *id);
        }
    }
    if (links.empty()) {
        return false;
    }
    QString error;
    sync_transaction transaction(db, base_type);
    // The && chain stops at the first failure: later updates and the commit are skipped, and the
    // error is logged once.
    bool written = transaction.begun(&error);
    for (const auto& [row, id] : links) {
        written = written && sync_exec(db, "UPDATE " + table + " SET idlink = ? WHERE id = ?",
                                       {QString::number(id), row}, &error);
    }
    written = written && transaction.commit(&error);
    if (!written) {
        diag_log(failure + error);
    }
    return written;
}

// An open shift's NULL dtclosed becomes the engine's placeholder: that fixed datetime text on
// MySQL, '' on SQLite. Both selects use cached statements because send_shifts reads each shift
// twice.
std::optional<QString> document_upload::shift_document(qint64 id, QString* error) {
    const QString open_shift = is_mysql(base_type_) ? "'0001-01-01 00:00:01'" : "''";
    const auto shifts =
        document_rows("SELECT id, employeeid AS employee_id, " + date_text("dtopen") + " AS dt_open, " +
                          "COALESCE(" + date_text("dtclosed") + ", " + open_shift +
                          ") AS dt_closed, closed, idautomated_point, idworkplace AS id_workplace "
                          "FROM d_changes WHERE id = ?",
                      {id}, error);
    if (!shifts || shifts->empty()) {
        return std::nullopt;
    }
    const members& shift = shifts->front();
    QString note;
    // The note is read separately. If that read fails, the error is logged and the shift still
    // goes with an empty note.
    const auto notes = document_rows("SELECT note FROM d_changes WHERE id = ?", {id}, error);
    if (!notes) {
        diag_log("Ошибка при отправке примечания к смене! " + *error);
    } else if (!notes->empty()) {
        // The note is the select's only column, so it is the first member of the first row.
        note = notes->front().front().second;
    }
    // The note goes between idautomated_point and id_workplace, the select's last column.
    members object(shift.begin(), shift.end() - 1);
    object.emplace_back("note", note);
    object.push_back(shift.back());
    // Line breaks are replaced in every value, the note included.
    return json_string_object(with_breaks_replaced(object, kBreak));
}

// Every unlinked shift in id order, each as its own request.
document_upload::step_end document_upload::send_shifts() {
    const QString failure = "Ошибка при выполнении запроса на установку idLink в смену ";
    QString error;
    const auto shifts =
        read_rows(db_, "SELECT id FROM d_changes WHERE idlink IS NULL ORDER BY id", {}, &error);
    if (!shifts) {
        diag_log(failure + error);
        return step_end::done;
    }
    for (const members& shift : *shifts) {
        const QString id = member(shift, "id");
        bool give_up = false;
        // Unlike the order steps, a failed check is retried at once for the same shift until it
        // passes or the run gives up.
        while (!online(&give_up)) {
            if (give_up) {
                return step_end::give_up;
            }
        }
        // A shift that can't be read is logged and skipped, and stays pending for the next run.
        const std::optional<QString> document = shift_document(id.toLongLong(), &error);
        if (!document) {
            diag_log(failure + error);
            continue;
        }
        const QString reply = post("d_changes", {form_line("value", *document)});
        diag_log("Ответ от отправки Смены № " + id + " " + reply);
        const auto cloud_id = document_id_of(reply);
        // A shift closed meanwhile is left pending, so that its closing reaches the cloud too.
        if (cloud_id && shift_document(id.toLongLong(), &error) == document &&
            store_link(db_, "d_changes", "idlink", id, *cloud_id, failure)) {
            sent_data_ = true;
        }
    }
    return step_end::done;
}

// Builds the header as "value", each line as "item0", "item1", ..., then "item_count", and, when
// asked, the price-type rows with their own count. Any failed read returns an empty list. A
// success always holds at least "value", so callers treat empty as failure.
QStringList document_upload::order_fields(const members& header, qint64 order_id, bool with_price_types,
                                          QString* error) {
    const auto lines = document_rows(
        "SELECT id, parentid AS parent_id, itemid AS item_id, sum, quantity AS count, price, " +
            date_text("dt") +
            " AS dt, printed, printerid AS printer_id, complex, note, servicesum AS service_sum, "
            "discountsum AS discount_sum, measure_id, coocked, salesum AS sale_sum "
            "FROM t_order WHERE orderid = ? ORDER BY id",
        {order_id}, error);
    if (!lines) {
        return {};
    }
    QStringList fields{form_line("value", json_string_object(header))};
    // Three lines give item0 to item2 and item_count=3.
    for (size_t i = 0; i < lines->size(); ++i) {
        members line = (*lines)[i];
        // Only each line's note has its breaks replaced; the other members go as read.
        replace_member(line, "note", replace_line_breaks(member(line, "note"), kBreak));
        fields += form_line(indexed("item", i), json_string_object(line));
    }
    fields += form_line("item_count", QString::number(lines->size()));
    // Price types are added only when the caller asks. send_paid_orders asks when payment_id is
    // "0".
    if (!with_price_types) {
        return fields;
    }
    const auto price_types = document_rows(
        "SELECT orderid, isgroup, pricetypeid, sum_client, sum FROM t_order_price_type "
        "WHERE orderid = ? ORDER BY id",
        {order_id}, error);
    if (!price_types) {
        return {};
    }
    for (size_t i = 0; i < price_types->size(); ++i) {
        fields += form_line(indexed("t_order_price_type", i), json_string_object((*price_types)[i]));
    }
    fields += form_line("type_price_count", QString::number(price_types->size()));
    return fields;
}

// Adds `tail`'s columns, `joins` and `where` to the shared header select. The shared part includes
// the shift's cloud id as change_id, which is "" while the shift is unlinked.
QString document_upload::order_select(const QString& tail, const QString& joins, const QString& where) const {
    // A child order names its parent by the parent's local id and creation time together.
    const QString parent =
        "CASE WHEN o.parentid > 0 THEN " +
        sql_concat(base_type_, "o.parentid", "COALESCE(" + date_text("p.creationdt") + ", '')") +
        " ELSE '0' END";
    return "SELECT o.id, o.idout AS id_out, " + parent + " AS parent_id, " + date_text("o.creationdt") +
           " AS creation_dt, c.idlink AS change_id, o.employeeid AS employee_id, o.clientid AS client_id, "
           "o.objectid AS object_id, o.paymentid AS payment_id, o.servicepercent AS service_percent, "
           "o.servicesum AS service_sum, o.discountpercent AS discount_percent, o.discountsum AS "
           "discount_sum, " +
           date_text("o.dtclose") +
           " AS dt_close, o.guestcount AS guest_count, o.printed, o.closed, o.totalsum AS total_sum, "
           "o.sumfromclient AS sum_from_client, o.idautomated_point, o.wpid AS wp_id, o.emp_pay, " +
           tail +
           " FROM d_order o LEFT JOIN d_changes c ON c.id = o.changeid LEFT JOIN d_order p ON p.id = "
           "o.parentid " +
           joins + " WHERE " + where + " ORDER BY o.id";
}

// Closed, unlinked orders with an employee above zero, each as its own request.
document_upload::step_end document_upload::send_paid_orders() {
    const QString failure = "Ошибка при выполнении запроса на установку idLink d_order ";
    QString error;
    const auto orders =
        read_rows(db_,
                  order_select("n.ofd_number, n.cash_type, o.discountid AS discount_id",
                               "LEFT JOIN d_ofd_numbers n ON n.id = "
                               "(SELECT MAX(f.id) FROM d_ofd_numbers f WHERE f.order_id = o.id)",
                               "o.closed = 1 AND o.idlink IS NULL AND o.employeeid > 0"),
                  {}, &error);
    if (!orders) {
        diag_log(failure + error);
        return step_end::done;
    }
    for (const members& header : *orders) {
        const QString id = member(header, "id");
        bool give_up = false;
        // One check per order: a failed check skips that order, which stays pending for the next
        // run.
        if (!online(&give_up)) {
            if (give_up) {
                return step_end::give_up;
            }
            continue;
        }
        const QStringList fields =
            order_fields(header, id.toLongLong(), member(header, "payment_id") == "0", &error);
        if (fields.isEmpty()) {
            diag_log(failure + error);
            continue;
        }
        const QString reply = post("d_order", fields);
        diag_log("Ответ от отправки Чека № " + id + ":" + member(header, "id_out") + " " + reply);
        const auto cloud_id = document_id_of(reply);
        if (cloud_id && store_link(db_, "d_order", "idlink", id, *cloud_id, failure)) {
            sent_data_ = true;
            // A stored link resets the count, so giving up needs more than three failed checks
            // since the last success.
            failures_ = 0;
        }
    }
    return step_end::done;
}

document_upload::step_end document_upload::send_strange_actions() {
    // The count is reset so the batch steps start with the full allowance whatever the order steps
    // used.
    failures_ = 0;
    const QString failure = "Ошибка при запросе подозрительных действий для отправки! ";
    const QString limit = " ORDER BY s.id LIMIT " + QString::number(kBatchRows);
    QString error;
    // Actions of shifts the cloud knows, with the order's printed number and the shift's cloud id.
    auto actions =
        read_rows(db_,
                  "SELECT s.id, " + date_text("s.dt") +
                      " AS dt, s.action, s.descr, o.idout AS order_id, s.itemid AS item_id, "
                      "s.order_value, c.idlink AS change_id, s.empid FROM z_strange_actions s "
                      "JOIN d_changes c ON c.id = s.change_id LEFT JOIN d_order o ON o.id = s.orderid "
                      "WHERE s.idlink IS NULL AND c.idlink IS NOT NULL" +
                      limit,
                  {}, &error);
    // The second select runs only when the first succeeded and found nothing, and it takes only
    // rows whose action is 11.
    if (actions && actions->empty()) {
        // A change of database belongs to no shift the cloud knows; it goes with its own ids.
        actions = read_rows(db_,
                            "SELECT s.id, " + date_text("s.dt") +
                                " AS dt, s.action, s.descr, s.orderid AS order_id, s.itemid AS item_id, "
                                "s.order_value, s.change_id, s.empid FROM z_strange_actions s "
                                "WHERE s.idlink IS NULL AND s.action = 11" +
                                limit,
                            {}, &error);
    }
    if (!actions) {
        diag_log(failure + error);
        return step_end::done;
    }
    if (actions->empty()) {
        return step_end::done;
    }
    bool give_up = false;
    // One check covers the whole batch; a failure leaves every row pending.
    if (!online(&give_up)) {
        return give_up ? step_end::give_up : step_end::done;
    }
    // item_count goes first, then "actions0", "actions1", ... in the select's order, which
    // store_batch_links relies on to match the reply's parts.
    QStringList fields{form_line("item_count", QString::number(actions->size()))};
    QStringList ids;
    for (size_t i = 0; i < actions->size(); ++i) {
        fields += form_line(indexed("actions", i), json_string_object((*actions)[i]));
        ids += member((*actions)[i], "id");
    }
    const QString reply = post("z_strange_actions", fields);
    diag_log("Ответ от отправки z_strange_actions " + reply);
    if (store_batch_links(db_, base_type_, "z_strange_actions", ids, reply,
                          "Ошибка при установке idLink в z_strange_actions ")) {
        // Reset only when at least one row of the batch got its id.
        failures_ = 0;
    }
    return step_end::done;
}

// Same header as a paid order but without the fiscal-number columns, and never with price types.
// It reads through cached statements because each order is read twice.
QStringList document_upload::open_order_document(qint64 id, QString* error) {
    const auto headers =
        document_rows(order_select("o.discountid AS discount_id", {}, "o.id = ?"), {id}, error);
    if (!headers || headers->empty()) {
        return {};
    }
    // Every line of the open order each time: the cloud replaces the open order's lines with these.
    return order_fields(headers->front(), id, false, error);
}

// Orders not yet sent as open: closed is anything but 1, with NULL counted as open.
document_upload::step_end document_upload::send_open_orders() {
    const QString failure = "Ошибка при выполнении запроса на установку idLink d_order_online ";
    QString error;
    const auto orders =
        read_rows(db_,
                  "SELECT id, idout FROM d_order WHERE idlink_online IS NULL AND employeeid > 0 "
                  "AND COALESCE(closed, 0) <> 1 ORDER BY id",
                  {}, &error);
    if (!orders) {
        diag_log(failure + error);
        return step_end::done;
    }
    for (const members& order : *orders) {
        const QString id = member(order, "id");
        bool give_up = false;
        if (!online(&give_up)) {
            if (give_up) {
                return step_end::give_up;
            }
            continue;
        }
        const QStringList fields = open_order_document(id.toLongLong(), &error);
        if (fields.isEmpty()) {
            diag_log(failure + error);
            continue;
        }
        const QString reply = post("d_order_online", fields);
        diag_log("Ответ от отправки Временного Чека № " + id + ":" + member(order, "idout") + " " + reply);
        const auto cloud_id = document_id_of(reply);
        // An order changed while it was on its way stays pending and goes again as it is now.
        if (cloud_id && open_order_document(id.toLongLong(), &error) == fields &&
            store_link(db_, "d_order", "idlink_online", id, *cloud_id, failure)) {
            failures_ = 0;
        }
    }
    return step_end::done;
}

// Up to kBatchRows log lines in one request, read through logs_ rather than db_.
document_upload::step_end document_upload::send_logs() {
    failures_ = 0;
    QString error;
    // The log database is a SQLite file whatever engine holds the orders.
    const auto lines =
        read_rows(logs_,
                  "SELECT id, datetime(dt) AS dt, userid AS id_employee, front_descr AS descr, type "
                  "FROM z_logs WHERE idlink IS NULL AND COALESCE(type, 0) NOT IN (3, 5, 15, 16) "
                  "AND length(COALESCE(front_descr, '')) < ? ORDER BY id LIMIT ?",
                  {kLogTextLimit, kBatchRows}, &error);
    if (!lines) {
        diag_log("Ошибка при запросе журнала действий для отправки! " + error);
        return step_end::done;
    }
    if (lines->empty()) {
        return step_end::done;
    }
    bool give_up = false;
    if (!online(&give_up)) {
        return give_up ? step_end::give_up : step_end::done;
    }
    QStringList fields{form_line("item_count", QString::number(lines->size()))};
    QStringList ids;
    for (size_t i = 0; i < lines->size(); ++i) {
        members line = (*lines)[i];
        // Breaks in the description become " - " rather than "<br>".
        replace_member(line, "descr", replace_line_breaks(member(line, "descr"), " - "));
        fields += form_line(indexed("logs", i), json_string_object(line));
        ids += member(line, "id");
    }
    const QString reply = post("z_logs", fields);
    diag_log("Ответ от отправки z_logs " + reply);
    // The batch links are written through logs_, so the transaction is opened as SQLite.
    if (store_batch_links(logs_, "sqlite", "z_logs", ids, reply, "Ошибка при отправке логов ")) {
        failures_ = 0;
    }
    return step_end::done;
}

// No reset here: a check that failed in the log step still counts toward giving up. Up to
// kBatchRows messages, each sent on its own.
document_upload::step_end document_upload::send_manager_messages() {
    QString error;
    const auto messages = read_rows(db_,
                                    "SELECT id, " + date_text("dt") +
                                        " AS dt, msg, title_msg, change_id, workplace_id FROM z_manage_msg "
                                        "WHERE idlink IS NULL ORDER BY id LIMIT " +
                                        QString::number(kBatchRows),
                                    {}, &error);
    if (!messages) {
        diag_log("Ошибка при запросе сообщений для управляющего действий для отправки! " + error);
        return step_end::done;
    }
    for (members message : *messages) {
        const QString id = member(message, "id");
        bool give_up = false;
        if (!online(&give_up)) {
            if (give_up) {
                return step_end::give_up;
            }
            continue;
        }
        // Breaks in the message are removed: "a\nb" becomes "ab".
        replace_member(message, "msg", replace_line_breaks(member(message, "msg"), {}));
        // Unlike the other single documents, the JSON goes in a "managerMsg" field.
        const QString reply = post("z_manage_msg", {form_line("managerMsg", json_string_object(message))});
        diag_log("Ответ от отправки z_manage_msg " + reply);
        const auto cloud_id = document_id_of(reply);
        if (cloud_id && store_link(db_, "z_manage_msg", "idlink", id, *cloud_id,
                                   "Ошибка при выполнении запроса на установку idLink в z_manage_msg ")) {
            failures_ = 0;
        }
    }
    return step_end::done;
}

document_upload::step_end document_upload::send_time_records() {
    // Terminals without time tracking have no such table.
    if (!table_exists(db_, base_type_, "d_urv_transactions")) {
        return step_end::done;
    }
    const QString failure = "Ошибка при выполнении запроса на установку idLink в УРВ ";
    QString error;
    const auto records = read_rows(db_,
                                   "SELECT id, " + date_text("dt") +
                                       " AS dt, state, id_employee, id_location, id_pointurv "
                                       "FROM d_urv_transactions WHERE idlink IS NULL ORDER BY id",
                                   {}, &error);
    if (!records) {
        diag_log(failure + error);
        return step_end::done;
    }
    for (const members& record : *records) {
        const QString id = member(record, "id");
        bool give_up = false;
        // As with shifts, the check is retried for the same record until it passes or the run
        // gives up.
        while (!online(&give_up)) {
            if (give_up) {
                return step_end::give_up;
            }
        }
        const QString reply =
            post("d_urv_transactions",
                 {form_line("value", json_string_object(with_breaks_replaced(record, kBreak)))});
        diag_log("Ответ от отправки УРВ № " + id + " " + reply);
        const auto cloud_id = document_id_of(reply);
        if (cloud_id && store_link(db_, "d_urv_transactions", "idlink", id, *cloud_id, failure)) {
            sent_data_ = true;
        }
    }
    return step_end::done;
}
