#include <curl/curl.h>
#include <gtest/gtest.h>

#include "cloud/transport_error.h"

namespace {
// One table row. The name becomes the test's suffix through the generator lambda at the end of the
// instantiation, and no_reply is the expected result of is_transport_failure.
struct failure_case {
    const char* name;
    transfer_failure failure;
    const char* text;
    const char* answer;  // what postQuery gives for an ordinary path
    bool no_reply;
};

// The defaults describe a failure before the connection was made, with the host already resolved.
// A bare CURLE_OPERATION_TIMEDOUT therefore reads "Connect timed out.", with connected=true the
// same code reads "Read timed out.", and with resolved=false it becomes the host-not-found socket
// error.
transfer_failure curl_failure(CURLcode code, bool connected = false, bool resolved = true,
                              const char* detail = "") {
    transfer_failure failure;
    failure.curl_code = code;
    failure.connected = connected;
    failure.name_resolved = resolved;
    failure.detail = detail;
    return failure;
}

// Only the HTTP fields are set, so the libcurl fields keep their defaults. With an empty status
// line, the text is rebuilt from the number alone, as in the redirect_without_status_line row
// ("HTTP/1.1 302").
transfer_failure status_failure(long status, const char* line) {
    transfer_failure failure;
    failure.http_status = status;
    failure.status_line = line;
    return failure;
}

class TransportErrorTable : public ::testing::TestWithParam<failure_case> {};

TEST_P(TransportErrorTable, TextAnswerAndKind) {
    const failure_case& c = GetParam();
    const QString text = transport_error_text(c.failure);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    // This is an ordinary path, so the answer follows the text. Host-not-found text becomes
    // "no_internet", "Connect timed out." becomes "timeout", and every other text in the table is
    // passed through unchanged.
    EXPECT_EQ(artificial_answer_for("/front/php_local/get_deposit.php", text).result,
              QString::fromUtf8(c.answer));
    // The 302 and 500 rows expect false: a status line did arrive, so they are not transport
    // failures.
    EXPECT_EQ(is_transport_failure(c.failure), c.no_reply);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TransportErrorTable,
    ::testing::Values(failure_case{"unresolved", curl_failure(CURLE_COULDNT_RESOLVE_HOST),
                                   "Socket Error # 11001\r\nHost not found.", "no_internet", true},
                      failure_case{"resolving_timed_out",
                                   curl_failure(CURLE_OPERATION_TIMEDOUT, false, false,
                                                "Resolving timed out after 1500 ms"),
                                   "Socket Error # 11001\r\nHost not found.", "no_internet", true},
                      failure_case{"connect_timed_out", curl_failure(CURLE_OPERATION_TIMEDOUT),
                                   "Connect timed out.", "timeout", true},
                      failure_case{"read_timed_out", curl_failure(CURLE_OPERATION_TIMEDOUT, true),
                                   "Read timed out.", "Read timed out.", true},
                      failure_case{"refused", curl_failure(CURLE_COULDNT_CONNECT),
                                   "Socket Error # 10061\r\nConnection refused.",
                                   "Socket Error # 10061\r\nConnection refused.", true},
                      failure_case{"dropped", curl_failure(CURLE_GOT_NOTHING, true),
                                   "Connection Closed Gracefully.", "Connection Closed Gracefully.", true},
                      failure_case{"cut_off",
                                   curl_failure(CURLE_PARTIAL_FILE, true, true,
                                                "transfer closed with outstanding read data "
                                                "remaining"),
                                   "Connection Closed Gracefully.", "Connection Closed Gracefully.", true},
                      failure_case{"reset", curl_failure(CURLE_RECV_ERROR, true),
                                   "Socket Error # 10054\r\nConnection reset by peer.",
                                   "Socket Error # 10054\r\nConnection reset by peer.", true},
                      failure_case{"redirect", status_failure(302, "HTTP/1.1 302 Found"),
                                   "HTTP/1.1 302 Found", "HTTP/1.1 302 Found", false},
                      failure_case{"redirect_without_status_line", status_failure(302, ""), "HTTP/1.1 302",
                                   "HTTP/1.1 302", false},
                      failure_case{"server_error", status_failure(500, "HTTP/1.1 500 Internal Server Error"),
                                   "HTTP/1.1 500 Internal Server Error", "HTTP/1.1 500 Internal Server Error",
                                   false}),
    [](const ::testing::TestParamInfo<failure_case>& info) { return std::string(info.param.name); });

// Codes outside the table keep libcurl's detail as the end of the text after ": ". Only that
// ending is asserted, not what comes before it.
TEST(TransportError, OtherFailuresCarryTheLibrarysExplanation) {
    const transfer_failure failure =
        curl_failure(CURLE_PEER_FAILED_VERIFICATION, true, true, "unable to get local issuer certificate");
    EXPECT_TRUE(transport_error_text(failure).endsWith(": unable to get local issuer certificate"));
    // This failure happened after connecting, yet it still counts as no reply.
    EXPECT_TRUE(is_transport_failure(failure)) << "an untrusted server gave no reply worth reading";
}

struct answer_case {
    const char* path;
    const char* error;
    const char* result;
    const char* tail;
};

// For these exact paths, the result never depends on the error text. The log tail starts with a
// space, and an empty result is logged as the word ПУСТО rather than as nothing.
TEST(ArtificialAnswer, FixedPathsAnswerTheSameWhateverTheError) {
    const answer_case cases[] = {
        {"/front/php_local/base_changes.php", "Connect timed out.", "empty", " Искуственный ответ: empty"},
        {"/front/php_local/actualBaseStruct.php", "HTTP/1.1 302 Found", "empty",
         " Искуственный ответ: empty"},
        {"/front/php_local/getDataToLocal.php", "Read timed out.", "empty", " Искуственный ответ: empty"},
        {"/front/php_local/need_download.php", "Socket Error # 11001", "", " Искуственный ответ: ПУСТО"},
        {"/front/php_local/delete_.php", "Connect timed out.", "error", " Искуственный ответ: error"},
    };
    for (const answer_case& c : cases) {
        const artificial_answer answer = artificial_answer_for(c.path, c.error);
        EXPECT_EQ(answer.result, QString::fromUtf8(c.result)) << c.path;
        EXPECT_EQ(answer.log_tail, QString::fromUtf8(c.tail)) << c.path;
    }
}

// Matching order shown by these rows: a timeout phrase wins over an HTTP status line, and an HTTP
// status line wins over the 11001 socket number. Paths outside the fixed set always leave log_tail
// empty.
TEST(ArtificialAnswer, OtherPathsTestTheWordsInOrder) {
    const answer_case cases[] = {
        {"/x", "HTTP/1.1 302 Found after Connect timed out", "timeout", ""},
        {"/x", "HTTP/1.1 302 Found 11001", "HTTP/1.1 302 Found 11001", ""},
        {"/x", "Socket Error # 11001", "no_internet", ""},
        // Only the exact paths get a fixed answer.
        {"/front/php_local/base_changes.php?x=1", "Socket Error # 11001", "no_internet", ""},
        {"/x", "Read timed out.", "Read timed out.", ""},
    };
    for (const answer_case& c : cases) {
        const artificial_answer answer = artificial_answer_for(c.path, c.error);
        EXPECT_EQ(answer.result, QString::fromUtf8(c.result)) << c.error;
        EXPECT_TRUE(answer.log_tail.isEmpty()) << c.error;
    }
}
}  // namespace
