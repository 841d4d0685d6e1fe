#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Parsing of the cloud's synchronisation replies. Pure text work: nothing here touches a database.

// The reply's lines (split at CR LF or LF), blank lines included.
QStringList reply_lines(const QString& reply);

// True when the reply carries something: at least one line and a first line other than `marker`.
bool reply_has_data(const QStringList& lines, const QString& marker);

// "version;script": the version and the rest of the line after the first ";".
struct script_line {
    QString version;
    QString script;
};
script_line split_script_line(const QString& line);

// The statements of a script line, split where the engine ends a statement: at a ";" outside quotes,
// quoted names and comments, and outside the body of a trigger (its BEGIN ... END); blank statements
// dropped. `mysql` chooses MySQL's quoting (a backslash escapes in a string, "#" starts a comment).
QStringList script_statements(const QString& script, bool mysql = false);

// The load and removal lists of the change request's reply ("a;b;*c;d;").
struct change_lists {
    QString for_sync;
    QString for_delete;
};
change_lists split_change_reply(const QString& reply);

// The table names of a ";"-separated list, in order, each once, empty names skipped. With
// `drop_last` the element after the last ";" is dropped first.
QStringList table_list(const QString& list, bool drop_last);

// One table's rows as getDataToLocal sends them.
struct data_row {
    QStringList values;  // one per column, escapes resolved; a null QString stands for an empty value
    QString stamp;       // the row's change stamp (its last element)
};
// The reply is read a line at a time, blank lines skipped by the caller. The header's columns, without
// its trailing element; nullopt with *error when it names none.
std::optional<QStringList> parse_data_header(const QString& line, QString* error);
// One row of `column_count` values and its stamp, "<enter>" -> CR LF, "<.,>" -> ";"; nullopt with
// *error when the row has more or fewer values than the header names (`number` counts rows from 1 for
// the error text).
std::optional<data_row> parse_data_row(const QString& line, qsizetype column_count, qint64 number,
                                       QString* error);

// Ids to delete: integers separated by commas, line breaks ignored. nullopt when a piece is not one.
std::optional<QList<qint64>> parse_id_list(const QString& reply);
