#include "data/local_log.h"

#include <QStandardPaths>

#include "data/clock.h"
#include "data/formats.h"
#include "data/text_log_file.h"

QString local_log_folder() {
    QString base = qEnvironmentVariable("BRISOLA_DATA_DIR");
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    return base + "/BRISOLA/";
}

void write_local_log(const QString& text) {
    try {
        // The time is taken at the call, not when the user-interface thread gets to it.
        const QString line = text.isEmpty() ? QString() : format_date_time(clock_now()) + ": " + text;
        append_text_log_line(local_log_folder() + "localLog.txt", line);
    } catch (...) {
        // Logging never stops the caller.
    }
}
