/*
 * Drives the first half of a synchronisation run, in a fixed order: structure scripts, change
 * scripts, the change request that yields the load and delete lists, the deletions, then the table
 * loads. Script versions live in the options "base_version" and "base_script_version". Each
 * request sends the stored version, and a version advances only after its line ran or failed in an
 * accepted way. So a line that failed otherwise is offered again on the next run. Every request
 * goes through the shared cloud client with a ten-second limit.
 */
#include "cloud/tdm_sync.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "cloud/form_encoding.h"
#include "cloud/json_value.h"
#include "cloud/sync_reply.h"
#include "cloud/sync_sql.h"
#include "cloud/sync_tables.h"
#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/schema_guard.h"
#include "ui/dialogs.h"

namespace {
const QString kStructurePath = "/front/php_local/actualBaseStruct.php";
const QString kChangesPath = "/front/php_local/base_changes.php";
const QString kNeedPath = "/front/php_local/need_download.php";
const QString kDeletePath = "/front/php_local/delete_.php";
constexpr int kRequestLimitMs = 10000;

// The operator's message comes from the user-interface thread whichever thread noticed the fault.
void tell_operator(const QString& text) {
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, or when already on its thread, the message is shown here.
    // Otherwise it is queued to the application object, so show_message runs on that object's
    // thread.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        show_message(text);
        return;
    }
    QMetaObject::invokeMethod(
        app, [text] { show_message(text); }, Qt::QueuedConnection);
}

// A failed structure script still counts as applied when it only met what it was to create.
bool failure_accepted(const QString& script, const QString& error) {
    // Matching is by case-insensitive substring. A "CREATE TABLE t" script failing with "table t
    // already exists" counts as applied, and so does an ALTER script failing with "Duplicate
    // column name"; any other failure does not.
    return (script.contains("CREATE", Qt::CaseInsensitive) &&
            error.contains("already exists", Qt::CaseInsensitive)) ||
           (error.contains("duplicate", Qt::CaseInsensitive) &&
            script.contains("ALTER", Qt::CaseInsensitive));
}
}  // namespace

TDM_SYNC::TDM_SYNC(TDM_HTTP& http, QSqlDatabase db, QString base_type)
    : http_(http), db_(db), base_type_(std::move(base_type)) {}

void TDM_SYNC::sync(int& iteration) {
    diag_log("Структура базы данных...");
    baseStructure();
    diag_log("Изменение структуры базы данных...");
    baseScripts();

    QString for_sync;
    QString for_delete;
    // The first run asks about the first-run table list and later runs about the regular list.
    // When a stamp cannot be read, `iteration` stays as it was and nothing is deleted or loaded.
    const bool listed = iteration == 0 ? need_sync0(for_sync, for_delete) : need_sync1(for_sync, for_delete);
    if (!listed) {
        return;
    }
    iteration = iteration == 0 ? 1 : iteration == 1 ? 2 : 1;
    delete_check(for_delete);
    load_tables(for_sync);
}

void TDM_SYNC::baseStructure() {
    const QString reply = http_.postQuery(
        kStructurePath,
        {form_line("version", get_option("base_version", "-1", db_)), form_line("base_type", base_type_)}, {},
        kRequestLimitMs);
    const QStringList lines = reply_lines(reply);
    // With "empty" as the no-data word, a reply that reply_has_data rejects ends the step and
    // changes no version.
    if (!reply_has_data(lines, "empty")) {
        return;
    }
    // Every line but the last is a structure script carrying its own version; they run in reply
    // order, and each advances "base_version" by itself.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const script_line line = split_script_line(lines[i]);
        ExecBaseScript(line.script, line.version, "base_version");
    }
    // The closing line names the change-script version the structure already contains.
    const script_line last = split_script_line(lines.last());
    bool ok = false;
    const int included = last.script.trimmed().toInt(&ok);
    // The change-script version only moves forward. With 12 stored, a closing "15" stores 15,
    // while a closing "9" or a text that is no number leaves 12.
    if (ok && get_option("base_script_version", "-1", db_).toInt() < included) {
        set_option("base_script_version", last.script.trimmed(), db_);
    }
}

void TDM_SYNC::baseScripts() {
    const QString reply = http_.postQuery(kChangesPath,
                                          {form_line("version", get_option("base_script_version", "-1", db_)),
                                           form_line("base_type", base_type_)},
                                          {}, kRequestLimitMs);
    const QStringList lines = reply_lines(reply);
    if (!reply_has_data(lines, "empty")) {
        return;
    }
    for (const QString& text : lines) {
        const script_line line = split_script_line(text);
        ExecBaseScript(line.script, line.version, "base_script_version");
    }
}

bool TDM_SYNC::ExecBaseScript(const QString& script, const QString& ver, const QString& keyName) {
    if (script == "0") {
        return set_option(keyName, ver, db_);
    }
    if (!db_.isOpen()) {
        tell_operator("Ошибка при подключние в потоке на выполнения скриптов базы...");
        return false;
    }
    // The line is one batch: its statements run in order and the first failure ends it.
    QString error;
    for (const QString& statement : script_statements(script, is_mysql(base_type_))) {
        if (!sync_exec(db_, statement, {}, &error)) {
            break;
        }
    }
    // Only the first failure's text is kept, since the loop stops there. If that failure is not
    // accepted, the version stays, so the server sends the same line again next run.
    if (!error.isEmpty() && !failure_accepted(script, error)) {
        return false;
    }
    return set_option(keyName, ver, db_);
}

QString TDM_SYNC::get_hash_sum(const QString& table) {
    if (!table_exists(db_, base_type_, table)) {
        return "0";
    }
    QSqlQuery query(db_);
    if (!query.exec("SELECT SUM(id) FROM " + sync_quoted(table)) || !query.next()) {
        return "0";
    }
    // SUM over no rows is NULL and becomes the empty text, so an empty table sends "" and a
    // missing table sends "0".
    return query.value(0).isNull() ? QString() : query.value(0).toString();
}

bool TDM_SYNC::need_sync0(QString& forSync, QString& forDelete) {
    return need_sync(first_sync_tables(), forSync, forDelete);
}

bool TDM_SYNC::need_sync1(QString& forSync, QString& forDelete) {
    return need_sync(sync_tables(), forSync, forDelete);
}

bool TDM_SYNC::need_sync(const QStringList& tables, QString& forSync, QString& forDelete) {
    QStringList fields;
    for (const QString& table : tables) {
        QString error;
        // Each table's stamp is the option named after the table, "0" when never set. One
        // unreadable stamp ends the step before anything is sent.
        const QString stamp = get_option(table, "0", db_, &error);
        if (!error.isEmpty()) {
            diag_log("Ошибка при получении списка для синхронизации... " + error);
            return false;
        }
        // Each field is the table name with a JSON object of its stamp and id sum; a table never
        // loaded and still empty sends stamp "0" and sum "".
        fields.append(
            form_line(table, json_string_object({{"dt_edit", stamp}, {"hash_sum", get_hash_sum(table)}})));
    }
    // Whatever postQuery returns, a failure's short answer included, goes to split_change_reply,
    // and need_sync returns true whatever came back.
    const change_lists lists = split_change_reply(http_.postQuery(kNeedPath, fields, {}, kRequestLimitMs));
    forSync = lists.for_sync;
    forDelete = lists.for_delete;
    return true;
}

bool TDM_SYNC::valid_table(const QString& table, QString* error) {
    if (!table_exists(db_, base_type_, table)) {
        *error = "неизвестная таблица " + table;
        return false;
    }
    return true;
}

void TDM_SYNC::delete_check(const QString& list) {
    for (const QString& table : table_list(list, true)) {
        delete_do(table);
    }
}

void TDM_SYNC::delete_do(const QString& table) {
    auto fail = [&table](const QString& error) {
        diag_log("Ошибка при удалении записей из таблицы! " + table + " " + error);
    };
    QString error;
    if (!valid_table(table, &error)) {
        fail(error);
        return;
    }
    QSqlQuery query(db_);
    if (!query.exec("SELECT id FROM " + sync_quoted(table))) {
        fail(query.lastError().text());
        return;
    }
    // All local ids go out in one comma-separated field, such as "3,7,12"; a table with no rows
    // sends no request.
    QStringList ids;
    while (query.next()) {
        ids.append(query.value(0).toString());
    }
    if (ids.isEmpty()) {
        return;
    }
    const QString reply =
        http_.postQuery(kDeletePath, {form_line("index_array", ids.join(',')), form_line("table", table)}, {},
                        kRequestLimitMs);
    diag_log("Проверка на удаление из " + table);
    const QStringList lines = reply_lines(reply);
    // With "error" as the no-data word, a reply that reply_has_data rejects deletes nothing and is
    // not logged as a failure.
    if (!reply_has_data(lines, "error")) {
        return;
    }
    const auto doomed = parse_id_list(reply);
    if (!doomed) {
        fail("ответ не является списком номеров: " + reply.left(200));
        return;
    }
    if (doomed->isEmpty()) {
        return;
    }
    // All deletions of one table share a transaction. The first failing DELETE returns without
    // reaching the commit.
    sync_transaction transaction(db_, base_type_);
    if (!transaction.begun(&error)) {
        fail(error);
        return;
    }
    const QString sql = "DELETE FROM " + sync_quoted(table) + " WHERE id = ?";
    for (const qint64 id : *doomed) {
        if (!sync_exec(db_, sql, {id}, &error)) {
            fail(error);
            return;
        }
    }
    if (!transaction.commit(&error)) {
        fail(error);
        return;
    }
    diag_log("Удаление из " + table);
}
