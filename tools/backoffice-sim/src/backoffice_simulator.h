#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

// The local stand-in for the cloud back office: a real HTTP or HTTPS server on loopback that answers the
// terminal's requests from an account kept in its own SQLite file. Tests run it in-process on a free
// port; `backoffice-sim` runs it as a program.
struct simulator_options {
    QString data_dir;         // its account database lives here ("backoffice.db"); created and seeded when new
    QString deployment_file;  // the demo deployment: salts, demo account, employee codes
    bool tls = false;
    QString cert_file;        // PEM server certificate and key, with tls
    QString key_file;
    bool quiet = false;       // no request log on standard output (the log is still kept in memory)
    bool control = false;     // serve the "/__sim/..." control requests (the standalone program)
};

// A fault the next requests to a path meet ("" = every path).
struct simulator_fault {
    enum class kind {
        none,
        delay,            // answer after `delay_ms`
        drop,             // close the connection without an answer
        lost,             // handle the request (a document is kept), then close without the answer
        redirect,         // 302 to `location`
        server_error,     // 500
        empty_body,       // 200 with an empty body
        // Table downloads (getDataToLocal) only, where the reply is sent while it is read:
        cut,    // the connection closes after `after_rows` rows, without the end of the reply
        stall,  // after `after_rows` rows nothing is sent for `delay_ms`, then the rest follows
    };
    kind what = kind::none;
    int delay_ms = 0;
    QString location = "/elsewhere";
    int after_rows = 0;
    QString table = {};  // cut and stall: only the replies for this table ("" = every table)
    // The fault starts after this many requests of its path (counted from when it was set) were
    // answered normally: a run cut off at its n-th request.
    int after_requests = 0;
};

// One request as the simulator received it, its secret-looking field values masked as in the log.
struct simulator_request {
    QString method;
    QString path;  // without the query
    std::vector<std::pair<QString, QString>> fields;
};

class BackofficeSimulator {
public:
    explicit BackofficeSimulator(simulator_options options);
    ~BackofficeSimulator();
    BackofficeSimulator(const BackofficeSimulator&) = delete;
    BackofficeSimulator& operator=(const BackofficeSimulator&) = delete;

    // Listens on 127.0.0.1:`port` (0 = a free port) in a thread of its own. False with error() on failure.
    bool start(int port = 0);
    // Creates and seeds the data folder's account database when it is new, without serving.
    static bool prepare_data(const simulator_options& options, QString* error);
    void stop();
    bool running() const;
    QString error() const;
    int port() const;
    // "http://127.0.0.1:<port>" or "https://localhost:<port>" with tls.
    QString base_url() const;

    // Failure knobs.
    void set_fault(const QString& path, const simulator_fault& fault);
    void clear_faults();
    // A stall in progress: waits up to `limit_ms` until a reply is held by one, true when one is.
    bool wait_for_stall(int limit_ms);
    // The replies held by stalls go on at once.
    void end_stalls();
    // Every session cookie handed out so far stops being accepted.
    void expire_sessions();
    // The login of this workplace is refused with this JSON "message" (empty: refusals use the default).
    void set_refusal_message(const QString& message);

    // Each request as logged: method, path and fields, with passwords, cookies and tokens masked.
    QStringList request_log() const;
    // How many requests reached a path.
    int request_count(const QString& path) const;
    // The same requests, in the order received, with their fields one by one.
    std::vector<simulator_request> requests() const;
    // How many uploaded documents of a kind ("d_changes", "d_order", "d_order_online", ...) the account
    // holds (see document_store.h); -1 for an unknown kind.
    int document_count(const QString& kind) const;

private:
    struct impl;
    std::unique_ptr<impl> d_;
};
