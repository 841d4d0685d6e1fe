#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

// The error log "Brisola_Error.log" in the user's documents folder: every unexpected error that reaches
// the event loop, for support staff.

// The log file for a documents folder: an empty folder means "not found" and falls back to the root of
// the system drive; a bare root ("/", "D:\") loses its trailing separator before "/Brisola_Error.log"
// is appended.
QString error_log_file_for(const QString& documents_folder);

// The log file of this user. BRISOLA_DOCUMENTS_DIR, when set, replaces the documents folder.
QString error_log_path();

// One line: "<date-time>: <type> исключение с сообщением "<message>" ".
QString error_log_line(const QDateTime& at, const QString& type_name, const QString& message);

// The name the error log gives a caught exception: its demangled C++ type.
QString exception_type_name(const std::exception& error);
// The name given to anything thrown that is not a std::exception.
inline constexpr const char* kUnknownExceptionName = "UnknownException";

// Appends one line with the clock's time. Failures are ignored. The file is written on the
// user-interface thread only: calls from other threads are handed over to it.
void append_error_log(const QString& type_name, const QString& message);

// The process-wide error hook: runs one event's work; whatever it throws is appended to the error log
// and `on_error` is returned, so that the caller carries on with the next event.
bool run_guarded(const std::function<bool()>& work, bool on_error = false);
