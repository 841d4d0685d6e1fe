/*
 * Keeps key/value options in the c_base table, except the protected keys, which go to the settings
 * store under a "cbase_" name. checkConfigTable creates the table in the dialect's form when it is
 * missing, seeds base_version as "-1" and marks for the process that it did so; on an existing
 * SQLite table it seeds base_version only when absent. find_option tells found, missing and failed
 * apart; get_option turns both of the last two into the fallback. set_option counts the key's rows
 * and then updates or inserts.
 */
#include "data/c_base.h"

#include <QStringList>
#include <atomic>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/schema_guard.h"
#include "data/settings_store.h"

namespace {
const char* const kSqliteTable =
    "CREATE TABLE c_base (  id         integer PRIMARY KEY AUTOINCREMENT NOT NULL,  key_name   varchar(50) "
    "NOT NULL UNIQUE,  key_value  varchar(50) NOT NULL);";
const char* const kMysqlTable =
    "CREATE TABLE c_base (  id         int NOT NULL AUTO_INCREMENT,  key_name   varchar(50) NOT NULL UNIQUE,"
    "  key_value  varchar(50) NOT NULL,  PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
    "COLLATE=utf8mb4_bin;";

// Set only when this process created the table and never cleared; atomic so that any thread may
// read it.
std::atomic<bool> g_config_table_created{false};

// A null QString would be bound as NULL, which key_value refuses.
QString not_null(const QString& text) {
    // The empty text is stored in place of a null one.
    return text.isNull() ? QStringLiteral("") : text;
}
}  // namespace

bool is_protected_option(const QString& key) {
    static const QStringList keys = {"web_kassa_password", "web_kassa_token", "iKKMapiKey"};
    return keys.contains(key);
}

QString protected_option_setting(const QString& key) {
    // For example web_kassa_token is kept as cbase_web_kassa_token.
    return "cbase_" + key;
}

config_table_state checkConfigTable(QSqlDatabase db, const QString& base_type) {
    if (table_exists(db, base_type, "c_base")) {
        // An existing MySQL table is left as it is; only SQLite gets a missing base_version added.
        if (is_sqlite(base_type)) {
            QString value;
            if (find_option("base_version", db, &value) == option_lookup::missing) {
                set_option("base_version", "-1", db);
            }
        }
        return config_table_state::existing;
    }
    QSqlQuery create(db);
    // A failed create is logged and reported as failed; no option is written and the flag stays
    // unset.
    if (!create.exec(is_mysql(base_type) ? kMysqlTable : kSqliteTable)) {
        diag_log("Ошибка выполнения запроса на создание таблицы конфига базы! " +
                 sql_error_text(create.lastError()));
        return config_table_state::failed;
    }
    set_option("base_version", "-1", db);
    g_config_table_created = true;
    return config_table_state::created;
}

bool config_table_created_in_process() {
    return g_config_table_created;
}

option_lookup find_option(const QString& key, QSqlDatabase db, QString* value, QString* error) {
    if (is_protected_option(key)) {
        // A marker that stands for "not stored": a stored value equal to it reads as missing.
        // Protected keys never give failed and never fill error.
        const QString none = QStringLiteral("\x01");
        const QString stored = read_setting(protected_option_setting(key), none);
        if (stored == none) {
            return option_lookup::missing;
        }
        *value = stored;
        return option_lookup::found;
    }
    QSqlQuery query(db);
    // The key is bound, not written into the SQL. The reason is filled in only when the caller
    // passed an error pointer.
    if (!exec_bound(query, "SELECT key_value FROM c_base WHERE key_name = ?", {key})) {
        if (error) {
            *error = sql_error_text(query.lastError());
        }
        return option_lookup::failed;
    }
    if (!query.next()) {
        // No row means missing, and *value is left as it was.
        return option_lookup::missing;
    }
    *value = query.value(0).toString();
    return option_lookup::found;
}

QString get_option(const QString& key, const QString& fallback, QSqlDatabase db, QString* error) {
    QString value;
    // For example get_option("base_version", "0", db) returns "0" both when the key is absent and
    // when the query fails.
    return find_option(key, db, &value, error) == option_lookup::found ? value : fallback;
}

bool set_option(const QString& key, const QString& value, QSqlDatabase db) {
    if (is_protected_option(key)) {
        QString error;
        // A failed settings write logs its reason and returns false.
        if (!write_setting(protected_option_setting(key), not_null(value), &error)) {
            diag_log(error);
            return false;
        }
        return true;
    }
    QSqlQuery find(db);
    // A failed count or an empty result is logged and returns false with nothing written.
    if (!exec_bound(find, "SELECT count(*) FROM c_base WHERE key_name = ?", {key}) || !find.next()) {
        diag_log(sql_error_text(find.lastError()));
        return false;
    }
    const bool exists = find.value(0).toInt() > 0;
    // A read left open keeps its snapshot; SQLite refuses at once, without the busy wait, to turn a
    // snapshot that another connection has written past into a write.
    find.finish();
    QSqlQuery write(db);
    // key_name is unique, so a count above zero means exactly one row to update.
    const bool written = exists ? exec_bound(write, "UPDATE c_base SET key_value = ? WHERE key_name = ?",
                                             {not_null(value), key})
                                : exec_bound(write, "INSERT INTO c_base (key_name, key_value) VALUES (?, ?)",
                                             {key, not_null(value)});
    if (!written) {
        diag_log(sql_error_text(write.lastError()));
        return false;
    }
    return true;
}
