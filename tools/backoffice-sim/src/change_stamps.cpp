/*
 * Keeps the clock behind the change stamps. install() creates the one-row bo_clock table once,
 * with seq 0 and seed_stamp, then adds the stamp column, its index and two triggers to each
 * reference table that lacks the column. The triggers and take_stamp() advance the clock with the
 * same UPDATE and read it with the same SELECT, so trigger stamps and caller stamps come from one
 * sequence. take_stamp() fails while bo_clock does not exist, so install() must run first.
 */
#include "change_stamps.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace change_stamps {
namespace {

const char* const clock_table = "bo_clock";

// Runs one statement; on failure *error gets the driver's message and at most the first 160
// characters of the SQL.
bool run(QSqlDatabase db, const QString& sql, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(sql)) {
        *error = query.lastError().text() + " in: " + sql.left(160);
        return false;
    }
    return true;
}

// The tables the terminal downloads: all but SQLite's own and the back office's "bo_" tables.
QStringList reference_tables(QSqlDatabase db) {
    // If the query fails, the list stays empty and install() stamps no table.
    QStringList tables;
    QSqlQuery query(db);
    query.exec(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name NOT LIKE 'bo\\_%' ESCAPE '\\' ORDER BY name");
    while (query.next()) {
        tables.append(query.value(0).toString());
    }
    return tables;
}

bool has_column(QSqlDatabase db, const QString& table) {
    return db.record(table).indexOf(column) >= 0;
}

// max() compares two texts of the same fixed format, so the time part never goes back, even if the
// system clock does, while seq grows on every call.
const char* const advance_clock =
    "UPDATE bo_clock SET seq = seq + 1, at = max(at, strftime('%Y-%m-%d %H:%M:%S', 'now'))";
const char* const current_stamp = "SELECT at || '.' || printf('%09d', seq) FROM bo_clock";

// The trigger bodies: take the next stamp and give it to the row.
QString next_stamp_statements(const QString& table) {
    return QString("%1; UPDATE \"%2\" SET bo_stamp = (%3) WHERE rowid = NEW.rowid;")
        .arg(advance_clock, table, current_stamp);
}

// A table that already has the column is left untouched, so install() can run again. The existing
// rows get seed_stamp before the index and the triggers are created.
bool stamp_table(QSqlDatabase db, const QString& table, QString* error) {
    if (has_column(db, table)) {
        return true;
    }
    const QString quoted = "\"" + table + "\"";
    if (!run(db, "ALTER TABLE " + quoted + " ADD COLUMN bo_stamp varchar(40)", error)) {
        return false;
    }
    QSqlQuery seed(db);
    if (!seed.prepare("UPDATE " + quoted + " SET bo_stamp = ?")) {
        *error = table + ": " + seed.lastError().text();
        return false;
    }
    seed.addBindValue(seed_stamp);
    if (!seed.exec()) {
        *error = table + ": " + seed.lastError().text();
        return false;
    }
    if (!run(db, "CREATE INDEX \"" + table + "_bo_stamp_idx\" ON " + quoted + " (bo_stamp)", error)) {
        return false;
    }
    // A change that names its own stamp keeps it; the row written by a trigger does not fire it again.
    return run(db,
               "CREATE TRIGGER \"" + table + "_bo_inserted\" AFTER INSERT ON " + quoted +
                   " WHEN NEW.bo_stamp IS NULL BEGIN " + next_stamp_statements(table) + " END",
               error) &&
           run(db,
               "CREATE TRIGGER \"" + table + "_bo_updated\" AFTER UPDATE ON " + quoted +
                   " WHEN NEW.bo_stamp IS OLD.bo_stamp BEGIN " + next_stamp_statements(table) + " END",
               error);
}

}  // namespace

QString take_stamp(QSqlDatabase db, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(advance_clock) || !query.exec(current_stamp) || !query.next()) {
        *error = query.lastError().text();
        return QString();
    }
    return query.value(0).toString();
}

bool installed(QSqlDatabase db) {
    return db.tables().contains(clock_table);
}

bool install(QSqlDatabase db, QString* error) {
    if (!installed(db)) {
        if (!run(db, "CREATE TABLE bo_clock (seq integer NOT NULL, at varchar(19) NOT NULL)", error)) {
            return false;
        }
        QSqlQuery clock(db);
        clock.prepare("INSERT INTO bo_clock (seq, at) VALUES (0, ?)");
        clock.addBindValue(seed_stamp);
        if (!clock.exec()) {
            *error = clock.lastError().text();
            return false;
        }
    }
    for (const QString& table : reference_tables(db)) {
        if (!stamp_table(db, table, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace change_stamps
