/*
 * Asks a replaceable source for the free bytes on the volume holding the program folder, logs
 * them, and sorts them into a space state and a warning flag.
 */
#include "app/disk_space.h"

#include <QStorageInfo>

#include "data/diag_log.h"

namespace {
constexpr qint64 kWarnAtOrBelow = 3000000000LL;
constexpr qint64 kPlentyFrom = 10000000000LL;
}  // namespace

volume_space platform_volume_space(const QString& folder) {
    const QStorageInfo info(folder);
    // A folder QStorageInfo cannot resolve counts as 0 free bytes, which gives the low state and
    // the warning.
    return {info.rootPath(), info.isValid() ? info.bytesAvailable() : 0};
}

disk_space_report check_disk_space(const QString& exe_dir, const volume_space_source& source) {
    const volume_space space = source(exe_dir);
    // The log uses binary gigabytes rounded to whole ones: 5,000,000,000 bytes log as "5" (4.66)
    // and fall in medium.
    const double gigabytes = static_cast<double>(space.free_bytes) / 1024.0 / 1024.0 / 1024.0;
    diag_log("Свободное место на рабочем диске " + space.drive + ": " + QString::number(gigabytes, 'f', 0) +
             "Гб");

    disk_space_report report;
    report.warning_text = "Места на диске " + space.drive +
                          " осталось меньше 3 Гб. Рекомендуется скопировать программу на другой диск!";
    // At exactly 3,000,000,000 bytes the warning shows and the state keeps its default, low.
    report.show_warning = space.free_bytes <= kWarnAtOrBelow;
    if (space.free_bytes >= kPlentyFrom) {
        report.state = disk_space_state::plenty;
    } else if (space.free_bytes > kWarnAtOrBelow) {
        report.state = disk_space_state::medium;
    }
    return report;
}
