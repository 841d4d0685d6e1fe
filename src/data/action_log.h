#pragma once

#include <QString>

// Operator actions go to z_logs of the log database with the working employee and a type 0-21.
// A failure is written to the diagnostic list and the caller carries on. On a thread other than the
// interface's a line goes through that thread's own log connection (thread_action_log).
void add_action_log(const QString& text, int type);

// Names the calling thread's own log connection for add_action_log while it lives; made on that thread
// (the print server's, the synchronisation's), with a connection the thread opened.
class thread_action_log {
public:
    explicit thread_action_log(const QString& connection_name);
    ~thread_action_log();
    thread_action_log(const thread_action_log&) = delete;
    thread_action_log& operator=(const thread_action_log&) = delete;
};

// The caption of a log type as the log viewer lists it; empty outside 0-21.
QString action_log_type_name(int type);
