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
#include "data/formats.h"
#include "data/schema_guard.h"

namespace {
const QString kDataPath = "/front/php_local/getDataToLocal.php";
constexpr int kRequestLimitMs = 10000;
constexpr int kMaxInternetFailures = 4;
constexpr int kInsertBatch = 30;

QVariant bound(const QString& value) {
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

QVariant bound_upper(const QString& value) {
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value.toUpper());
}

// Local upper-case copies used for case-free search. The source is found by its column name in the
// header; a header without that name falls back to the position the cloud has always used for it.
struct search_column {
    const char* column;
    int value_index;
};
QList<search_column> search_columns_of(const QString& table, const QStringList& header) {
    auto source = [&header](const char* name, int position) {
        const qsizetype at = header.indexOf(QString::fromLatin1(name));
        return at >= 0 ? int(at) : position;
    };
    if (table == "s_items") {
        return {{"search_item_name", source("name", 3)}};
    }
    if (table == "s_clients") {
        return {{"search_client_name", source("name", 3)},
                {"search_client_phone", source("phone", 11)},
                {"search_client_address", source("address", 12)}};
    }
    return {};
}

// The rows of one table not found locally, written as multi-row inserts.
class insert_queue {
public:
    insert_queue(QSqlDatabase db, const QString& table, const QStringList& columns) : db_(db), table_(table) {
        QStringList quoted;
        for (const QString& column : columns) {
            quoted.append(sync_quoted(column));
        }
        head_ = "INSERT INTO " + sync_quoted(table) + " (" + quoted.join(',') + ") VALUES ";
        row_marks_ = "(" + QStringList(columns.size(), "?").join(',') + ")";
    }

    void add(const QString& key, const QVariantList& values) {
        keys_.insert(key);
        values_ += values;
        ++rows_;
    }
    bool holds(const QString& key) const { return keys_.contains(key); }
    int size() const { return rows_; }

    // Empty on success, otherwise the log text of the failed statement.
    QString flush() {
        if (rows_ == 0) {
            return {};
        }
        const QString sql = head_ + QStringList(rows_, row_marks_).join(',');
        QString error;
        if (!sync_exec(db_, sql, values_, &error)) {
            return "Ошибка при выполнении запроса\r\n" + sql + "\r\n" + " на вставку в " + table_ + ", " +
                   error;
        }
        keys_.clear();
        values_.clear();
        rows_ = 0;
        return {};
    }

private:
    QSqlDatabase db_;
    QString table_;
    QString head_;
    QString row_marks_;
    QSet<QString> keys_;
    QVariantList values_;
    int rows_ = 0;
};
}  // namespace

void TDM_SYNC::load_tables(const QString& forSync) {
    int failures = 0;
    for (const QString& table : table_list(forSync, false)) {
        if (!http_.check_internet_connection()) {
            ++failures;
            diag_log("Нет интернет подключения, попытка № " + QString::number(failures));
            if (failures >= kMaxInternetFailures) {
                return;
            }
            continue;
        }
        QString error;
        if (!valid_table(table, &error)) {
            diag_log("Ошибка в цикле синхронзации... " + error);
            continue;
        }
        const QString reply = http_.postQuery(
            kDataPath, {form_line("type", table), form_line("syncDt", get_option(table, "0", db_))}, {},
            kRequestLimitMs);
        const QStringList lines = reply_lines(reply);
        if (!reply_has_data(lines, "empty")) {
            continue;
        }
        diag_log(table);
        if (!insertToBase(lines, table, &error)) {
            diag_log("Ошибка при добавлении данных в справочник - " + table + " " + error);
        }
        set_option("dt_recieved", format_date_time(clock_now()), db_);
        failures = 0;
    }
}

bool TDM_SYNC::insertToBase(const QStringList& lines, const QString& table, QString* error) {
    QString ignored;
    QString& why = error ? *error : ignored;
    if (!valid_table(table, &why)) {
        return false;
    }
    const auto reply = parse_data_reply(lines, &why);
    if (!reply) {
        return false;
    }
    const QString key = table == "d_balance_total" ? "clientid" : "id";
    QStringList insert_columns = reply->columns;
    const QList<search_column> search = search_columns_of(table, reply->columns);
    for (const search_column& column : search) {
        insert_columns.append(column.column);
    }
    // Names from the cloud reach SQL only once the local table is known to have them.
    why = check_columns(db_, base_type_, table, insert_columns + QStringList{key});
    if (!why.isEmpty()) {
        return false;
    }

    // Updates refresh the search copies too, so a renamed row is found by its new name.
    QStringList assignments;
    for (const QString& column : insert_columns) {
        assignments.append(sync_quoted(column) + " = ?");
    }
    const QString where = " WHERE " + sync_quoted(key) + " = ?";
    const QString lookup = "SELECT 1 FROM " + sync_quoted(table) + where;
    const QString update = "UPDATE " + sync_quoted(table) + " SET " + assignments.join(", ") + where;

    sync_transaction transaction(db_, base_type_);
    if (!transaction.begun(&why)) {
        return false;
    }
    insert_queue queue(db_, table, insert_columns);
    QString stamp;
    for (const data_row& row : reply->rows) {
        const QString& key_value = row.values.first();
        // A key repeated within the reply is written first, so the repeat finds it.
        if (queue.holds(key_value)) {
            why = queue.flush();
            if (!why.isEmpty()) {
                diag_log(why);
                return false;
            }
        }
        QSqlQuery found(db_);
        found.prepare(lookup);
        found.addBindValue(bound(key_value));
        if (!found.exec()) {
            why = "Ошибка при выполнении запроса\r\n" + lookup + "\r\n" + " на вставку в " + table + ", " +
                  found.lastError().text();
            diag_log(why);
            return false;
        }
        QVariantList values;
        for (const QString& value : row.values) {
            values.append(bound(value));
        }
        for (const search_column& column : search) {
            values.append(bound_upper(row.values.value(column.value_index)));
        }
        if (found.next()) {
            QString failure;
            if (!sync_exec(db_, update, values + QVariantList{bound(key_value)}, &failure)) {
                why = "Ошибка при выполнении запроса\r\n" + update + "\r\n" + " на вставку в " + table +
                      ", " + failure;
                diag_log(why);
                return false;
            }
        } else {
            queue.add(key_value, values);
            if (queue.size() >= kInsertBatch) {
                why = queue.flush();
                if (!why.isEmpty()) {
                    diag_log(why);
                    return false;
                }
            }
        }
        stamp = row.stamp;
    }
    why = queue.flush();
    if (!why.isEmpty()) {
        diag_log(why);
        return false;
    }
    if (!stamp.isEmpty() && !set_option(table, stamp, db_)) {
        why = "не записана отметка синхронизации";
        return false;
    }
    return transaction.commit(&why);
}
