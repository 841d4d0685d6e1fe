/*
 * Checks the on-screen keypad in three layers: keypad_filter decides for each typed character
 * whether it passes, is refused or starts weighing; keypad_result turns the field and the way the
 * keypad closed into the returned text; TFM_KEY_BOARD combines both with its pad keys, a scale
 * reader and the done signal. The tables pin the rules: outside password mode letters, non-ASCII
 * digits, signs and spaces are refused, a single separator (dot or comma) is allowed only with
 * decimals, and '*' weighs, while the password cases all pass. Number results use a dot and fall
 * back to the initial text.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "ui/tfm_key_board.h"

namespace {
struct filter_case {
    const char* name;
    QChar typed;
    QString field;
    bool password;
    bool decimals;
    typed_key expected;
};

class KeypadFilter : public ::testing::TestWithParam<filter_case> {};

TEST_P(KeypadFilter, DecidesWhatATypedCharacterDoes) {
    const filter_case& c = GetParam();
    EXPECT_EQ(keypad_filter(c.typed, c.field, c.password, c.decimals), c.expected);
}

// A separator is refused once the field holds either kind, so "12,5" refuses '.', and '*' weighs
// only with decimals. With decimals off the listed symbols still pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadFilter,
    ::testing::Values(filter_case{"digit", '7', "1", false, false, typed_key::pass},
                      filter_case{"backspace", kBackspace, "12", false, false, typed_key::pass},
                      filter_case{"exclamation", '!', "", false, false, typed_key::pass},
                      filter_case{"hash", '#', "", false, false, typed_key::pass},
                      filter_case{"percent", '%', "", false, false, typed_key::pass},
                      filter_case{"ampersand", '&', "", false, false, typed_key::pass},
                      filter_case{"semicolon", ';', "", false, false, typed_key::pass},
                      filter_case{"equals", '=', "", false, false, typed_key::pass},
                      filter_case{"question", '?', "", false, false, typed_key::pass},
                      filter_case{"at", '@', "", false, false, typed_key::pass},
                      filter_case{"caret", '^', "", false, false, typed_key::pass},
                      filter_case{"latin_letter", 'a', "", false, true, typed_key::refuse},
                      filter_case{"cyrillic_letter", QChar(0x0416), "", false, true, typed_key::refuse},
                      filter_case{"arabic_indic_digit", QChar(0x0663), "", false, true, typed_key::refuse},
                      filter_case{"minus", '-', "", false, true, typed_key::refuse},
                      filter_case{"plus", '+', "", false, true, typed_key::refuse},
                      filter_case{"slash", '/', "", false, true, typed_key::refuse},
                      filter_case{"space", ' ', "", false, true, typed_key::refuse},
                      filter_case{"dot_without_decimals", '.', "12", false, false, typed_key::refuse},
                      filter_case{"comma_without_decimals", ',', "12", false, false, typed_key::refuse},
                      filter_case{"first_dot", '.', "12", false, true, typed_key::pass},
                      filter_case{"first_comma", ',', "12", false, true, typed_key::pass},
                      filter_case{"leading_comma", ',', "", false, true, typed_key::pass},
                      filter_case{"dot_after_comma", '.', "12,5", false, true, typed_key::refuse},
                      filter_case{"comma_after_dot", ',', "12.5", false, true, typed_key::refuse},
                      filter_case{"second_dot", '.', "1.", false, true, typed_key::refuse},
                      filter_case{"star_weighs_with_decimals", '*', "3", false, true, typed_key::weigh},
                      filter_case{"star_refused_without_decimals", '*', "3", false, false, typed_key::refuse},
                      filter_case{"password_letter", 'a', "", true, false, typed_key::pass},
                      filter_case{"password_second_dot", '.', "1.2", true, true, typed_key::pass},
                      filter_case{"password_star_is_a_character", '*', "", true, true, typed_key::pass},
                      filter_case{"password_space", ' ', "x", true, false, typed_key::pass}),
    [](const auto& info) { return std::string(info.param.name); });

struct result_case {
    const char* name;
    bool confirmed;
    QString field;
    bool password;
    QString expected;
};

class KeypadResult : public ::testing::TestWithParam<result_case> {};

TEST_P(KeypadResult, FollowsTheModeAndTheWayItClosed) {
    const result_case& c = GetParam();
    // The initial text "5" is what a cancelled or empty number entry returns.
    const keypad_request request{"5", c.password, "Введите количество", true};
    EXPECT_EQ(keypad_result(c.confirmed, c.field, request), c.expected);
}

// Only number mode rewrites a comma to a dot, and a confirmed empty password stays empty rather
// than falling back to "5".
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadResult,
    ::testing::Values(result_case{"number_comma_becomes_dot", true, "12,5", false, "12.5"},
                      result_case{"number_dot_kept", true, "0.75", false, "0.75"},
                      result_case{"number_empty_gives_initial", true, "", false, "5"},
                      result_case{"number_cancelled_gives_initial", false, "12", false, "5"},
                      result_case{"password_as_typed", true, "1,2", true, "1,2"},
                      result_case{"password_empty_stays_empty", true, "", true, ""},
                      result_case{"password_cancelled_gives_initial", false, "1234", true, "5"}),
    [](const auto& info) { return std::string(info.param.name); });

// reader() returns a function that counts each call and returns the reading of that moment, so a
// test can change the reading between weighings. It captures this, so the scale must outlive the
// keypad that calls it.
struct weighing_scale {
    QString reading = "0";
    int reads = 0;
    std::function<QString()> reader() {
        return [this] {
            ++reads;
            return reading;
        };
    }
};

// Each character goes through type() and so through the filter against the field so far.
void type_text(TFM_KEY_BOARD& keypad, const QString& text) {
    for (const QChar c : text) {
        keypad.type(c);
    }
}

// Trace of "1x2,5,.": '1' and '2' pass, 'x' is refused, the first ',' passes, '5' passes, then ','
// and '.' are refused as second separators, leaving "12,5". Backspace removes '5', '7' gives
// "12,7", and confirm emits "12.7"; nothing weighs, so the scale is never read.
TEST(TFM_KEY_BOARD, TypingAQuantityWithACommaConfirmsItWithADot) {
    weighing_scale scale;
    TFM_KEY_BOARD keypad({"1", false, "Введите количество", true}, scale.reader());
    QString done;
    QObject::connect(&keypad, &TFM_KEY_BOARD::done, [&](const QString& result) { done = result; });
    type_text(keypad, "1x2,5,.");
    EXPECT_EQ(keypad.field(), "12,5") << "the letter and the second separators are refused";
    keypad.type(kBackspace);
    keypad.type('7');
    keypad.confirm();
    EXPECT_EQ(done, "12.7");
    EXPECT_EQ(scale.reads, 0);
}

// '*' replaces the typed "33" with the reading, and an empty reading clears the field, two reads
// in all.
TEST(TFM_KEY_BOARD, WeighingPutsTheReadingInTheFieldAsItComes) {
    weighing_scale scale;
    scale.reading = "1.250";
    TFM_KEY_BOARD keypad({"1", false, "Введите количество", true}, scale.reader());
    type_text(keypad, "33*");
    EXPECT_EQ(keypad.field(), "1.250") << "a typed * replaces the field with the weight";
    scale.reading = "";
    keypad.press_key(TFM_KEY_BOARD::kWeightKey);
    EXPECT_EQ(keypad.field(), "") << "a failed reading empties the field";
    EXPECT_EQ(scale.reads, 2);
    keypad.confirm();
    EXPECT_EQ(keypad.result(), "1") << "confirmed empty gives the initial text";
}

// press_key runs the same filter as typing: without decimals '.', '/', '-' and '+' change nothing,
// though key_enabled still reports '.' as enabled while the three signs are disabled.
TEST(TFM_KEY_BOARD, PadKeysTypeThroughTheSameFilter) {
    weighing_scale scale;
    TFM_KEY_BOARD number({"", false, "Скидка %", false}, scale.reader());
    for (const QString key : {"7", ".", "/", "-", "+", "3"}) {
        number.press_key(key);
    }
    EXPECT_EQ(number.field(), "73") << "no decimals: the dot and the password keys do nothing";
    EXPECT_FALSE(number.key_enabled("/"));
    EXPECT_FALSE(number.key_enabled("-"));
    EXPECT_FALSE(number.key_enabled("+"));
    EXPECT_TRUE(number.key_enabled("."));
    number.press_key(TFM_KEY_BOARD::kClearKey);
    EXPECT_EQ(number.field(), "");

    // In password mode every pad key passes, shown_field masks each character with '*', and the
    // confirm key closes with the field as typed.
    TFM_KEY_BOARD password({"", true, "Введите пароль", false}, scale.reader());
    for (const QString key : {"1", "/", "-", "+", ".", "."}) {
        password.press_key(key);
    }
    EXPECT_EQ(password.field(), "1/-+..");
    EXPECT_EQ(password.shown_field(), "******");
    EXPECT_TRUE(password.key_enabled("+"));
    password.press_key(TFM_KEY_BOARD::kConfirmKey);
    EXPECT_TRUE(password.finished());
    EXPECT_EQ(password.result(), "1/-+..");
}

// After cancel the keypad ignores typing and confirm: done fires once, the result is the initial
// "2", and the field keeps the "9" typed before closing.
TEST(TFM_KEY_BOARD, NothingChangesOnceClosed) {
    weighing_scale scale;
    TFM_KEY_BOARD keypad({"2", false, "Введите количество", false}, scale.reader());
    int done = 0;
    QObject::connect(&keypad, &TFM_KEY_BOARD::done, [&] { ++done; });
    keypad.type('9');
    keypad.cancel();
    keypad.type('8');
    keypad.confirm();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(keypad.result(), "2");
    EXPECT_EQ(keypad.field(), "9");
}
}  // namespace
