#include "data/local_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "data/clock.h"
#include "data/formats.h"

QString local_log_folder() {
    QString base = qEnvironmentVariable("BRISOLA_DATA_DIR");
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    }
    return base + "/BRISOLA/";
}

namespace {
void append_line(const QString& line) {
    const QString folder = local_log_folder();
    if (!QDir().mkpath(folder)) {
        return;
    }
    QFile file(folder + "localLog.txt");
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write((line + "\n").toUtf8());
    }
}
}  // namespace

void write_local_log(const QString& text) {
    try {
        // The time is taken at the call, not when the user-interface thread gets to it.
        const QString line = text.isEmpty() ? QString() : format_date_time(clock_now()) + ": " + text;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            QMetaObject::invokeMethod(
                app, [line] { append_line(line); }, Qt::QueuedConnection);
            return;
        }
        append_line(line);
    } catch (...) {
        // Logging never stops the caller.
    }
}
