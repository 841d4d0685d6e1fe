#include "app/db_file_name.h"

#include <QDir>
#include <QFileInfo>

#include "data/settings_store.h"

namespace {
const QString kLegacyName = QStringLiteral("brisola_DB");

bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

// A folder or a file; an existing target is never overwritten. A database file takes the engine's
// side files with it, or committed pages still in the write-ahead log would be lost.
void move_if_present(const QString& from, const QString& to) {
    if (!exists(from) || exists(to) || !QDir().rename(from, to)) {
        return;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (exists(from + suffix) && !exists(to + suffix)) {
            QDir().rename(from + suffix, to + suffix);
        }
    }
}
}  // namespace

QString resolve_db_file_name(const QString& exe_dir, const QString& sqlite_base_name) {
    const int dot = sqlite_base_name.indexOf('.');
    QString name = dot < 0 ? sqlite_base_name : sqlite_base_name.mid(dot + 1);
    const QString legacy = exe_dir + "/" + kLegacyName;
    if (!name.isEmpty()) {
        move_if_present(legacy, exe_dir + "/" + name);
        move_if_present(legacy + "log", exe_dir + "/" + name + "log");
        if (exists(legacy) || !exists(exe_dir + "/" + name)) {
            name = kLegacyName;
        }
    } else {
        name = kLegacyName;
    }
    move_if_present(exe_dir + "/log", exe_dir + "/" + name + "log");
    return name;
}

void resolve_db_file_name(app_state& state) {
    state.db_file_name = resolve_db_file_name(state.exe_dir, read_setting("sqlite_base_name"));
}
