/*
 * Turns a failed HTTP exchange into the fixed error wordings callers match on, and picks the
 * canned reply for a failed request. transport_error_text picks a wording from the curl code, or
 * from the HTTP status when the code is CURLE_OK. is_transport_failure tells a missing reply from
 * an unwelcome one. artificial_answer_for looks first for a path in kFixedAnswers and only then at
 * that error text.
 */
#include "cloud/transport_error.h"

#include <curl/curl.h>

namespace {
const char* const kHostNotFound = "Socket Error # 11001\r\nHost not found.";
const char* const kConnectTimedOut = "Connect timed out.";
const char* const kReadTimedOut = "Read timed out.";
const char* const kConnectionRefused = "Socket Error # 10061\r\nConnection refused.";
const char* const kConnectionReset = "Socket Error # 10054\r\nConnection reset by peer.";
const char* const kClosedGracefully = "Connection Closed Gracefully.";

QString status_text(const transfer_failure& failure) {
    if (!failure.status_line.isEmpty()) {
        return failure.status_line;
    }
    // With no status line kept, the status number is used: a 302 with an empty status_line gives
    // "HTTP/1.1 302".
    return QString("HTTP/1.1 %1").arg(failure.http_status);
}

QString library_text(const transfer_failure& failure) {
    // The library's own text for the code, with the detail appended after ": " only when there is
    // one.
    const QString text = QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(failure.curl_code)));
    return failure.detail.isEmpty() ? text : text + ": " + failure.detail;
}

// The synchronisation steps read these as "nothing to do", so a lost connection changes no data.
struct fixed_answer {
    const char* path;
    const char* result;
    const char* logged;
};
constexpr fixed_answer kFixedAnswers[] = {
    {"/front/php_local/base_changes.php", "empty", "empty"},
    {"/front/php_local/actualBaseStruct.php", "empty", "empty"},
    {"/front/php_local/getDataToLocal.php", "empty", "empty"},
    {"/front/php_local/need_download.php", "", "ПУСТО"},
    {"/front/php_local/delete_.php", "error", "error"},
};
}  // namespace

QString transport_error_text(const transfer_failure& failure) {
    switch (failure.curl_code) {
        case CURLE_OK:
            return status_text(failure);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kHostNotFound;
        case CURLE_OPERATION_TIMEDOUT:
            // A time-out before the name was resolved reads as an unknown host; after that, it
            // reads as a read time-out once connected, else as a connect time-out.
            if (!failure.name_resolved) {
                return kHostNotFound;
            }
            return failure.connected ? kReadTimedOut : kConnectTimedOut;
        case CURLE_COULDNT_CONNECT:
            return kConnectionRefused;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:  // closed before the whole reply came
            return kClosedGracefully;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return kConnectionReset;
        default:
            // Any other code, TLS failures included, keeps the library's wording.
            return library_text(failure);
    }
}

bool is_transport_failure(const transfer_failure& failure) {
    // A reply with a failing status has curl_code 0, so it does not count here.
    return failure.curl_code != CURLE_OK;
}

artificial_answer artificial_answer_for(const QString& path, const QString& error_text) {
    for (const fixed_answer& fixed : kFixedAnswers) {
        if (path == QLatin1String(fixed.path)) {
            // The log tail is a fixed prefix followed by the entry's own logged word, which
            // differs from the result for need_download.
            return {QString::fromUtf8(fixed.result),
                    QString(" Искуственный ответ: ") + QString::fromUtf8(fixed.logged)};
        }
    }
    // Tested in this order: a redirect whose text also mentions a time-out still counts as a time-out.
    if (error_text.contains("Connect timed out")) {
        return {"timeout", QString()};
    }
    if (error_text.contains("302")) {
        return {error_text, QString()};
    }
    if (error_text.contains("11001")) {
        // A host-not-found text from transport_error_text carries "11001", so it maps here. "Read
        // timed out" and every unmatched text come back unchanged, with an empty log tail.
        return {"no_internet", QString()};
    }
    return {error_text, QString()};
}
