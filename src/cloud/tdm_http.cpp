/*
 * HTTP client for the cloud and for local devices, built on one request helper. Cloud requests
 * share the cookie jar and CA file and go to state_'s base address plus a path. The WebKassa and
 * device calls build their own requests. Each method catches std::exception, logs through
 * diag_log, and returns the body, the transport's error text, or, for cloud POSTs, a substitute
 * answer chosen by path. postQueryLines first stores a whole reply in a reply_spool and only then
 * hands its lines to the caller, so a failed transfer never reaches on_line.
 */
#include "cloud/tdm_http.h"

#include <QThread>
#include <QUrl>

#include "cloud/cloud_address.h"
#include "cloud/form_encoding.h"
#include "cloud/line_reader.h"
#include "cloud/log_masking.h"
#include "data/deployment.h"
#include "data/diag_log.h"

namespace {
const char* const kFormType = "application/x-www-form-urlencoded";
const char* const kJsonType = "application/json; charset=utf-8";
// Limit for every cloud GET except inet_status.php and logout, which get kLongGetLimitMs.
constexpr int kShortGetLimitMs = 1500;
constexpr int kLongGetLimitMs = 10000;
constexpr int kDeviceGetLimitMs = 10000;
// The one status getQuery treats as a redirect.
constexpr long kRedirect = 302;

// The list's count is only safe to read on its own thread; other threads' lines show "-" instead.
QString diag_line_count() {
    DiagList& list = DiagList::instance();
    return QThread::currentThread() == list.thread() ? QString::number(list.lines().size())
                                                     : QStringLiteral("-");
}

QString what(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}
}  // namespace

TDM_HTTP::TDM_HTTP(app_state& state, QObject* parent)
    : QObject(parent),
      state_(state),
      jar_(std::make_unique<CookieJar>()),
      ca_file_(cloud_servers::from_deployment(deployment()).ca_file) {}

TDM_HTTP::~TDM_HTTP() = default;

QString TDM_HTTP::base_address() const {
    // The address is the plain concatenation of base and suffix; paths are appended to it
    // directly.
    return state_.cloud_base + state_.cloud_suffix;
}

void TDM_HTTP::set_ca_file(const QString& path) {
    ca_file_ = path;
}

QString TDM_HTTP::base_host() const {
    return QUrl(base_address()).host();
}

cloud_identity TDM_HTTP::identity() const {
    // identity_, switches_ and fiscal_device_ share this mutex. Each getter returns a copy, so
    // other threads read a consistent value.
    QMutexLocker lock(&identity_mutex_);
    return identity_;
}

account_switches TDM_HTTP::switches() const {
    QMutexLocker lock(&identity_mutex_);
    return switches_;
}

int TDM_HTTP::fiscal_device() const {
    QMutexLocker lock(&identity_mutex_);
    return fiscal_device_;
}

http_request TDM_HTTP::cloud_request(const QString& url, int time_out) const {
    http_request request;
    request.url = url;
    request.time_out_ms = time_out;
    // The raw pointer refers to jar_, which lives as long as this object.
    request.jar = jar_.get();
    request.ca_file = ca_file_;
    return request;
}

QString TDM_HTTP::postQuery(const QString& path, const QStringList& fields, const QString& full_url,
                            int time_out) {
    // Keeps only the text; the flag for a missing reply is dropped.
    return post_form(path, fields, full_url, time_out).text;
}

TDM_HTTP::post_outcome TDM_HTTP::post_form(const QString& path, const QStringList& fields,
                                           const QString& full_url, int time_out) {
    // A full URL overrides base plus path, but path still chooses the substitute answer on
    // failure.
    const QString url = full_url.isEmpty() ? base_address() + path : full_url;
    try {
        http_request request = cloud_request(url, time_out);
        request.post = true;
        request.body = encode_form(fields);
        request.content_type = kFormType;
        const http_response response = perform_http(request);
        if (response.ok) {
            diag_log("Ответ... " + url + "   " + reply_for_log(response.body));
            // false: a reply arrived.
            return {response.body, false};
        }
        const artificial_answer answer = artificial_answer_for(path, response.error_text);
        diag_log("ERROR! Ошибка! При POST запросе=" + url + " " + response.error_text + answer.log_tail);
        // The flag is response.no_reply(). An HTTP error status with a reply leaves it false.
        return {answer.result, response.no_reply()};
    } catch (const std::exception& error) {
        const artificial_answer answer = artificial_answer_for(path, what(error));
        diag_log("ERROR! Ошибка! При POST запросе=" + url + " " + what(error) + answer.log_tail);
        // An exception always counts as no reply.
        return {answer.result, true};
    }
}

streamed_reply TDM_HTTP::postQueryLines(const QString& path, const QStringList& fields,
                                        const std::function<bool(const QString&)>& on_line, int time_out) {
    const QString url = base_address() + path;
    streamed_reply result;
    reply_spool spool;
    // Both helpers fill the shared result by reference and return a copy of it, so the counts set
    // earlier are kept.
    auto not_stored = [&] {
        result.how = streamed_reply::end::not_stored;
        result.error_text = spool.error();
        return result;
    };
    auto failed = [&](const QString& error_text) {
        const artificial_answer answer = artificial_answer_for(path, error_text);
        diag_log("ERROR! Ошибка! При POST запросе=" + url + " " + error_text + answer.log_tail);
        result.how = streamed_reply::end::failed;
        result.answer = answer.result;
        result.error_text = error_text;
        return result;
    };
    if (!spool.open()) {
        return not_stored();
    }
    try {
        http_request request = cloud_request(url, time_out);
        request.post = true;
        request.body = encode_form(fields);
        request.content_type = kFormType;
        // Each received chunk goes straight into the spool. A refused write shows up as
        // response.sink_refused.
        request.body_sink = [&spool](const char* data, qsizetype size) { return spool.write(data, size); };
        const http_response response = perform_http(request);
        // The counts are taken before the checks, so a failed or refused reply still reports what
        // was received.
        result.lines = spool.lines();
        result.first_line = spool.first_line();
        if (response.sink_refused) {
            return not_stored();
        }
        if (!response.ok) {
            return failed(response.error_text);
        }
        if (!spool.finish()) {
            return not_stored();
        }
        // Read again after finish(), which may change them.
        result.lines = spool.lines();
        result.first_line = spool.first_line();
        // The first line and a count stand for the reply: a table's rows do not belong in the list.
        diag_log("Ответ... " + url + "   " + reply_for_log(result.first_line) +
                 (result.lines > 1 ? " ... (строк: " + QString::number(result.lines) + ")" : QString()));
    } catch (const std::exception& error) {
        return failed(what(error));
    }
    // on_line sees lines only after the whole reply has been stored and logged. refused means
    // on_line turned a line down.
    switch (spool.read_lines(on_line)) {
        case reply_spool::read_end::complete:
            result.how = streamed_reply::end::complete;
            return result;
        case reply_spool::read_end::refused:
            result.how = streamed_reply::end::refused;
            return result;
        case reply_spool::read_end::unreadable:
            break;
    }
    // A spool that cannot be read back is reported like one that could not be stored.
    return not_stored();
}

http_response TDM_HTTP::cloud_get(const QString& path, int time_out) {
    return perform_http(cloud_request(base_address() + path, time_out));
}

QString TDM_HTTP::getQuery(const QString& path) {
    // Example: "/login.php?do=logout" waits 10000 ms, while any other path waits 1500 ms.
    const bool long_wait = path.contains("inet_status.php") || path.contains("do=logout");
    const QString url = base_address() + path;
    try {
        const http_response response = cloud_get(path, long_wait ? kLongGetLimitMs : kShortGetLimitMs);
        if (response.ok) {
            diag_log("Ответ... " + url + "   " + diag_line_count() + ") " + reply_for_log(response.body));
            return response.body;
        }
        // A redirect is logged and answered with an empty string. Other failures return the error
        // text in place of a body.
        if (!response.no_reply() && response.status == kRedirect) {
            diag_log("РЕДИРЕКТ! При GET запросе=" + url + " " + response.status_line);
            return QString();
        }
        return response.error_text;
    } catch (const std::exception& error) {
        return what(error);
    }
}

bool TDM_HTTP::check_internet_connection() {
    try {
        const http_response response = cloud_get("/front/php_local/inet_status.php", kLongGetLimitMs);
        if (response.ok) {
            diag_log("Проверка интернета..." + reply_for_log(response.body));
            // Only the exact body "ok" means online. Any other body, error or exception gives
            // false.
            return response.body == "ok";
        }
        diag_log("Проверка интернета... " + response.error_text);
    } catch (const std::exception& error) {
        diag_log("Проверка интернета... " + what(error));
    }
    return false;
}

void TDM_HTTP::logout() {
    // The reply is discarded. The path contains do=logout, so the long limit applies.
    getQuery("/login.php?do=logout");
}

// Uses the shared cookie jar but sets no CA file. result is filled and also returned.
QString TDM_HTTP::postQueryWebKassa(const QString& url, const QString& json, QString& result, int time_out) {
    try {
        http_request request;
        request.url = url;
        request.post = true;
        request.body = json.toUtf8();
        request.content_type = kJsonType;
        request.time_out_ms = time_out;
        request.jar = jar_.get();
        const http_response response = perform_http(request);
        // On failure result holds the error text, and only a successful body is logged.
        result = response.ok ? response.body : response.error_text;
        if (response.ok) {
            diag_log("Post WebKassa Ответ... " + url + "   " + reply_for_log(response.body));
        }
    } catch (const std::exception& error) {
        result = what(error);
    }
    return result;
}

QString TDM_HTTP::postQuery_iKKM(const QString& ip, const QString& path, QString& result, int time_out,
                                 const QStringList& fields) {
    // The device is addressed over plain http by its IP.
    const QString url = "http://" + ip + path;
    try {
        http_request request;
        request.url = url;
        // No cookie jar: device requests carry no cloud cookies.
        request.post = true;
        request.body = encode_form(fields);
        request.content_type = kFormType;
        request.time_out_ms = time_out;
        const http_response response = perform_http(request);
        if (response.ok) {
            result = response.body;
            diag_log("Ответ... " + url + "\r\n" + device_reply_for_log(path, response.body));
        } else {
            // The device explains a refusal in the body of its error reply.
            result = response.no_reply() ? QString() : response.body;
        }
    } catch (const std::exception&) {
        // An exception leaves an empty result.
        result.clear();
    }
    return result;
}

QString TDM_HTTP::getQuery_iKKM(const QString& ip, const QString& path, QString& result) {
    const QString url = "http://" + ip + path;
    try {
        http_request request;
        request.url = url;
        // Device GETs wait up to 10000 ms, carry no cookies and set no CA file.
        request.time_out_ms = kDeviceGetLimitMs;
        const http_response response = perform_http(request);
        result = response.ok ? response.body : response.error_text;
        if (response.ok) {
            diag_log("Ответ... " + url + "\r\n" + device_reply_for_log(path, response.body));
        }
    } catch (const std::exception& error) {
        result = what(error);
    }
    return result;
}
