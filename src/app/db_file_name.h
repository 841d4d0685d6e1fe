#pragma once

#include <QString>

#include "data/app_state.h"

// The SQLite file name for a workplace login ("kassa.shop1" gives "shop1"). Files left under the old
// fixed name are moved to the new one; when the move cannot be made (or there is nothing under the
// new name yet) the old name stays in use so that no data is left behind.
QString resolve_db_file_name(const QString& exe_dir, const QString& sqlite_base_name);

// Reads "sqlite_base_name" and sets state.db_file_name.
void resolve_db_file_name(app_state& state);
