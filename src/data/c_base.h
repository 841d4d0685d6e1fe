#pragma once

#include <QSqlDatabase>
#include <QString>

// The key/value configuration table c_base of the local database: values tied to the database
// (outlet id, synchronisation stamps, module switches, kitchen options). All values are text of at
// most 50 characters.

enum class config_table_state { existing, created, failed };

// Creates c_base when it is missing and marks the new table with "base_version" = "-1" so that the
// next synchronisation updates the whole structure. On SQLite an existing table without
// "base_version" gets that key too. A creation failure goes to the diagnostic list.
config_table_state checkConfigTable(QSqlDatabase db, const QString& base_type);
// Whether checkConfigTable created c_base in this process, that is this run started a new local database.
bool config_table_created_in_process();

enum class option_lookup { found, missing, failed };

// The value of `key`, telling a missing row apart from a failed statement (*error gets its text).
option_lookup find_option(const QString& key, QSqlDatabase db, QString* value, QString* error = nullptr);

// The value of `key`, or `fallback` when the row is missing or cannot be read; *error (when given)
// is set only when the statement failed.
QString get_option(const QString& key, const QString& fallback, QSqlDatabase db, QString* error = nullptr);

// Updates the row of `key` or inserts it. A failure is written to the diagnostic list (error text
// only) and returned as false; callers carry on.
bool set_option(const QString& key, const QString& value, QSqlDatabase db);

// The credentials among the keys ("web_kassa_password", "web_kassa_token", "iKKMapiKey") never sit
// in c_base: sealed, they outgrow its 50 characters. They are kept sealed in this workstation's
// settings under "cbase_" + key, and get_option/set_option go there transparently. On a MySQL server
// shared by several terminals each workstation therefore keeps its own copy; that is intended, as
// each is sealed with that workstation's own key anyway.
bool is_protected_option(const QString& key);
QString protected_option_setting(const QString& key);
