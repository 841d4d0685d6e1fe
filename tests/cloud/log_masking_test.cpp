/*
 * Checks the masking that turns cloud replies and device replies into log text, where each secret
 * value becomes three asterisks and every other character of the reply stays. Each case pairs a
 * raw reply with the exact text expected in the log.
 */
#include <gtest/gtest.h>

#include "cloud/log_masking.h"

namespace {
struct masking_case {
    const char* reply;
    const char* logged;
};

TEST(LogMasking, SecretsInRepliesAreHidden) {
    // In the semicolon reply only the token field is masked, and only when the flag field before
    // it is 1. With the flag 0 and the field empty the reply is logged as it came. A JSON value
    // that merely contains a key-like word ("passport") and a short error reply are also logged
    // unchanged.
    const masking_case cases[] = {
        {"ConnectionSuccessfull;1;2;-;A;B;3;4;5;-;6;7;C;-;;;;0;0;1;tok-123;0;1",
         "ConnectionSuccessfull;1;2;-;A;B;3;4;5;-;6;7;C;-;;;;0;0;1;***;0;1"},
        {"ConnectionSuccessfull;1;2;-;A;B;3;4;5;-;6;7;C;-;;;;0;0;0;;0;1",
         "ConnectionSuccessfull;1;2;-;A;B;3;4;5;-;6;7;C;-;;;;0;0;0;;0;1"},
        {R"({"Data":{"Token":"abc\"def"},"Errors":[]})", R"({"Data":{"Token":"***"},"Errors":[]})"},
        {R"({"Login":"u","Password":"p","pass":"q","smartpay_token" : "z"})",
         R"({"Login":"u","Password":"***","pass":"***","smartpay_token" : "***"})"},
        {R"({"type":"error","message":"passport expired"})",
         R"({"type":"error","message":"passport expired"})"},
        {"error;20;token", "error;20;token"},
    };
    for (const masking_case& c : cases) {
        EXPECT_EQ(reply_for_log(QString::fromUtf8(c.reply)), QString::fromUtf8(c.logged)) << c.reply;
    }
}

TEST(LogMasking, DeviceKeysAreHidden) {
    // A "/api" reply that is not a negative code is masked, a negative code stays, and "/apicheck"
    // replies are never masked.
    EXPECT_EQ(device_reply_for_log("/api", "123456"), "***");
    EXPECT_EQ(device_reply_for_log("/api", "-3"), "-3");
    EXPECT_EQ(device_reply_for_log("/apicheck", "1"), "1");
}
}  // namespace
