#include "cloud/sync_table_writer.h"

#include <QList>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <optional>

#include "cloud/sync_reply.h"
#include "cloud/sync_sql.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/schema_guard.h"

namespace {
constexpr int kInsertBatch = 30;

QString upper(const QString& value) {
    return value.isNull() ? QString() : value.toUpper();
}

bool is_integer(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// A key in its plain spelling as a whole number. The database may read others (" 7", "07", "7.0") as
// the same key, so only plain keys are compared as text.
bool plain_number(const QString& key, qint64* value) {
    bool number = false;
    *value = key.toLongLong(&number);
    return number && QString::number(*value) == key;
}

bool is_blank(const QString& line) {
    for (const QChar c : line) {
        if (!c.isSpace()) {
            return false;
        }
    }
    return true;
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
}  // namespace

struct sync_table_writer::impl {
    impl(QSqlDatabase database, QString type, QString name)
        : db(database), base_type(std::move(type)), table(std::move(name)) {}

    QSqlDatabase db;
    QString base_type;
    QString table;

    QString key_column;
    qsizetype column_count = 0;
    QStringList insert_columns;  // the header's columns, then the search copies
    QList<search_column> search;
    bool header_seen = false;
    bool failed = false;
    bool finished = false;
    QString error;
    qint64 rows = 0;
    QString stamp;

    // Declared before the statements, so that they are gone before a rollback on the way out.
    std::optional<sync_transaction> transaction;
    QString lookup_sql;
    QString update_sql;
    std::optional<sync_statement> lookup;
    std::optional<sync_statement> update;
    std::optional<sync_statement> batch;
    QList<QStringList> queued;
    QSet<QString> queued_keys;  // plain ones
    bool queued_other_key = false;

    // Every key in the table is at most `highest` (or the table is empty). A whole-number key above it
    // cannot be in the table yet, so a first load of a table writes its rows without a look-up each.
    bool highest_known = false;
    qint64 highest = 0;

    bool fail(const QString& why) {
        error = why;
        failed = true;
        release();
        return false;
    }
    bool fail_statement(const QString& sql, const QString& why) {
        const QString text =
            "Ошибка при выполнении запроса\r\n" + sql + "\r\n" + " на вставку в " + table + ", " + why;
        diag_log(text);
        return fail(text);
    }
    void release() {
        lookup.reset();
        update.reset();
        batch.reset();
        queued.clear();
        queued_keys.clear();
        queued_other_key = false;
        transaction.reset();
    }

    bool start(const QString& header);
    bool find_highest_key();
    bool write_row(const QString& line);
    bool certainly_new(const QString& key);
    // A key inserted after a look-up, however it is spelt, counts towards the highest.
    void raise_highest(const QString& key);
    bool exists(const QString& key, bool* found);
    bool prepare(std::optional<sync_statement>& statement, const QString& sql);
    QString insert_sql(qsizetype row_count) const;
    bool flush();
    bool finish();
};

bool sync_table_writer::impl::start(const QString& header) {
    if (!table_exists(db, base_type, table)) {
        return fail("неизвестная таблица " + table);
    }
    QString why;
    const auto columns = parse_data_header(header, &why);
    if (!columns) {
        return fail(why);
    }
    key_column = table == "d_balance_total" ? "clientid" : "id";
    column_count = columns->size();
    insert_columns = *columns;
    search = search_columns_of(table, *columns);
    for (const search_column& column : search) {
        insert_columns.append(column.column);
    }
    // Names from the cloud reach SQL only once the local table is known to have them.
    why = check_columns(db, base_type, table, insert_columns + QStringList{key_column});
    if (!why.isEmpty()) {
        return fail(why);
    }

    // Updates refresh the search copies too, so a renamed row is found by its new name.
    QStringList assignments;
    for (const QString& column : insert_columns) {
        assignments.append(sync_quoted(column) + " = ?");
    }
    const QString where = " WHERE " + sync_quoted(key_column) + " = ?";
    lookup_sql = "SELECT 1 FROM " + sync_quoted(table) + where;
    update_sql = "UPDATE " + sync_quoted(table) + " SET " + assignments.join(", ") + where;

    transaction.emplace(db, base_type);
    if (!transaction->begun(&why)) {
        return fail(why);
    }
    return find_highest_key();
}

bool sync_table_writer::impl::find_highest_key() {
    const QString sql = "SELECT MAX(" + sync_quoted(key_column) + ") FROM " + sync_quoted(table);
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        return fail_statement(sql, query.lastError().text());
    }
    const QVariant top = query.value(0);
    // A largest key that is text or a fraction tells nothing about whole-number keys: look each up.
    highest_known = top.isNull() || is_integer(top);
    highest = top.isNull() ? std::numeric_limits<qint64>::min() : top.toLongLong();
    return true;
}

bool sync_table_writer::impl::certainly_new(const QString& key) {
    qint64 value = 0;
    if (!highest_known || !plain_number(key, &value) || value <= highest) {
        return false;
    }
    highest = value;
    return true;
}

void sync_table_writer::impl::raise_highest(const QString& key) {
    bool number = false;
    const qint64 value = key.toLongLong(&number);
    if (number) {
        highest = std::max(highest, value);
    } else {
        // The database may still read it as a number ("1e1"): no key is certainly new any more.
        highest_known = false;
    }
}

bool sync_table_writer::impl::prepare(std::optional<sync_statement>& statement, const QString& sql) {
    if (statement) {
        return true;
    }
    statement.emplace(db, base_type);
    if (!statement->prepare(sql)) {
        const QString why = statement->error();
        statement.reset();
        return fail_statement(sql, why);
    }
    return true;
}

bool sync_table_writer::impl::exists(const QString& key, bool* found) {
    if (!prepare(lookup, lookup_sql)) {
        return false;
    }
    lookup->bind(0, key);
    if (!lookup->exec()) {
        return fail_statement(lookup_sql, lookup->error());
    }
    *found = lookup->found();
    return true;
}

bool sync_table_writer::impl::write_row(const QString& line) {
    QString why;
    auto row = parse_data_row(line, column_count, rows + 1, &why);
    if (!row) {
        return fail(why);
    }
    ++rows;
    QStringList values = std::move(row->values);
    const QString key = values.first();
    for (const search_column& column : search) {
        values.append(upper(values.value(column.value_index)));
    }

    bool found = false;
    const bool known_new = certainly_new(key);
    if (!known_new) {
        // A key repeated within the reply, however it is spelt, is written first, so the repeat finds it.
        qint64 ignored = 0;
        const bool may_be_queued =
            queued_other_key || !plain_number(key, &ignored) || queued_keys.contains(key);
        if (may_be_queued && !flush()) {
            return false;
        }
        if (!exists(key, &found)) {
            return false;
        }
    }
    if (found) {
        if (!prepare(update, update_sql)) {
            return false;
        }
        int position = 0;
        for (const QString& value : std::as_const(values)) {
            update->bind(position++, value);
        }
        update->bind(position, key);
        if (!update->exec()) {
            return fail_statement(update_sql, update->error());
        }
    } else {
        qint64 value = 0;
        if (plain_number(key, &value)) {
            queued_keys.insert(key);
        } else {
            queued_other_key = true;
        }
        if (!known_new) {
            raise_highest(key);
        }
        queued.append(std::move(values));
        if (queued.size() >= kInsertBatch && !flush()) {
            return false;
        }
    }
    stamp = row->stamp;
    return true;
}

QString sync_table_writer::impl::insert_sql(qsizetype row_count) const {
    QStringList quoted;
    for (const QString& column : insert_columns) {
        quoted.append(sync_quoted(column));
    }
    const QString row_marks = "(" + QStringList(insert_columns.size(), "?").join(',') + ")";
    return "INSERT INTO " + sync_quoted(table) + " (" + quoted.join(',') + ") VALUES " +
           QStringList(row_count, row_marks).join(',');
}

bool sync_table_writer::impl::flush() {
    if (queued.isEmpty()) {
        return true;
    }
    const QString sql = insert_sql(queued.size());
    // Full batches reuse one prepared statement; a shorter one comes at most once per look-up.
    std::optional<sync_statement> shorter;
    std::optional<sync_statement>& statement = queued.size() == kInsertBatch ? batch : shorter;
    if (!prepare(statement, sql)) {
        return false;
    }
    int position = 0;
    for (const QStringList& row : std::as_const(queued)) {
        for (const QString& value : row) {
            statement->bind(position++, value);
        }
    }
    if (!statement->exec()) {
        return fail_statement(sql, statement->error());
    }
    queued.clear();
    queued_keys.clear();
    queued_other_key = false;
    return true;
}

bool sync_table_writer::impl::finish() {
    if (failed || finished) {
        return !failed;
    }
    if (!header_seen) {
        return table_exists(db, base_type, table) ? fail("нет заголовка")
                                                  : fail("неизвестная таблица " + table);
    }
    if (!flush()) {
        return false;
    }
    if (!stamp.isEmpty() && !set_option(table, stamp, db)) {
        return fail("не записана отметка синхронизации");
    }
    lookup.reset();
    update.reset();
    batch.reset();
    QString why;
    if (!transaction->commit(&why)) {
        return fail(why);
    }
    transaction.reset();
    finished = true;
    return true;
}

sync_table_writer::sync_table_writer(QSqlDatabase db, QString base_type, QString table)
    : d_(std::make_unique<impl>(db, std::move(base_type), std::move(table))) {}

sync_table_writer::~sync_table_writer() = default;

bool sync_table_writer::add_line(const QString& line) {
    if (d_->failed || d_->finished) {
        return false;
    }
    if (is_blank(line)) {
        return true;
    }
    if (!d_->header_seen) {
        d_->header_seen = true;
        return d_->start(line);
    }
    return d_->write_row(line);
}

bool sync_table_writer::finish() {
    return d_->finish();
}

void sync_table_writer::abandon() {
    if (!d_->failed) {
        d_->fail("загрузка прервана");
    }
}

const QString& sync_table_writer::error() const {
    return d_->error;
}
