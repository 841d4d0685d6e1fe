#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Keyboard shortcuts of the working screens, kept in `c_key_bindings`: which key code runs which
// named action of which screen ("sales_form", "pay_form", "cash_form", "waiter_form", "client_form",
// "employee_form").

struct key_binding {
    int id = 0;
    QString key_name;    // the action's caption, e.g. "Оплата счета"
    QString key_value;   // the key's display name, e.g. "ENTER"
    QString key_system;  // the key's code in decimal, e.g. "13"
    QString form;
    QString action;
};

// The bindings a fresh terminal starts with, in insertion order.
const QList<key_binding>& default_key_bindings();

// Empties the table and inserts the defaults one by one; a failing row is logged and the next tried.
void insert_default_key_bindings(QSqlDatabase db);
// Inserts the defaults when the table has no rows (start-up).
void ensure_key_bindings(QSqlDatabase db);

QList<key_binding> key_bindings_of(QSqlDatabase db, const QString& form, QString* error = nullptr);

// A screen's actions by the names the table uses; each runs as if its control had been pressed.
using key_action_table = QHash<QString, std::function<void()>>;

// Runs the action bound to `key_code` on `form`; returns the action's name, empty without a binding.
// An unknown action name does nothing. Failures go to the diagnostic list.
QString run_key_binding(QSqlDatabase db, const QString& form, int key_code, const key_action_table& actions);

// The code a key has in the table (the classic virtual-key numbering) for a Qt key; 0 when it has none.
int virtual_key_code(int qt_key);

// Display names of the 256 key codes: the built-in list, or the lines of "NewVKeys.txt" in the current
// folder when that file exists. Lines are "NAME<TAB>code<TAB>description", code in hex or a range lo-hi.
QStringList key_name_table(const QString& override_file = QStringLiteral("NewVKeys.txt"));
QStringList key_name_table_from(const QStringList& lines);

// Whether a key may be taken as a new binding on the settings page (arrows, digits and letters may not).
bool reassignable_key(int key_code);

// Settings page: binds `key_code` to the binding `row` of `form`. Refused with a message when another
// binding of that screen uses the key; otherwise asked first. True when the row changed.
bool reassign_key_binding(QSqlDatabase db, const QString& form, const key_binding& row, int key_code,
                          const QStringList& key_names);
