#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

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
    for (int i = 1; i <= 5; ++i) {
        if (v[i].isEmpty()) {
            v[i] = "0";
        }
    }
    return remains_line{v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
}

class remains_writer {
public:
    explicit remains_writer(QSqlDatabase db) : db_(db) {}

    // Empty on success, otherwise the driver's text.
    QString write(const remains_line& line) {
        const QString pair = line.item_id + "/" + line.warehouseid;
        if (queued_.contains(pair)) {
            if (QString error = flush(); !error.isEmpty()) {
                return error;
            }
        }
        QSqlQuery found(db_);
        found.prepare("SELECT id FROM temp_remains WHERE item_id = ? AND warehouseid = ?");
        found.addBindValue(line.item_id);
        found.addBindValue(line.warehouseid);
        if (!found.exec()) {
            return found.lastError().text();
        }
        QString error;
        if (found.next()) {
            sync_exec(db_,
                      "UPDATE temp_remains SET quantity = ? WHERE item_id = ? AND warehouseid = ? AND id > 0",
                      {line.quantity, line.item_id, line.warehouseid}, &error);
            return error;
        }
        queued_.insert(pair);
        values_ += QVariantList{line.item_id, line.quantity, line.warehouseid, line.parentid};
        return queued_.size() >= kInsertBatch ? flush() : QString();
    }

    QString flush() {
        if (queued_.isEmpty()) {
            return {};
        }
        const QString sql = "INSERT INTO temp_remains (item_id, quantity, warehouseid, parentid) VALUES " +
                            QStringList(queued_.size(), "(?,?,?,?)").join(',');
        QString error;
        sync_exec(db_, sql, values_, &error);
        queued_.clear();
        values_.clear();
        return error;
    }

private:
    QSqlDatabase db_;
    QSet<QString> queued_;
    QVariantList values_;
};
}  // namespace

void TDM_SYNC::remains_update(QSqlDatabase db, int warehouseid, bool rem) {
    if (!http_.check_internet_connection()) {
        return;
    }
    QStringList fields{form_line("warehouseid", QString::number(warehouseid)),
                       form_line("date", get_option("temp_remains_dt", "1900-06-22 08:43:31", db)),
                       form_line("rid", get_option("temp_remains_id", "0", db))};
    if (rem) {
        fields.append("rem=1");
    }
    const QStringList lines = reply_lines(http_.postQuery(kRemainsPath, fields, {}, kRequestLimitMs));
    if (lines.isEmpty() || lines.first().trimmed() == "empty") {
        return;
    }
    QString error;
    sync_transaction transaction(db, base_type_);
    if (!transaction.begun(&error)) {
        diag_log("Ошибка при загрузке остатков... " + error);
        return;
    }
    remains_writer writer(db);
    std::optional<remains_line> last;
    bool all_handled = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) {
            continue;
        }
        const auto line = parse_remains(lines[i]);
        if (!line) {
            diag_log("Ошибка выполнения разбора остатков. Строка № " + QString::number(i) + ". " +
                     "ожидалось 7 значений: " + lines[i].left(100));
            all_handled = false;
            continue;
        }
        error = writer.write(*line);
        if (!error.isEmpty()) {
            diag_log("Ошибка выполнения запроса при записи остатков. Строка № " + QString::number(i) + ". " +
                     error);
            return;
        }
        last = line;
    }
    error = writer.flush();
    if (!error.isEmpty()) {
        diag_log("Ошибка выполнения запроса при записи остатков. Строка № " +
                 QString::number(lines.size() - 1) + ". " + error);
        return;
    }
    if (!transaction.commit(&error)) {
        diag_log("Ошибка при загрузке остатков... " + error);
        return;
    }
    // A reply with a line that is not a balance (an error page, a time-out text) moves no stamp.
    if (!all_handled || !last) {
        return;
    }
    if (!set_option("temp_remains_dt", last->stamp, db) || !set_option("temp_remains_id", last->rid, db)) {
        diag_log("Ошибка при обновлении даты последней загрузки остатков... \r\nзапись в c_base не удалась");
        return;
    }
    if (!set_option("is_remains_actual", last->actual, db)) {
        diag_log("Ошибка при установке флага актуальности остатков... \r\nзапись в c_base не удалась");
    }
}

void TDM_SYNC::delete_orders(QSqlDatabase db, const QString& base_type, int apid, bool old_only) {
    auto fail = [](const QString& error) {
        diag_log("Ошибка при удалении синхронизированного счета... " + error);
    };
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
    const qint64 latest_shift = latest.next() ? latest.value(0).toLongLong() : 0;

    QString sql =
        "SELECT o.id, o.idlink FROM d_order o JOIN d_changes c ON c.id = o.changeid "
        "WHERE o.changeid <> ? AND c.closed = 1 AND o.idlink IS NOT NULL AND o.idlink <> ''";
    QVariantList values{latest_shift};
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
