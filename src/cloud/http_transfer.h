#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "cloud/transport_error.h"

class CookieJar;

// One blocking HTTP exchange on the calling thread. Every call makes its own client and connection;
// redirects are never followed; with https the server certificate and host name are verified.
struct http_request {
    QString url;
    bool post = false;
    QByteArray body;          // with post
    QByteArray content_type;  // with post
    // Limit on connecting, and on silence once connected; 0 = none (connecting then stops only at the
    // library's own limit of several minutes).
    int time_out_ms = 0;
    CookieJar* jar = nullptr;  // null: no cookies
    QString ca_file;           // trusted roots; empty: the system's
    // With a sink, the body of a 2xx reply is handed over piece by piece as it arrives instead of being
    // kept in `body`, so a reply of any size needs no more memory than one piece. A sink that returns
    // false ends the transfer.
    std::function<bool(const char* data, qsizetype size)> body_sink;
};

struct http_response {
    bool ok = false;  // a reply with a 2xx status arrived
    long status = 0;
    QString status_line;
    QString body;
    transfer_failure failure;   // when not ok
    QString error_text;         // when not ok
    bool sink_refused = false;  // the body sink ended the transfer

    bool no_reply() const { return !ok && !sink_refused && is_transport_failure(failure); }
};

http_response perform_http(const http_request& request);
