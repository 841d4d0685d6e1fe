/*
 * Checks that encode_form joins name=value lines into a form body where each line decodes back to
 * exactly one field, and fixes its exact bytes.
 */
#include <gtest/gtest.h>
#include <QUrlQuery>

#include "cloud/form_encoding.h"

namespace {
using field = std::pair<QString, QString>;

// What a server decoding the body sees.
std::vector<field> decoded(const QByteArray& body) {
    std::vector<field> fields;
    // Latin-1 suffices since the body is ASCII; FullyDecoded undoes the percent escapes.
    for (const auto& [name, value] : QUrlQuery(QString::fromLatin1(body)).queryItems(QUrl::FullyDecoded)) {
        fields.emplace_back(name, value);
    }
    return fields;
}

TEST(FormEncoding, EveryLineStaysOneFieldWhateverItsValueHolds) {
    const QStringList lines = {
        form_line("msg", "привет\nap_to=7"),  // a chat message must not address another outlet
        form_line("value", R"({"fio":"A&B=C","note":"50% + 1"})"),
        "empty=",
        form_line("login", "cafe1.demo"),
    };
    const std::vector<field> expected = {
        {"msg", "привет\nap_to=7"},
        {"value", R"({"fio":"A&B=C","note":"50% + 1"})"},
        {"empty", ""},
        {"login", "cafe1.demo"},
    };
    EXPECT_EQ(decoded(encode_form(lines)), expected);
}

TEST(FormEncoding, ExactBytes) {
    // A space becomes %20, not +; & and = inside a value are escaped, as is д, as its two UTF-8
    // bytes.
    EXPECT_EQ(encode_form({"a=1 2", "b=x&y=z", "c=д"}), QByteArray("a=1%202&b=x%26y%3Dz&c=%D0%B4"));
    EXPECT_EQ(encode_form({}), QByteArray());
}
}  // namespace
