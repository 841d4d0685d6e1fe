#pragma once

#include <QString>

// Appends one line (UTF-8, "\n") to a text log, creating its folder when missing. The text logs are
// written on the user-interface thread only: a call from another thread is handed over to it. Every
// failure is swallowed: logging never stops the caller.
void append_text_log_line(const QString& path, const QString& line);
