/*
 * Stands in for the web back office the terminal talks to, serving HTTP or HTTPS with cpp-httplib
 * on 127.0.0.1. Every GET and POST reaches impl::serve. serve builds a request_view (form fields,
 * session cookie and its workplace), records it, and applies any fault set for the request's
 * target, its path or all paths. It then dispatches to the route keyed by method and path. Routes
 * answer from the AccountStore, the SessionStore and the reply helpers. Table downloads stream in
 * pieces so that "cut" and "stall" faults can strike mid-reply. Faults, counters, the log and
 * stall bookkeeping are shared by the worker threads under impl::mutex. A condition variable ends
 * delays and stalls on stop() or end_stalls().
 */
#include "backoffice_simulator.h"

#include <httplib.h>
#include <signal.h>
#include <QDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "account_store.h"
#include "cash_documents.h"
#include "client_deposits.h"
#include "connection_drop.h"
#include "document_store.h"
#include "form_fields.h"
#include "global_items.h"
#include "schema_scripts.h"
#include "session_store.h"
#include "structure_replies.h"
#include "sync_replies.h"

namespace {

// Content types for plain and JSON replies, and the refusal text login sends when the credentials
// do not match.
const char* const text_type = "text/html; charset=utf-8";
const char* const json_type = "application/json; charset=utf-8";
const char* const default_refusal = "Неверный логин или пароль";
// Where a request that needs a signed-in workplace is sent without one, as a web back office does.
const char* const login_page = "/login.php";

// The one database file that every handler and helper opens by name.
QString account_file(const simulator_options& options) {
    return options.data_dir + "/backoffice.db";
}

// One request as the handlers see it.
struct request_view {
    QString method;
    QString path;    // without the query
    QString target;  // as sent, with the query
    form_fields fields;
    std::optional<int> wpid;  // the signed-in workplace of the session cookie
    QString cookie;
    const httplib::Request* raw = nullptr;
    std::optional<simulator_fault> fault;  // one the route itself acts on (a cut or stalled reply)
};

// Query-string fields come first, then a POST's form body is appended. The body is read only when
// the Content-Type is absent or starts with the urlencoded type (so "; charset=…" is allowed);
// other bodies add nothing.
form_fields fields_of(const httplib::Request& req) {
    form_fields fields;
    const size_t query = req.target.find('?');
    if (query != std::string::npos) {
        fields = form_fields::parse(req.target.substr(query + 1));
    }
    const std::string type = req.get_header_value("Content-Type");
    if (req.method == "POST" && (type.empty() || type.find("application/x-www-form-urlencoded") == 0)) {
        fields.append(form_fields::parse(req.body));
    }
    return fields;
}

// Every Cookie header is checked; the first that yields a session cookie wins, and none gives an
// empty string.
QString session_cookie(const httplib::Request& req) {
    for (size_t i = 0; i < req.get_header_value_count("Cookie"); ++i) {
        const QString cookie = SessionStore::cookie_from_header(req.get_header_value("Cookie", i));
        if (!cookie.isEmpty()) {
            return cookie;
        }
    }
    return {};
}

// Every regular answer is status 200; only the failures below set other codes.
void reply(httplib::Response& res, const QString& text, const char* type = text_type) {
    res.status = 200;
    res.set_content(text.toStdString(), type);
}

void server_error(httplib::Response& res) {
    res.status = 500;
    res.set_content("Internal Server Error", text_type);
}

// Maps the control request's "kind" to a fault. An unknown name gives nullopt, which control_fault
// answers with 400. "clear" is handled before this lookup.
std::optional<simulator_fault::kind> fault_kind(const QString& name) {
    static const std::map<QString, simulator_fault::kind> kinds = {
        {"none", simulator_fault::kind::none},
        {"delay", simulator_fault::kind::delay},
        {"drop", simulator_fault::kind::drop},
        {"lost", simulator_fault::kind::lost},
        {"redirect", simulator_fault::kind::redirect},
        {"server_error", simulator_fault::kind::server_error},
        {"empty_body", simulator_fault::kind::empty_body},
        {"cut", simulator_fault::kind::cut},
        {"stall", simulator_fault::kind::stall},
    };
    const auto found = kinds.find(name);
    return found == kinds.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

// Everything behind the public class: configuration and stores, the route table, the running
// server, and the state shared by request threads.
struct BackofficeSimulator::impl {
    using handler = std::function<void(const request_view&, httplib::Response&)>;

    explicit impl(simulator_options opts) : options(std::move(opts)), store(account_file(options)) {}

    simulator_options options;
    AccountStore store;
    SessionStore sessions;
    SchemaScripts sqlite_scripts;
    SchemaScripts mysql_scripts;
    // Filled once in the constructor before the server starts and never changed afterwards, so
    // worker threads read it without the mutex.
    std::map<std::pair<QString, QString>, handler> routes;  // (method, path)

    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    int port = 0;

    // Guards the fields below it; every thread that reads or writes them locks it first.
    mutable std::mutex mutex;  // everything below
    QString error;
    // Keyed by a full target, a path, or "" for any path.
    std::map<QString, simulator_fault> faults;
    // Requests of each fault's path already counted when the fault was set.
    std::map<QString, int> fault_base;
    QString refusal;
    QStringList log;
    std::vector<simulator_request> journal;
    std::map<QString, int> counts;
    bool stopping = false;
    int stalled = 0;               // replies held by a stall now
    int stall_ends = 0;            // end_stalls() calls so far
    std::condition_variable wake;  // ends delays when the server stops; tells of stalls

    void add_routes();
    void serve(const httplib::Request& req, httplib::Response& res);
    void record(const request_view& request);
    std::optional<simulator_fault> fault_for(const request_view& request) const;
    // True when the fault answered (or dropped) the request.
    bool apply(const simulator_fault& fault, const request_view& request, httplib::Response& res);
    // Closes the request's connection: nothing the server writes for it reaches the client.
    void drop(const request_view& request);
    bool signed_in(const request_view& request, httplib::Response& res) const;

    void login(const request_view& request, httplib::Response& res);
    void check_connection(const request_view& request, httplib::Response& res);
    void login_page_or_logout(const request_view& request, httplib::Response& res);
    void statistic(const request_view& request, httplib::Response& res);
    void structure(const request_view& request, httplib::Response& res);
    void change_scripts(const request_view& request, httplib::Response& res);
    void table_data(const request_view& request, httplib::Response& res);
    void control_fault(const request_view& request, httplib::Response& res);
};

// bind turns a member function into a route handler bound to this impl.
void BackofficeSimulator::impl::add_routes() {
    auto bind = [this](void (impl::*member)(const request_view&, httplib::Response&)) {
        return [this, member](const request_view& request, httplib::Response& res) {
            (this->*member)(request, res);
        };
    };
    routes[{"POST", "/login_ajax.php"}] = bind(&impl::login);
    routes[{"POST", "/front/php_local/answerToCheckConnection.php"}] = bind(&impl::check_connection);
    // Answers "ok" with no session needed.
    routes[{"GET", "/front/php_local/inet_status.php"}] = [](const request_view&, httplib::Response& res) {
        reply(res, "ok");
    };
    routes[{"GET", "/login.php"}] = bind(&impl::login_page_or_logout);
    routes[{"POST", "/front/php_local/statistic.php"}] = bind(&impl::statistic);
    // Without a session this answers "error" rather than redirecting to the login page.
    routes[{"POST", "/front/php_local/get_test.php"}] = [](const request_view& request,
                                                           httplib::Response& res) {
        reply(res, request.wpid ? "ok" : "error");
    };
    routes[{"POST", "/front/php_local/actualBaseStruct.php"}] = bind(&impl::structure);
    routes[{"POST", "/front/php_local/base_changes.php"}] = bind(&impl::change_scripts);
    // The synchronisation download, answered from the account database for a signed-in workplace.
    auto synced = [this](std::function<QString(const form_fields&)> answer) {
        return [this, answer](const request_view& request, httplib::Response& res) {
            if (signed_in(request, res)) {
                reply(res, answer(request.fields));
            }
        };
    };
    // Each lambda captures the file name by value, so no route touches options at request time.
    const QString file = account_file(options);
    routes[{"POST", "/front/php_local/need_download.php"}] =
        synced([file](const form_fields& f) { return sync_replies::need_download(file, f); });
    routes[{"POST", "/front/php_local/getDataToLocal.php"}] = bind(&impl::table_data);
    routes[{"POST", "/front/php_local/delete_.php"}] = synced([file](const form_fields& f) {
        return sync_replies::ids_to_delete(file, f.value("table"), f.value("index_array"));
    });
    // The global catalogue of goods known by barcode (src/global_items.cpp).
    routes[{"POST", "/front/php_local/global_items/find_in_global.php"}] =
        synced([](const form_fields& f) { return global_items::find_reply(f.value("mainShtrih")); });
    routes[{"POST", "/front/php_local/global_items/add_in_back.php"}] =
        synced([file](const form_fields& f) { return global_items::add_reply(file, f); });
    routes[{"POST", "/front/php_local/get_deposit.php"}] = synced([file](const form_fields& f) {
        return client_deposits::balance_reply(file, f.value("clientid"));
    });
    // Cash put in or taken out, kept as a document of the session's workplace.
    routes[{"POST", "/front/php_local/work_with_cash.php"}] = [this, file](const request_view& request,
                                                                          httplib::Response& res) {
        if (signed_in(request, res)) {
            reply(res, cash_documents::add_reply(file, *request.wpid, request.fields));
        }
    };
    // Documents uploaded by the synchronisation, kept for the session's workplace.
    routes[{"POST", document_store::path}] = [this, file](const request_view& request,
                                                          httplib::Response& res) {
        if (signed_in(request, res)) {
            reply(res, document_store::receive_reply(file, *request.wpid, request.fields));
        }
    };
    routes[{"POST", "/front/php_local/get_remains_report_data.php"}] = synced([file](const form_fields& f) {
        return sync_replies::remains(file, f.value("warehouseid"), f.value("rid"));
    });
    // The /__sim/ routes exist only when the control option is on.
    if (options.control) {
        routes[{"POST", "/__sim/fault"}] = bind(&impl::control_fault);
        routes[{"POST", "/__sim/expire"}] = [this](const request_view&, httplib::Response& res) {
            sessions.expire_all();
            reply(res, "ok");
        };
        // An empty message clears the override, since login checks only for a non-empty refusal.
        routes[{"POST", "/__sim/refusal"}] = [this](const request_view& request, httplib::Response& res) {
            std::lock_guard lock(mutex);
            refusal = request.fields.value("message");
            reply(res, "ok");
        };
    }
}

// The request is recorded before any fault is looked up. fault_for counts on the current request
// already being in counts.
void BackofficeSimulator::impl::serve(const httplib::Request& req, httplib::Response& res) {
    request_view request;
    request.method = QString::fromStdString(req.method);
    request.path = QString::fromStdString(req.path);
    request.target = QString::fromStdString(req.target);
    request.fields = fields_of(req);
    request.cookie = session_cookie(req);
    request.wpid = sessions.workplace(request.cookie);
    request.raw = &req;
    record(request);

    // Control requests are never faulted, so a test can still clear faults that hit every path.
    // Without the control option, /__sim/ paths are treated like any other path.
    const bool control = options.control && request.path.startsWith("/__sim/");
    if (!control) {
        request.fault = fault_for(request);
        if (request.fault && apply(*request.fault, request, res)) {
            return;
        }
    }
    // Unknown method and path pairs get a plain 404 after any fault has had its turn.
    const auto route = routes.find({request.method, request.path});
    if (route == routes.end()) {
        res.status = 404;
        res.set_content("Not Found", text_type);
        return;
    }
    route->second(request, res);
    // For "lost" the route has already written its answer; dropping the connection now keeps it
    // from reaching the client.
    if (request.fault && request.fault->what == simulator_fault::kind::lost) {
        drop(request);
    }
}

// The log line and the journal hold masked values. The formatting happens before the lock, and the
// printing happens under it, so concurrent lines do not interleave.
void BackofficeSimulator::impl::record(const request_view& request) {
    const QString fields = request.fields.masked();
    const QString line = request.method + " " + request.path + (fields.isEmpty() ? QString() : " " + fields);
    simulator_request entry{request.method, request.path, {}};
    for (const auto& [name, value] : request.fields.pairs()) {
        entry.fields.emplace_back(name, form_fields::masked_value(name, value));
    }
    std::lock_guard lock(mutex);
    log.append(line);
    journal.push_back(std::move(entry));
    ++counts[request.path];
    // A request with a query is counted under both keys. For example, "/x?a=1" adds one to "/x"
    // and one to "/x?a=1".
    if (request.target != request.path) {
        ++counts[request.target];
    }
    if (!options.quiet) {
        std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
}

// Keys are tried in order: target, then path, then "" for every path. The first key that has a
// fault decides. If that fault is still waiting out its after_requests, the result is no fault,
// and the later keys are not tried.
std::optional<simulator_fault> BackofficeSimulator::impl::fault_for(const request_view& request) const {
    std::lock_guard lock(mutex);
    for (const QString& key : {request.target, request.path, QString()}) {
        if (const auto found = faults.find(key); found != faults.end()) {
            const simulator_fault& fault = found->second;
            if (fault.after_requests > 0) {
                // A fault set for every path counts this request's own path.
                const auto counted = counts.find(key.isEmpty() ? request.path : key);
                const int seen = counted == counts.end() ? 0 : counted->second;
                const auto base = fault_base.find(key);
                // This request is already counted: it is the (seen - base)-th since the fault was set.
                if (seen - (base == fault_base.end() ? 0 : base->second) <= fault.after_requests) {
                    return std::nullopt;
                }
            }
            return fault;
        }
    }
    return std::nullopt;
}

// Returns true only when the fault replaced the route's answer.
bool BackofficeSimulator::impl::apply(const simulator_fault& fault, const request_view& request,
                                      httplib::Response& res) {
    switch (fault.what) {
        case simulator_fault::kind::none:
            return false;
        case simulator_fault::kind::delay: {
            std::unique_lock lock(mutex);
            // A delay waits delay_ms, or less if the server stops meanwhile, and then lets the
            // route answer as usual.
            wake.wait_for(lock, std::chrono::milliseconds(fault.delay_ms), [this] { return stopping; });
            return false;
        }
        case simulator_fault::kind::drop:
            // The connection is closed first; status 200 is set and true returned, so the route
            // never runs.
            drop(request);
            res.status = 200;
            return true;
        case simulator_fault::kind::lost:
            return false;  // the route answers first, then the answer is lost
        case simulator_fault::kind::redirect:
            // The client is sent a 302 to the fault's location instead of the route's answer.
            res.set_redirect(fault.location.toStdString(), 302);
            return true;
        case simulator_fault::kind::server_error:
            server_error(res);
            return true;
        case simulator_fault::kind::empty_body:
            reply(res, QString());
            return true;
        case simulator_fault::kind::cut:
        case simulator_fault::kind::stall:
            return false;  // the table reply acts on these while it is sent
    }
    return false;
}

// The connection is found by the raw request's TLS flag, local port and remote address and port. A
// failure is only logged.
void BackofficeSimulator::impl::drop(const request_view& request) {
    if (!drop_connection(request.raw->ssl, request.raw->local_port, request.raw->remote_addr,
                         request.raw->remote_port)) {
        std::fprintf(stderr, "could not drop the connection of %s\n", request.path.toUtf8().constData());
    }
}

// Answers a 302 to the login page when the request has no signed-in workplace.
bool BackofficeSimulator::impl::signed_in(const request_view& request, httplib::Response& res) const {
    if (request.wpid) {
        return true;
    }
    res.set_redirect(login_page, 302);
    return false;
}

// A refusal set by the control route or set_refusal_message takes precedence over the credentials.
// It is copied under the lock and used after releasing it.
void BackofficeSimulator::impl::login(const request_view& request, httplib::Response& res) {
    const QString refused = [this] {
        std::lock_guard lock(mutex);
        return refusal;
    }();
    auto refuse = [&res](const QString& message) {
        reply(res, "{\"type\":\"error\",\"message\":" + json_string(message) + "}", json_type);
    };
    if (!refused.isEmpty()) {
        refuse(refused);
        return;
    }
    QString error;
    const auto who = store.sign_in(request.fields.value("login"), request.fields.value("password"), &error);
    // A database error is a 500, told apart from a plain mismatch by sign_in filling the error.
    if (!error.isEmpty()) {
        std::fprintf(stderr, "login: %s\n", error.toUtf8().constData());
        server_error(res);
        return;
    }
    if (!who) {
        refuse(default_refusal);
        return;
    }
    const QString cookie = sessions.open(who->wpid);
    // An empty cookie from the session store counts as a server error.
    if (cookie.isEmpty()) {
        server_error(res);
        return;
    }
    QString set_cookie = QString(SessionStore::cookie_name) + "=" + cookie + "; path=/; HttpOnly";
    // The Secure attribute is added only when serving over TLS.
    if (options.tls) {
        set_cookie += "; Secure";
    }
    res.set_header("Set-Cookie", set_cookie.toStdString());
    reply(res, "{\"type\":\"login\"}", json_type);
}

// No session or an unknown workplace gives the body "error", not a redirect. Only a database error
// gives a 500.
void BackofficeSimulator::impl::check_connection(const request_view& request, httplib::Response& res) {
    if (!request.wpid) {
        reply(res, "error");
        return;
    }
    QString error;
    const auto who = store.identity(*request.wpid, &error);
    if (!error.isEmpty()) {
        server_error(res);
        return;
    }
    reply(res, who ? connection_record(*who) : QString("error"));
}

// Without do=logout this serves an empty login page. With it, the session is closed, the cookie is
// expired with Max-Age=0, and the client is redirected back here.
void BackofficeSimulator::impl::login_page_or_logout(const request_view& request, httplib::Response& res) {
    if (request.fields.value("do") != "logout") {
        reply(res, "<!DOCTYPE html><html><head><title>Вход</title></head><body></body></html>");
        return;
    }
    sessions.close(request.cookie);
    res.set_header("Set-Cookie",
                   std::string(SessionStore::cookie_name) + "=deleted; path=/; Max-Age=0; HttpOnly");
    res.set_redirect(login_page, 302);
}

// Needs no session: an upload without one is stored under workplace 0.
void BackofficeSimulator::impl::statistic(const request_view& request, httplib::Response& res) {
    QString error;
    if (!store.store_statistic(request.wpid.value_or(0), request.fields, &error)) {
        std::fprintf(stderr, "statistic: %s\n", error.toUtf8().constData());
        server_error(res);
        return;
    }
    reply(res, "ok");
}

void BackofficeSimulator::impl::structure(const request_view& request, httplib::Response& res) {
    if (!signed_in(request, res)) {
        return;
    }
    const QString base_type = request.fields.value("base_type");
    // base_type picks one of the script sets loaded in start(); any other value answers "error".
    const SchemaScripts* scripts = base_type == "sqlite"  ? &sqlite_scripts
                                   : base_type == "mysql" ? &mysql_scripts
                                                          : nullptr;
    reply(res, scripts ? structure_reply(*scripts, request.fields.value("version"), current_change_version)
                       : QString("error"));
}

void BackofficeSimulator::impl::change_scripts(const request_view& request, httplib::Response& res) {
    if (!signed_in(request, res)) {
        return;
    }
    const QString base_type = request.fields.value("base_type");
    // The version is passed on only for the two known base types.
    reply(res, base_type == "sqlite" || base_type == "mysql"
                   ? change_scripts_reply(request.fields.value("version"))
                   : QString("error"));
}

void BackofficeSimulator::impl::table_data(const request_view& request, httplib::Response& res) {
    if (!signed_in(request, res)) {
        return;
    }
    // The "type" field names the table to download.
    const QString table = request.fields.value("type");
    QString whole;
    // When open returns no stream, it has written the entire reply into whole, which is sent at
    // once.
    std::shared_ptr<sync_replies::table_stream> stream = sync_replies::table_stream::open(
        account_file(options), table, request.fields.value("syncDt"), &whole);
    if (!stream) {
        reply(res, whole);
        return;
    }
    // What the reply still has to meet, shared by the copies the server makes of the provider.
    struct pending {
        std::shared_ptr<sync_replies::table_stream> stream;
        std::optional<simulator_fault> fault;
    };
    // Shared because the server copies the provider; all copies must see the same stream and the
    // same spent fault.
    auto state = std::make_shared<pending>(pending{stream, request.fault});
    // A fault aimed at a table hits only that table's download; an empty table field means any
    // table.
    if (state->fault && !state->fault->table.isEmpty() && state->fault->table != table) {
        state->fault.reset();
    }
    // Runs on the request's own thread after this returns, once per piece of the reply; the stream's
    // database connection belongs to that thread and goes with the response.
    res.set_chunked_content_provider(text_type, [this, state](size_t, httplib::DataSink& sink) {
        constexpr qint64 rows_per_piece = 500;
        qint64 rows = rows_per_piece;
        if (const std::optional<simulator_fault>& fault = state->fault) {
            const qint64 before_fault = fault->after_rows - state->stream->rows_sent();
            if (before_fault > 0) {
                rows = std::min(rows, before_fault);
            } else if (fault->what == simulator_fault::kind::cut) {
                return false;  // the server drops the connection in the middle of the reply
            } else {
                // A stall adds itself to stalled and notifies, which wakes wait_for_stall. It then
                // waits delay_ms, until the server stops, or until end_stalls raises stall_ends
                // above the value seen on entry.
                std::unique_lock lock(mutex);
                ++stalled;
                wake.notify_all();
                const int ends_before = stall_ends;
                wake.wait_for(lock, std::chrono::milliseconds(fault->delay_ms),
                              [this, ends_before] { return stopping || stall_ends != ends_before; });
                --stalled;
                // Once the stall is over the fault is spent, and the rest of the table streams
                // normally.
                state->fault.reset();
            }
        }
        QByteArray piece;
        state->stream->read(&piece, int(rows));
        // A failed write means the client is gone; returning false stops the reply.
        if (!sink.write(piece.constData(), size_t(piece.size()))) {
            return false;
        }
        // done() ends the chunked reply once the stream has sent its last row.
        if (state->stream->finished()) {
            sink.done();
        }
        return true;
    });
}

// Settings arrive as form fields. Missing numbers read as 0, and a missing path means "" (every
// path). "location" is copied only when sent, so the fault's default is kept otherwise.
void BackofficeSimulator::impl::control_fault(const request_view& request, httplib::Response& res) {
    const QString kind = request.fields.value("kind");
    std::lock_guard lock(mutex);
    // Clearing drops all faults but keeps fault_base; a later fault on a path records a fresh base
    // anyway.
    if (kind == "clear") {
        faults.clear();
        reply(res, "ok");
        return;
    }
    const auto what = fault_kind(kind);
    if (!what) {
        res.status = 400;
        res.set_content("unknown kind", text_type);
        return;
    }
    simulator_fault fault;
    fault.what = *what;
    fault.delay_ms = request.fields.value("delay_ms").toInt();
    fault.after_rows = request.fields.value("after_rows").toInt();
    fault.table = request.fields.value("table");
    if (request.fields.has("location")) {
        fault.location = request.fields.value("location");
    }
    fault.after_requests = request.fields.value("after_requests").toInt();
    const QString path = request.fields.value("path");
    if (fault.what == simulator_fault::kind::none) {
        faults.erase(path);
    } else {
        faults[path] = fault;
        // Remembering the current count makes after_requests count only requests that arrive after
        // this point.
        fault_base[path] = counts[path];
    }
    reply(res, "ok");
}

// ---- the public face ----

BackofficeSimulator::BackofficeSimulator(simulator_options options)
    : d_(std::make_unique<impl>(std::move(options))) {
    // Routes are built here, before any server exists, which is why the route map needs no lock.
    d_->add_routes();
}

// Stopping here means no listener thread outlives the object.
BackofficeSimulator::~BackofficeSimulator() {
    stop();
}

// Creates the data folder and the account database; it needs no running server.
bool BackofficeSimulator::prepare_data(const simulator_options& options, QString* error) {
    if (!QDir().mkpath(options.data_dir)) {
        *error = "cannot create the data folder " + options.data_dir;
        return false;
    }
    AccountStore store(account_file(options));
    return store.prepare(options.deployment_file, error);
}

bool BackofficeSimulator::start(int port) {
    // Every failure is stored under the mutex for error() and makes start() return false.
    auto fail = [this](const QString& why) {
        std::lock_guard lock(d_->mutex);
        d_->error = why;
        return false;
    };
    // A second start() while running is refused and leaves the running server untouched.
    if (d_->server) {
        return fail("already running on port " + QString::number(d_->port));
    }
    QString error;
    // Both script sets are loaded before listening, since the structure route reads them without a
    // lock.
    d_->sqlite_scripts = SchemaScripts::load(default_schema_folder(), "sqlite", &error);
    if (d_->sqlite_scripts.empty()) {
        return fail("sqlite structure scripts: " + error);
    }
    d_->mysql_scripts = SchemaScripts::load(default_schema_folder(), "mysql", &error);
    if (d_->mysql_scripts.empty()) {
        return fail("mysql structure scripts: " + error);
    }
    if (!prepare_data(d_->options, &error)) {
        return fail(error);
    }

    std::unique_ptr<httplib::Server> server;
    if (d_->options.tls) {
        // An SSL server is built from the certificate and key files; is_valid() below reports
        // whether they could be used.
        server = std::make_unique<httplib::SSLServer>(d_->options.cert_file.toLocal8Bit().constData(),
                                                      d_->options.key_file.toLocal8Bit().constData());
    } else {
        server = std::make_unique<httplib::Server>();
    }
    if (!server->is_valid()) {
        return fail("cannot use the certificate " + d_->options.cert_file + " with the key " +
                    d_->options.key_file);
    }
    auto serve = [this](const httplib::Request& req, httplib::Response& res) { d_->serve(req, res); };
    // The catch-all patterns send every GET and POST to serve, which does its own routing.
    server->Get(".*", serve);
    server->Post(".*", serve);

    // Port 0 asks for any free port, whose number is returned; a given port yields itself or −1.
    const int bound = port == 0 ? server->bind_to_any_port("127.0.0.1")
                                : (server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        return fail("cannot listen on 127.0.0.1:" + QString::number(port));
    }
    {
        std::lock_guard lock(d_->mutex);
        // stopping is cleared so delays and stalls behave normally after an earlier stop().
        d_->stopping = false;
        d_->error.clear();
    }
    d_->port = bound;
    d_->server = std::move(server);
    // Set when the listen loop returns, so start() can tell a server that ended at once from one
    // still coming up.
    auto ended = std::make_shared<std::atomic<bool>>(false);
    d_->listener = std::thread([server = d_->server.get(), ended] {
        // The worker threads are started from here and inherit this mask: a client that hangs up mid-answer
        // makes a TLS write fail instead of killing the process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        server->listen_after_bind();
        *ended = true;
    });
    // The server's stop() does nothing until its accept loop runs, so a stop() right after start() would
    // leave the listener waiting in accept() forever: start() returns only once the loop runs.
    while (!d_->server->is_running() && !*ended) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The listener has already returned, so it is joined and the server dropped before reporting
    // the failure.
    if (*ended) {
        d_->listener.join();
        d_->server.reset();
        return fail("the server stopped as soon as it started on 127.0.0.1:" + QString::number(bound));
    }
    return true;
}

// Does nothing when not running. Setting stopping and notifying ends pending delays and stalls
// first, so their requests can finish before the listener is joined. Sessions are expired last.
void BackofficeSimulator::stop() {
    if (!d_->server) {
        return;
    }
    {
        std::lock_guard lock(d_->mutex);
        d_->stopping = true;
    }
    d_->wake.notify_all();
    d_->server->stop();
    if (d_->listener.joinable()) {
        d_->listener.join();
    }
    d_->server.reset();
    d_->sessions.expire_all();
}

// True from a successful start() until stop().
bool BackofficeSimulator::running() const {
    return d_->server != nullptr;
}

QString BackofficeSimulator::error() const {
    std::lock_guard lock(d_->mutex);
    return d_->error;
}

int BackofficeSimulator::port() const {
    return d_->port;
}

QString BackofficeSimulator::base_url() const {
    return (d_->options.tls ? "https://localhost:" : "http://127.0.0.1:") + QString::number(d_->port);
}

// The same rules as the control route: kind none removes the path's fault, and any other kind
// records the current count as its base.
void BackofficeSimulator::set_fault(const QString& path, const simulator_fault& fault) {
    std::lock_guard lock(d_->mutex);
    if (fault.what == simulator_fault::kind::none) {
        d_->faults.erase(path);
    } else {
        d_->faults[path] = fault;
        d_->fault_base[path] = d_->counts[path];
    }
}

// Removes every fault but keeps the recorded bases.
void BackofficeSimulator::clear_faults() {
    std::lock_guard lock(d_->mutex);
    d_->faults.clear();
}

// True as soon as at least one table reply is held by a stall; false if none is within limit_ms.
bool BackofficeSimulator::wait_for_stall(int limit_ms) {
    std::unique_lock lock(d_->mutex);
    return d_->wake.wait_for(lock, std::chrono::milliseconds(limit_ms), [this] { return d_->stalled > 0; });
}

// Raising the counter releases every reply stalled at this moment: each compares stall_ends with
// the value it saw on entering.
void BackofficeSimulator::end_stalls() {
    {
        std::lock_guard lock(d_->mutex);
        ++d_->stall_ends;
    }
    d_->wake.notify_all();
}

void BackofficeSimulator::expire_sessions() {
    d_->sessions.expire_all();
}

void BackofficeSimulator::set_refusal_message(const QString& message) {
    std::lock_guard lock(d_->mutex);
    d_->refusal = message;
}

// Returns a copy taken under the lock, so callers can read it while requests keep arriving.
QStringList BackofficeSimulator::request_log() const {
    std::lock_guard lock(d_->mutex);
    return d_->log;
}

// Accepts a path or a full target with its query, as counted by record.
int BackofficeSimulator::request_count(const QString& path) const {
    std::lock_guard lock(d_->mutex);
    const auto found = d_->counts.find(path);
    return found == d_->counts.end() ? 0 : found->second;
}

std::vector<simulator_request> BackofficeSimulator::requests() const {
    std::lock_guard lock(d_->mutex);
    return d_->journal;
}

// Counts documents of the given kind in the account database.
int BackofficeSimulator::document_count(const QString& kind) const {
    return document_store::count(account_file(d_->options), kind);
}
