/*
 * Loads one warehouse's stock balances into temp_remains and deletes synchronised orders of closed
 * shifts. A balance reply streams through remains_load, which opens one transaction at the first
 * real line and parses each line into seven fields. It then hands each line to remains_writer,
 * which updates a known item and warehouse pair and gathers unknown pairs into multi-row inserts
 * of up to 30. Once the reply is whole, the pending inserts go out and the transaction commits.
 * Then the last balance's stamp, id and actuality flag are stored for the next request.
 */
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "cloud/form_encoding.h"
#include "cloud/sync_reply.h"
#include "cloud/sync_sql.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/c_base.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"

namespace {
const QString kRemainsPath = "/front/php_local/get_remains_report_data.php";
constexpr int kRequestLimitMs = 10000;
constexpr int kInsertBatch = 30;
constexpr int kRemainsFields = 7;

struct remains_line {
    QString item_id;
    QString quantity;
    QString warehouseid;
    QString parentid;
    QString stamp;
    QString rid;
    QString actual;
};

std::optional<remains_line> parse_remains(const QString& line) {
    // A line needs at least seven ";"-separated fields; any more are ignored. For example,
    // "5;;2;0;;;1" gives item 5, quantity 0, warehouse 2, parent 0, stamp 0, rid 0, actual 1.
    QStringList v = line.split(';');
    if (v.size() < kRemainsFields) {
        return std::nullopt;
    }
    for (QString& value : v) {
        value = value.trimmed();
    }
    if (v[0].isEmpty() || v[0].contains("em")) {
        v[0] = "0";
    }
    // The actuality field, the seventh, is kept even when empty.
    for (int i = 1; i <= 5; ++i) {
        if (v[i].isEmpty()) {
            v[i] = "0";
        }
    }
    return remains_line{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

const QString kFindSql = "SELECT id FROM temp_remains WHERE item_id = ? AND warehouseid = ?";
const QString kUpdateSql =
    "UPDATE temp_remains SET quantity = ? WHERE item_id = ? AND warehouseid = ? AND id > 0";

// Statements are prepared once and reused line after line: a stock reply has a line per item.
class remains_writer {
public:
    remains_writer(QSqlDatabase db, QString base_type) : db_(db), base_type_(std::move(base_type)) {}

    // Empty on success, otherwise the driver's text.
    QString write(const remains_line& line) {
        const QString pair = line.item_id + "/" + line.warehouseid;
        // A pair still waiting in the batch is flushed first. The lookup below then finds its row
        // and updates it, instead of queuing a second insert for the same item and warehouse.
        if (queued_.contains(pair)) {
            if (QString error = flush(); !error.isEmpty()) {
                return error;
            }
        }
        if (QString error = prepared(find_, kFindSql); !error.isEmpty()) {
            return error;
        }
        find_->bind(0, line.item_id);
        find_->bind(1, line.warehouseid);
        if (!find_->exec()) {
            return find_->error();
        }
        // A known pair only gets its quantity changed; its parentid stays.
        if (find_->found()) {
            if (QString error = prepared(update_, kUpdateSql); !error.isEmpty()) {
                return error;
            }
            update_->bind(0, line.quantity);
            update_->bind(1, line.item_id);
            update_->bind(2, line.warehouseid);
            return update_->exec() ? QString() : update_->error();
        }
        queued_.insert(pair);
        values_ += QStringList{line.item_id, line.quantity, line.warehouseid, line.parentid};
        // Unknown pairs wait, four values each, until 30 have gathered.
        return queued_.size() >= kInsertBatch ? flush() : QString();
    }

    QString flush() {
        if (queued_.isEmpty()) {
            return {};
        }
        // One statement inserts every queued row. With 3 queued, the text ends in three
        // "(?,?,?,?)" groups and binds 12 values in queue order.
        const QString sql = "INSERT INTO temp_remains (item_id, quantity, warehouseid, parentid) VALUES " +
                            QStringList(queued_.size(), "(?,?,?,?)").join(',');
        // Full batches share one statement; a shorter one comes only before a repeated pair or at the end.
        std::optional<sync_statement> shorter;
        // Only full batches keep their prepared statement in batch_. A shorter batch gets a local
        // statement that is prepared for this flush alone.
        std::optional<sync_statement>& insert = queued_.size() == kInsertBatch ? batch_ : shorter;
        QString error = prepared(insert, sql);
        if (error.isEmpty()) {
            for (int i = 0; i < values_.size(); ++i) {
                insert->bind(i, values_[i]);
            }
            if (!insert->exec()) {
                error = insert->error();
            }
        }
        // The queue is emptied even after a failure, so a later flush never retries a failed
        // batch.
        queued_.clear();
        values_.clear();
        return error;
    }

private:
    // Prepares on first use. A failed prepare leaves the slot empty, so the next call prepares
    // again.
    QString prepared(std::optional<sync_statement>& statement, const QString& sql) {
        if (statement) {
            return {};
        }
        statement.emplace(db_, base_type_);
        if (!statement->prepare(sql)) {
            const QString error = statement->error();
            statement.reset();
            return error;
        }
        return {};
    }

    QSqlDatabase db_;
    QString base_type_;
    std::optional<sync_statement> find_;
    std::optional<sync_statement> update_;
    std::optional<sync_statement> batch_;
    QSet<QString> queued_;
    QStringList values_;
};

// The stock reply's lines in order, as they are read back once the reply is whole. The transaction
// begins with a first line other than "empty"; a failing statement ends the load and undoes it.
class remains_load {
public:
    remains_load(QSqlDatabase db, const QString& base_type) : db_(db), base_type_(base_type) {}

    // False once the load has ended: an "empty" reply, a transaction that did not begin, a failed write.
    bool take(const QString& line) {
        // Every line is counted, blank ones included, so the logged numbers match the reply's
        // lines.
        const qint64 index = index_++;
        if (index == 0) {
            // A reply opening with "empty" is refused at once, so the streamed post stops reading
            // and nothing is written.
            if (line.trimmed() == "empty") {
                return end();
            }
            transaction_.emplace(db_, base_type_);
            if (QString error; !transaction_->begun(&error)) {
                diag_log("Ошибка при загрузке остатков... " + error);
                return end();
            }
            writer_.emplace(db_, base_type_);
        }
        if (line.trimmed().isEmpty()) {
            return true;
        }
        const auto balance = parse_remains(line);
        if (!balance) {
            diag_log("Ошибка выполнения разбора остатков. Строка № " + QString::number(index) + ". " +
                     "ожидалось 7 значений: " + line.left(100));
            // An unparsable line is only logged. The rows around it are still written, but the
            // stamps will not move.
            all_handled_ = false;
            return true;
        }
        if (const QString error = writer_->write(*balance); !error.isEmpty()) {
            diag_log("Ошибка выполнения запроса при записи остатков. Строка № " + QString::number(index) +
                     ". " + error);
            return end();
        }
        last_ = balance;
        return true;
    }

    // After the last line: the queued inserts, the commit, then the stamps of the last balance.
    void finish() {
        // Nothing is done when the load already ended or never began, as with a reply that has no
        // lines.
        if (ended_ || !writer_) {
            return;
        }
        QString error = writer_->flush();
        if (!error.isEmpty()) {
            diag_log("Ошибка выполнения запроса при записи остатков. Строка № " +
                     QString::number(index_ - 1) + ". " + error);
            end();
            return;
        }
        // The writer, with its prepared statements, is released before the commit.
        writer_.reset();
        if (!transaction_->commit(&error)) {
            diag_log("Ошибка при загрузке остатков... " + error);
            end();
            return;
        }
        ended_ = true;
        // A reply with a line that is not a balance (an error page, a time-out text) moves no stamp.
        if (!all_handled_ || !last_) {
            return;
        }
        // The next request sends these back as its date and rid. They come from the fifth and
        // sixth fields of the last line written, and the actuality flag is stored only when both
        // were.
        if (!set_option("temp_remains_dt", last_->stamp, db_) ||
            !set_option("temp_remains_id", last_->rid, db_)) {
            diag_log(
                "Ошибка при обновлении даты последней загрузки остатков... \r\nзапись в c_base не удалась");
            return;
        }
        if (!set_option("is_remains_actual", last_->actual, db_)) {
            diag_log("Ошибка при установке флага актуальности остатков... \r\nзапись в c_base не удалась");
        }
    }

    // Whatever was written is undone.
    bool end() {
        // A second call finds both members empty and only returns false again.
        ended_ = true;
        writer_.reset();
        transaction_.reset();
        return false;
    }

private:
    QSqlDatabase db_;
    QString base_type_;
    qint64 index_ = 0;  // of the next line, counted from 0 as the log says
    // Set once the load has committed or been abandoned; finish then does nothing.
    bool ended_ = false;
    // Cleared by any line that did not parse; the stamps then stay.
    bool all_handled_ = true;
    // The last balance that was parsed and written.
    std::optional<remains_line> last_;
    // Declared before the writer, so that its statements are gone before a rollback on the way out.
    std::optional<sync_transaction> transaction_;
    std::optional<remains_writer> writer_;
};
}  // namespace

void TDM_SYNC::remains_update(QSqlDatabase db, int warehouseid, bool rem) {
    // Without a connection nothing is requested and the stamps stay.
    if (!http_.check_internet_connection()) {
        return;
    }
    // The request carries the warehouse and the stamps of the last committed load. A base never
    // loaded sends the fixed early date and rid 0.
    QStringList fields{form_line("warehouseid", QString::number(warehouseid)),
                       form_line("date", get_option("temp_remains_dt", "1900-06-22 08:43:31", db)),
                       form_line("rid", get_option("temp_remains_id", "0", db))};
    if (rem) {
        fields.append("rem=1");
    }
    // Works on the connection passed in, not the object's own, and uses the fixed ten-second
    // limit.
    remains_load load(db, base_type_);
    const streamed_reply reply = http_.postQueryLines(
        kRemainsPath, fields, [&load](const QString& line) { return load.take(line); }, kRequestLimitMs);
    switch (reply.how) {
        case streamed_reply::end::complete:
            break;
        // A refusal means take already ended the load, so nothing is left to undo.
        case streamed_reply::end::refused:
            return;
        case streamed_reply::end::not_stored:
            load.end();
            diag_log("Ошибка при загрузке остатков... " + reply.error_text);
            return;
        case streamed_reply::end::failed:
            // The failure's text stands for the reply, as a short answer always has: it is no balance,
            // so it is logged as such and moves nothing.
            for (const QString& line : reply_lines(reply.answer)) {
                if (!load.take(line)) {
                    return;
                }
            }
            break;
    }
    // Either a complete reply or the failure text's lines that take accepted is committed here.
    load.finish();
}

void TDM_SYNC::delete_orders(QSqlDatabase db, const QString& base_type, int apid, bool old_only) {
    auto fail = [](const QString& error) {
        diag_log("Ошибка при удалении синхронизированного счета... " + error);
    };
    // Runs only for a point whose delete_orders flag is 1; a point with no row deletes nothing.
    QSqlQuery flag(db);
    flag.prepare("SELECT delete_orders FROM s_automated_point WHERE id = ?");
    flag.addBindValue(apid);
    if (!flag.exec()) {
        fail(flag.lastError().text());
        return;
    }
    if (!flag.next() || flag.value(0).toInt() != 1) {
        return;
    }
    QSqlQuery latest(db);
    latest.prepare("SELECT MAX(id) FROM d_changes WHERE idautomated_point = ?");
    latest.addBindValue(apid);
    if (!latest.exec()) {
        fail(latest.lastError().text());
        return;
    }
    // The point's latest shift is its highest d_changes id. With no shift, MAX is NULL and reads
    // as 0, so no order is excluded by shift.
    const qint64 latest_shift = latest.next() ? latest.value(0).toLongLong() : 0;

    QString sql =
        "SELECT o.id, o.idlink FROM d_order o JOIN d_changes c ON c.id = o.changeid "
        "WHERE o.changeid <> ? AND c.closed = 1 AND o.idlink IS NOT NULL AND o.idlink <> ''";
    QVariantList values{latest_shift};
    // With old_only, the shift must also have closed before the same moment a month ago, written
    // in the dialect's date form.
    if (old_only) {
        sql += " AND c.dtclosed < ?";
        values.append(dialect_datetime(base_type, clock_now().addMonths(-1)));
    }
    sql += " ORDER BY o.id";
    QSqlQuery orders(db);
    orders.prepare(sql);
    for (const QVariant& value : values) {
        orders.addBindValue(value);
    }
    if (!orders.exec()) {
        fail(orders.lastError().text());
        return;
    }
    QList<qint64> ids;
    while (orders.next()) {
        // Only the first order's idlink is tested as a number. If it is not one, that order is
        // logged and nothing is deleted in this call.
        if (ids.isEmpty()) {
            bool ok = false;
            orders.value(1).toString().trimmed().toLongLong(&ok);
            if (!ok) {
                diag_log("Счет ID " + orders.value(0).toString() + " Не был удален");
                return;
            }
        }
        ids.append(orders.value(0).toLongLong());
    }
    if (ids.isEmpty()) {
        return;
    }
    QString error;
    sync_transaction transaction(db, base_type);
    if (!transaction.begun(&error)) {
        fail(error);
        return;
    }
    // Each order loses its lines and price-type lines before its own row, all in one transaction;
    // the first failure returns without committing.
    for (const qint64 id : ids) {
        if (!sync_exec(db, "DELETE FROM t_order WHERE orderid = ?", {id}, &error) ||
            !sync_exec(db, "DELETE FROM t_order_price_type WHERE orderid = ?", {id}, &error) ||
            !sync_exec(db, "DELETE FROM d_order WHERE id = ?", {id}, &error)) {
            fail(error);
            return;
        }
    }
    if (!transaction.commit(&error)) {
        fail(error);
    }
}
