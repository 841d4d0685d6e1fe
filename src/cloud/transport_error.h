#pragma once

#include <QString>

// What went wrong with one HTTP exchange, as the transfer layer saw it.
struct transfer_failure {
    int curl_code = 0;          // CURLcode; 0 when a reply came but its status counts as a failure
    bool name_resolved = true;  // the host name was resolved before the failure
    bool connected = false;     // a connection to the server was made
    long http_status = 0;
    QString status_line;  // "HTTP/1.1 302 Found" as received
    QString detail;       // the transfer library's own explanation
};

// The error text callers see. Callers and the cloud rules look for the wordings of the terminal's
// first platform ("Connect timed out", "302", "11001", "Host not found"), so every failure is put
// into those words here and nowhere else.
QString transport_error_text(const transfer_failure& failure);

// True when no reply came from the server at all (time-out, unresolved name, refused or broken
// connection, TLS failure), as opposed to a reply with an unwelcome status.
bool is_transport_failure(const transfer_failure& failure);

// The fixed reply postQuery gives for a failed request to `path`, and the tail of its log line.
struct artificial_answer {
    QString result;
    QString log_tail;
};
artificial_answer artificial_answer_for(const QString& path, const QString& error_text);
