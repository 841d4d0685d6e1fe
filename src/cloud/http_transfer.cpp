/*
 * Performs one blocking HTTP exchange. It drives a single easy handle through a private multi
 * handle, which lets it end a transfer after a period of silence, a limit libcurl does not offer.
 * An exchange record is shared by the body, header and progress callbacks. Each callback stamps
 * the time of activity, the header callback keeps the status line, and the body goes either to the
 * caller's sink or to a buffer. perform_http sets the options, run_transfer loops between perform
 * and poll until the transfer ends or goes silent too long, and describe_failure fills in the
 * failure fields when the reply is not ok.
 */
#include "cloud/http_transfer.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>

#include "cloud/cookie_jar.h"

namespace {
using steady = std::chrono::steady_clock;

struct easy_deleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct list_deleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct multi_deleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Lives on perform_http's stack and is the user data of every callback, so it must outlive
// run_transfer.
struct exchange {
    CURL* easy = nullptr;
    QByteArray body;
    QByteArray status_line;
    // The read limit: the time since the connection was made or bytes last moved.
    int read_limit_ms = 0;
    // The silence clock starts at the first check after connecting; time spent before that counts
    // only toward the connect limit.
    bool waiting_started = false;
    steady::time_point last_activity;
    // The counters start at -1, so the first progress report always counts as activity.
    curl_off_t last_down = -1;
    curl_off_t last_up = -1;
    bool read_timed_out = false;
    // Points at the request's sink and stays null when there is none.
    const std::function<bool(const char*, qsizetype)>* sink = nullptr;
    bool sink_refused = false;

    void moved() { last_activity = steady::now(); }
    bool connected() const {
        curl_off_t connect_time = 0;
        // The connect time stays 0 until a connection is made.
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connect_time);
        return connect_time > 0;
    }
    // How long the transfer may stay silent from now: -1 while no read limit applies, 0 when it ran out.
    int silence_left_ms() {
        // With no limit, or before the connection is made, it returns -1 and the caller polls in
        // one-second steps.
        if (read_limit_ms <= 0 || !connected()) {
            return -1;
        }
        if (!waiting_started) {
            waiting_started = true;
            moved();
        }
        const auto silent =
            std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - last_activity);
        // With a limit of 5000 ms and 1200 ms of silence, 3800 is left; after 6000 ms of silence,
        // 0 is left.
        return static_cast<int>(std::max<qint64>(0, read_limit_ms - silent.count()));
    }
};

bool success_status(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // The code stays 0 until headers arrive, so a reply without a status is never treated as a
    // success.
    return status >= 200 && status < 300;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<exchange*>(user);
    const auto bytes = static_cast<qsizetype>(size * count);
    x->moved();
    // An error reply's body stays small and is read as text, so only a success goes to the sink.
    if (x->sink && success_status(x->easy)) {
        if (!(*x->sink)(data, bytes)) {
            x->sink_refused = true;
            // libcurl ends such a transfer with a write error, so the response is not ok and
            // sink_refused is set.
            return 0;  // any count but the one given ends the transfer
        }
        // The sink's own work is not silence on the connection.
        x->moved();
        return size * count;
    }
    x->body.append(data, bytes);
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<exchange*>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // If several header blocks arrive, the last status line wins.
    if (line.startsWith("HTTP/")) {
        x->status_line = line;
    }
    x->moved();
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* x = static_cast<exchange*>(user);
    // libcurl calls this even when no data has moved. Only a change in the byte counts counts as
    // activity, so idle calls do not reset the silence clock.
    if (down != x->last_down || up != x->last_up) {
        x->last_down = down;
        x->last_up = up;
        x->moved();
    }
    return 0;
}

// The library limits only connecting and the whole transfer; a whole-transfer limit would cut off a
// long download that is still receiving. So the transfer is driven here and ends when the connection
// stays silent longer than the read limit.
CURLcode run_transfer(exchange& x) {
    std::unique_ptr<CURLM, multi_deleter> multi(curl_multi_init());
    // A setup failure is reported with libcurl's out-of-memory code.
    if (!multi || curl_multi_add_handle(multi.get(), x.easy) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = CURLE_OK;
    while (true) {
        int running = 0;
        // A failure of the multi interface is reported as a receive error.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        if (running == 0) {
            int left = 0;
            // Drains every queued message but keeps only the result for this exchange's own
            // handle.
            while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == x.easy) {
                    result = message->data.result;
                }
            }
            break;
        }
        const int silence_left = x.silence_left_ms();
        if (silence_left == 0) {
            // The flag lets describe_failure count the exchange as connected.
            x.read_timed_out = true;
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // The library shortens the wait for its own timers (the connect limit among them).
        curl_multi_poll(multi.get(), nullptr, 0, silence_left < 0 ? 1000 : silence_left, nullptr);
    }
    // Detaching here, while the multi handle still exists, comes before perform_http frees the
    // easy handle.
    curl_multi_remove_handle(multi.get(), x.easy);
    return result;
}

void describe_failure(const exchange& x, CURLcode code, const char* error_buffer, http_response* response) {
    transfer_failure& failure = response->failure;
    curl_off_t connect_time = 0;
    curl_easy_getinfo(x.easy, CURLINFO_CONNECT_TIME_T, &connect_time);
    failure.curl_code = code;
    failure.detail = QString::fromUtf8(error_buffer).trimmed();
    // The connect limit covers the name look-up too; running out there means the name was not found.
    failure.name_resolved =
        !(code == CURLE_OPERATION_TIMEDOUT && failure.detail.startsWith("Resolving timed out"));
    // A read timeout can only happen after a connection, so it counts as connected.
    failure.connected = connect_time > 0 || x.read_timed_out;
    failure.http_status = response->status;
    failure.status_line = response->status_line;
    response->error_text = transport_error_text(failure);
}
}  // namespace

http_response perform_http(const http_request& request) {
    ensure_transfer_library();
    http_response response;
    std::unique_ptr<CURL, easy_deleter> easy(curl_easy_init());
    if (!easy) {
        // Without a handle, only the code is set; the other failure fields keep their defaults.
        response.failure.curl_code = CURLE_FAILED_INIT;
        response.error_text = transport_error_text(response.failure);
        return response;
    }
    exchange x;
    x.easy = easy.get();
    x.read_limit_ms = request.time_out_ms;
    if (request.body_sink) {
        x.sink = &request.body_sink;
    }
    // libcurl writes its error message here, so the buffer must live until describe_failure has
    // read it.
    char error_buffer[CURL_ERROR_SIZE] = {0};
    const QByteArray url = request.url.toUtf8();
    CURL* e = easy.get();

    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // Restricts the URL to http and https; any other scheme fails.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals, which multithreaded programs need.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");  // never a proxy from the environment
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &x);
    // The same value limits connecting and, through run_transfer, silence after connecting.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.time_out_ms));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to match the host name.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca_file = request.ca_file.toUtf8();
    if (!ca_file.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, ca_file.constData());
    }
    if (request.jar) {
        curl_easy_setopt(e, CURLOPT_SHARE, request.jar->share());
        // Turns on the cookie engine, so cookies sent and received go through the shared jar.
        curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    }
    std::unique_ptr<curl_slist, list_deleter> headers;
    if (request.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // libcurl does not copy the post fields, so request.body must stay alive for the whole
        // transfer, which it does for the call.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.constData());
        // An empty "Expect:" header stops libcurl from sending "Expect: 100-continue", so the body
        // goes out without waiting.
        curl_slist* list = curl_slist_append(nullptr, "Expect:");
        if (!request.content_type.isEmpty()) {
            list = curl_slist_append(list, ("Content-Type: " + request.content_type).constData());
        }
        // The header list is freed only when headers goes out of scope, after the transfer.
        headers.reset(list);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    }

    const CURLcode code = run_transfer(x);
    // The status stays 0 when no reply arrived.
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
    response.status_line = QString::fromLatin1(x.status_line);
    // When a sink took a 2xx body, body holds nothing; otherwise it holds the reply as text.
    response.body = QString::fromUtf8(x.body);
    // A transfer that completes but returns 404 is still not ok.
    response.ok = code == CURLE_OK && response.status >= 200 && response.status < 300;
    response.sink_refused = x.sink_refused;
    if (!response.ok) {
        describe_failure(x, code, error_buffer, &response);
    }
    return response;
}
