#pragma once

#include <QString>

// The local text log "localLog.txt" (cash in and out), read by operators from the settings screen.

// The per-user application data folder + "/BRISOLA/", with the trailing separator. BRISOLA_DATA_DIR,
// when set, replaces the per-user folder (tests, kiosks with a read-only home).
QString local_log_folder();

// Appends "<date-time>: <text>" (an empty text writes an empty line). Every failure is ignored. The
// file is written on the user-interface thread only: calls from other threads are handed over to it.
void write_local_log(const QString& text);
