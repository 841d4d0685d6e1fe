/*
 * Checks that get_json_value returns an object member as text: strings unquoted, numbers and
 * booleans as written, null or a missing key as empty, a nested object as compact JSON. Text that
 * is not an object comes back unchanged, a socket error with a connection hint in front. Also
 * checks that json_string_object keeps member order.
 */
#include <gtest/gtest.h>

#include "cloud/json_value.h"

namespace {
struct json_case {
    const char* text;
    const char* key;
    const char* value;
};

TEST(JsonValue, ReadsMembersAndPassesOtherTextThrough) {
    const json_case cases[] = {
        {R"({"type":"error","message":"Неверный логин или пароль"})", "message", "Неверный логин или пароль"},
        {R"({"type":"login"})", "message", ""},
        {R"({"id":42,"ok":true,"nothing":null})", "id", "42"},
        {R"({"id":42,"ok":true,"nothing":null})", "ok", "true"},
        {R"({"id":42,"ok":true,"nothing":null})", "nothing", ""},
        {R"({"Data":{"Token":"t"}})", "Data", R"({"Token":"t"})"},
        {"timeout", "message", "timeout"},
        {"[1,2]", "message", "[1,2]"},
        {"Socket Error # 11001\r\nHost not found.", "message",
         "Проверьте подключение к интернету. Socket Error # 11001\r\nHost not found."},
    };
    for (const json_case& c : cases) {
        EXPECT_EQ(get_json_value(QString::fromUtf8(c.text), c.key), QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(JsonValue, StringObjectsKeepOrderAndEscape) {
    // Quote, backslash and newline in a value are escaped; Cyrillic stays as is.
    EXPECT_EQ(json_string_object({{"interface", "3"}, {"interface_name", "Касса \"1\"\\\n"}, {"a", ""}}),
              QString::fromUtf8(R"({"interface":"3","interface_name":"Касса \"1\"\\\n","a":""})"));
}
}  // namespace
