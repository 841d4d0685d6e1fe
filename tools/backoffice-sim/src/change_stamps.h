#pragma once

#include <QSqlDatabase>
#include <QString>

// Change stamps of the account's reference rows. Every table the terminal downloads gets a column
// `bo_stamp` that the cloud never sends, and triggers that give a row a new stamp whenever it is
// inserted or changed without naming one, whoever changes the file (the simulator, a test, the sqlite3
// shell). So a changed price or a new item reaches the terminal's next synchronisation by itself.
//
// Stamps are text that sorts in the order of the changes: the seeded rows carry `seed_stamp`; a
// change gets the time of day (UTC, never earlier than the stamp before it) and a running number,
// "2025-06-01 10:00:00.000000042".
namespace change_stamps {

inline const QString seed_stamp = "2024-03-01 00:00:00";
inline const char* const column = "bo_stamp";

// Adds the column, its index and the triggers to every reference table that lacks them and gives the
// rows without a stamp `seed_stamp`. Runs inside the caller's transaction; false with *error.
bool install(QSqlDatabase db, QString* error);
// Whether install() has run on this database.
bool installed(QSqlDatabase db);
// The next stamp, for rows written together as one change that name their stamp themselves;
// empty with *error on failure.
QString take_stamp(QSqlDatabase db, QString* error);

}  // namespace change_stamps
