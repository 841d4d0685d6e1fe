/*
 * Writes text log lines to disk, creating the folder first. A call made off the application
 * object's thread is queued to that thread as a copy of the path and line, so the file is only
 * written there.
 */
#include "data/text_log_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
void append_here(const QString& path, const QString& line) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        file.write((line + "\n").toUtf8());
    }
}
}  // namespace

void append_text_log_line(const QString& path, const QString& line) {
    try {
        QCoreApplication* app = QCoreApplication::instance();
        // With no application object there is no event loop to queue onto, so the line is written
        // on the calling thread.
        if (app && QThread::currentThread() != app->thread()) {
            QMetaObject::invokeMethod(
                app, [path, line] { append_here(path, line); }, Qt::QueuedConnection);
            return;
        }
        append_here(path, line);
    } catch (...) {
    }
}
