/*
 * Builds the path and the text of the error log and wraps event work so that anything thrown is
 * written there instead of escaping. run_guarded catches, log_caught names the exception, and
 * append_error_log stamps the line with the app clock and passes it to the text-log writer; each
 * layer swallows its own failures.
 */
#include "data/error_log.h"

#include <cxxabi.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "data/clock.h"
#include "data/formats.h"
#include "data/text_log_file.h"

QString error_log_file_for(const QString& documents_folder) {
    // QDir::rootPath() is "C:/" on Windows and "/" elsewhere: the system drive's root either way.
    QString folder = documents_folder.isEmpty() ? QDir::rootPath() : documents_folder;
    // Matches only a whole root: "/" becomes "" and "D:\" becomes "D:", so the file lands at
    // "/Brisola_Error.log" or "D:/Brisola_Error.log"; any deeper folder is kept as it is.
    static const QRegularExpression bare_root("^([A-Za-z]:)?[\\\\/]$");
    if (bare_root.match(folder).hasMatch()) {
        folder.chop(1);
    }
    return folder + "/Brisola_Error.log";
}

QString error_log_path() {
    QString documents = qEnvironmentVariable("BRISOLA_DOCUMENTS_DIR");
    if (documents.isEmpty()) {
        documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return error_log_file_for(documents);
}

QString error_log_line(const QDateTime& at, const QString& type_name, const QString& message) {
    return format_date_time(at) + ": " + type_name + " исключение с сообщением \"" + message + "\" ";
}

QString exception_type_name(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns malloc'd memory, hence std::free as the deleter; on any nonzero
    // status the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : mangled);
}


void append_error_log(const QString& type_name, const QString& message) {
    try {
        const QString line = error_log_line(clock_now(), type_name, message);
        append_text_log_line(error_log_path(), line);
    } catch (...) {
        // The hook must never throw itself.
    }
}

namespace {
// Naming the error allocates too; nothing of that may escape the hook.
void log_caught(const std::exception* error) noexcept {
    try {
        if (error) {
            append_error_log(exception_type_name(*error), QString::fromUtf8(error->what()));
        } else {
            append_error_log(kUnknownExceptionName, QString());
        }
    } catch (...) {
    }
}
}  // namespace

bool run_guarded(const std::function<bool()>& work, bool on_error) {
    try {
        return work();
    } catch (const std::exception& error) {
        log_caught(&error);
    } catch (...) {
        log_caught(nullptr);
    }
    return on_error;
}
