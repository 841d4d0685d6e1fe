#pragma once

#include <QString>
#include <functional>

// How much room the program's disk has left; the settings screen shows it too.
enum class disk_space_state { low = 0, medium = 1, plenty = 2 };

struct volume_space {
    QString drive;  // the drive (mount point) that holds the folder
    qint64 free_bytes = 0;
};

// The platform's answer for the volume holding `folder`.
using volume_space_source = std::function<volume_space(const QString& folder)>;
volume_space platform_volume_space(const QString& folder);

struct disk_space_report {
    disk_space_state state = disk_space_state::low;
    bool show_warning = false;
    QString warning_text;
};

// Writes the free space to the diagnostic list. The warning threshold is decimal gigabytes on purpose:
// support staff read the number off the operating system's own dialogs.
disk_space_report check_disk_space(const QString& exe_dir,
                                   const volume_space_source& source = platform_volume_space);
