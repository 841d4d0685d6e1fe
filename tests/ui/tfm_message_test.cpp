/*
 * Tests the message box controller without widgets. The mode string picks the layout: "dlg" asks a
 * yes/no question, a mode starting with "HELP:" adds a help box, and any other mode is a plain
 * notice. One table of cases checks how each input answers a mode and that done fires exactly
 * once. Another table checks the buttons, height and help text of each mode. Further tests cover
 * dictionary captions, the auto-close timer and the mapping of sound codes.
 */
#include <gtest/gtest.h>
#include <functional>

#include "support/qt_printers.h"
#include "ui/fake_dictionary.h"
#include "ui/tfm_message.h"

namespace {
// Used both as the mode and as the expected help text, because the help box shows the mode string
// itself.
const QString kHelpMode = "HELP: Каждый сотрудник имеет персональный код";

// finished and result are the expected state after act runs; result is only checked when finished
// is true.
struct answer_case {
    const char* name;
    QString mode;
    std::function<void(TFM_MESSAGE&)> act;
    bool finished;
    bool result;
};

class MessageAnswers : public ::testing::TestWithParam<answer_case> {};

TEST_P(MessageAnswers, GiveTheResultOfTheMode) {
    const answer_case& c = GetParam();
    TFM_MESSAGE message({"Текст", c.mode, true, false, "", 3000}, nullptr);
    int done = 0;
    // Counting emissions proves that done fires once at most, even when a second answer follows
    // the first.
    QObject::connect(&message, &TFM_MESSAGE::done, [&] { ++done; });
    c.act(message);
    EXPECT_EQ(message.finished(), c.finished);
    EXPECT_EQ(done, c.finished ? 1 : 0);
    if (c.finished) {
        EXPECT_EQ(message.result(), c.result);
    }
}

void press(TFM_MESSAGE& m, const char* caption) {
    m.press(caption);
}

// In question mode Enter means yes, and Escape, closing and timing out all mean no. In plain mode
// Escape is ignored and a timeout reads as true. A button caption that the mode lacks does
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageAnswers,
    ::testing::Values(
        answer_case{"question_yes", "dlg", [](auto& m) { press(m, "Да"); }, true, true},
        answer_case{"question_no", "dlg", [](auto& m) { press(m, "Нет"); }, true, false},
        answer_case{"question_enter_is_yes", "dlg", [](auto& m) { m.press_enter(); }, true, true},
        answer_case{"question_escape_is_no", "dlg", [](auto& m) { m.press_escape(); }, true, false},
        answer_case{"question_window_closed_is_no", "dlg", [](auto& m) { m.press_close(); }, true, false},
        answer_case{"question_timed_out_is_no", "dlg", [](auto& m) { m.auto_close_elapsed(); }, true, false},
        answer_case{"question_has_no_read_button", "dlg", [](auto& m) { press(m, "Прочитано"); }, false,
                    false},
        answer_case{"question_first_answer_holds", "dlg",
                    [](auto& m) {
                        // The first answer "Нет" finishes the message, so the later "Да" cannot
                        // change the result from false.
                        press(m, "Нет");
                        press(m, "Да");
                    },
                    true, false},
        answer_case{"plain_read", "", [](auto& m) { press(m, "Прочитано"); }, true, true},
        answer_case{"plain_enter_reads", "", [](auto& m) { m.press_enter(); }, true, true},
        answer_case{"plain_escape_does_nothing", "", [](auto& m) { m.press_escape(); }, false, false},
        answer_case{"plain_has_no_yes_button", "", [](auto& m) { press(m, "Да"); }, false, false},
        answer_case{"plain_timed_out", "", [](auto& m) { m.auto_close_elapsed(); }, true, true},
        answer_case{"help_read", kHelpMode, [](auto& m) { press(m, "Прочитано"); }, true, true},
        answer_case{"other_mode_is_plain", "info", [](auto& m) { m.press_enter(); }, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// height is the box height in pixels for the mode; help is the expected help text, empty when the
// mode has no help box.
struct layout_case {
    const char* name;
    QString mode;
    QStringList buttons;
    int height;
    QString help;
};

class MessageLayout : public ::testing::TestWithParam<layout_case> {};

TEST_P(MessageLayout, ShowsTheButtonsAndBoxOfTheMode) {
    const layout_case& c = GetParam();
    // The designated initializers leave every other request field at its default, so no timer and
    // no sync warning are asked for here.
    const TFM_MESSAGE message({.text = "Код сотрудника для входа в рабочий интерфейс", .mode = c.mode},
                              nullptr);
    EXPECT_EQ(message.caption(), "ВНИМАНИЕ!");
    EXPECT_EQ(message.buttons(), c.buttons);
    EXPECT_EQ(message.height(), c.height);
    EXPECT_EQ(message.help_text(), c.help);
}

INSTANTIATE_TEST_SUITE_P(Cases, MessageLayout,
                         ::testing::Values(layout_case{"question", "dlg", {"Да", "Нет"}, 300, ""},
                                           layout_case{"plain", "", {"Прочитано"}, 300, ""},
                                           layout_case{"help", kHelpMode, {"Прочитано"}, 530, kHelpMode},
                                           layout_case{
                                               "help_is_case_sensitive", "help: x", {"Прочитано"}, 300, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TFM_MESSAGE, DictionaryCaptionsAndHelpLinesReplaceTheBuiltInOnes) {
    // The first argument is the dictionary's language. Entries are keyed by pairs in group 9: 1, 2
    // and 3 are the Yes, Read and No captions, 4 is the sync warning, and 5 and 6 are the extra
    // help lines.
    const fake_dictionary english(1, {{{9, 1}, "Yes"},
                                      {{9, 2}, "Read"},
                                      {{9, 3}, "No"},
                                      {{9, 4}, "* Do not cancel"},
                                      {{9, 5}, "See the manual."},
                                      {{9, 6}, "Call support."}});
    const TFM_MESSAGE question({.text = "Q", .mode = "dlg", .sync_warning = true}, &english);
    EXPECT_EQ(question.buttons(), QStringList({"Yes", "No"}));
    EXPECT_EQ(question.sync_warning_text(), "* Do not cancel");
    const TFM_MESSAGE help({.text = "H", .mode = kHelpMode}, &english);
    EXPECT_EQ(help.buttons(), QStringList{"Read"});
    // The help text is the mode, then a blank line, then entries 5 and 6 on lines of their own.
    EXPECT_EQ(help.help_text(), kHelpMode + "\n\nSee the manual.\nCall support.");

    // This dictionary holds only entry 3, so every other lookup falls back to the built-in Russian
    // text.
    const fake_dictionary sparse(1, {{{9, 3}, "No"}});
    const TFM_MESSAGE partly({.text = "Q", .mode = "dlg", .sync_warning = true}, &sparse);
    EXPECT_EQ(partly.buttons(), QStringList({"Да", "No"})) << "a missing entry keeps the built-in caption";
    EXPECT_EQ(partly.sync_warning_text(),
              "* Не рекомендуется отменять синхронизацию, в этом случае достоверность данных в базе не "
              "гарантируется.");
    // With no help lines in the dictionary, the help text is just the mode, with no blank line
    // added.
    EXPECT_EQ(TFM_MESSAGE({.text = "H", .mode = kHelpMode}, &sparse).help_text(), kHelpMode);
    EXPECT_EQ(TFM_MESSAGE({.text = "Q", .mode = "dlg"}, &sparse).sync_warning_text(), "")
        << "only when asked for";
}

TEST(TFM_MESSAGE, ClosesItselfOnlyWhenAskedToAndAfterTheGivenTime) {
    // With auto-close asked for, the timer's interval is the request's 3000 ms.
    TFM_MESSAGE timed({"Дождитесь окончания синхронизации...", "", true, false, "4", 3000}, nullptr);
    EXPECT_FALSE(timed.auto_close_timer().isActive()) << "the time runs from showing";
    timed.shown();
    EXPECT_TRUE(timed.auto_close_timer().isActive());
    EXPECT_EQ(timed.auto_close_timer().interval(), 3000);
    timed.press_enter();
    EXPECT_FALSE(timed.auto_close_timer().isActive()) << "an answer stops the clock";

    for (const message_request& request :
         {message_request{"T", "", false, false, "", 3000}, message_request{"T", "", true, false, "", 0}}) {
        TFM_MESSAGE untimed(request, nullptr);
        untimed.shown();
        EXPECT_FALSE(untimed.auto_close_timer().isActive())
            << request.auto_close << " " << request.close_after_ms;
    }
}

TEST(TFM_MESSAGE, SoundCodes) {
    // Codes "1" and "4" both map to information. "3", "7", the empty string, negative numbers and
    // non-numeric text all fall to none.
    const std::vector<std::pair<QString, message_sound>> cases{
        {"0", message_sound::error},   {"1", message_sound::information}, {"4", message_sound::information},
        {"2", message_sound::warning}, {"5", message_sound::question},    {"6", message_sound::beep},
        {"3", message_sound::none},    {"7", message_sound::none},        {"", message_sound::none},
        {"-1", message_sound::none},   {"x", message_sound::none}};
    for (const auto& [code, sound] : cases) {
        EXPECT_EQ(message_sound_of(code), sound) << code.toStdString();
    }
}
}  // namespace
