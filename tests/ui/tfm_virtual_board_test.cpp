/*
 * Tests the on-screen text keyboard controller. Keys, including Shift, Space and Backspace, edit a
 * field that can also be set directly. Accept answers the field and close answers an empty string,
 * and only the first answer counts. The starting language comes from the dictionary, Russian
 * without one, and switching toggles between the two layouts. The captions come from the
 * dictionary's group 10, with built-in Russian text when an entry is missing.
 */
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "ui/fake_dictionary.h"
#include "ui/tfm_virtual_board.h"

namespace {
TEST(TFM_VIRTUAL_BOARD, AcceptGivesTheTextAndCloseGivesNothingEvenWhenTyped) {
    for (const bool accepted : {true, false}) {
        TFM_VIRTUAL_BOARD board("", nullptr);
        QString done = "not done";
        // done carries the answer text, so the initial "not done" shows whether it fired at all.
        QObject::connect(&board, &TFM_VIRTUAL_BOARD::done, [&](const QString& text) { done = text; });
        board.press_key("п");
        board.press_key(TFM_VIRTUAL_BOARD::kShiftKey);
        board.press_key("р");
        board.press_key(TFM_VIRTUAL_BOARD::kShiftKey);
        board.press_key(TFM_VIRTUAL_BOARD::kSpaceKey);
        board.set_field(board.field() + "ok");
        board.press_key(TFM_VIRTUAL_BOARD::kBackspaceKey);
        // "п", then Shift before "р" gives "Р", then a space. set_field appends "ok", and
        // Backspace drops the last character, leaving "пР o".
        EXPECT_EQ(board.field(), "пР o");
        // Closing answers an empty string even though the field holds text.
        accepted ? board.accept() : board.close();
        EXPECT_EQ(done, accepted ? "пР o" : "");
        // The second accept is ignored: after a close the result stays empty instead of taking the
        // field.
        board.accept();
        EXPECT_EQ(board.result(), accepted ? "пР o" : "") << "the first answer holds";
    }
}

// dictionary_language is the language passed to the fake dictionary, or nullopt for no dictionary
// at all.
struct language_case {
    const char* name;
    std::optional<int> dictionary_language;
    board_language first;
};

class BoardLanguage : public ::testing::TestWithParam<language_case> {};

TEST_P(BoardLanguage, StartsOnTheDictionarysLanguageAndSwitches) {
    const language_case& c = GetParam();
    std::optional<fake_dictionary> dictionary;
    // The dictionary lives in an optional so that the board gets either its address or a null
    // pointer.
    if (c.dictionary_language) {
        dictionary.emplace(*c.dictionary_language);
    }
    TFM_VIRTUAL_BOARD board("", dictionary ? &*dictionary : nullptr);
    EXPECT_EQ(board.language(), c.first);
    board.switch_language();
    // There are two languages, so one switch changes the language and a second switch brings back
    // the first.
    EXPECT_NE(board.language(), c.first);
    board.switch_language();
    EXPECT_EQ(board.language(), c.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoardLanguage,
                         ::testing::Values(language_case{"no_dictionary", std::nullopt,
                                                         board_language::russian},
                                           language_case{"russian_dictionary", 0, board_language::russian},
                                           language_case{"english_dictionary", 1, board_language::english}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TFM_VIRTUAL_BOARD, LanguageButtonNamesTheKeyboardShown) {
    TFM_VIRTUAL_BOARD built_in("", nullptr);
    EXPECT_EQ(built_in.caption(), "Виртуальная клавиатура");
    EXPECT_EQ(built_in.close_caption(), "Закрыть");
    EXPECT_EQ(built_in.accept_caption(), "Принять");
    // The caption names the keyboard now shown; after a switch it names the other layout.
    EXPECT_EQ(built_in.language_caption(), "Сменить язык: РУССКИЙ");
    built_in.switch_language();
    EXPECT_EQ(built_in.language_caption(), "Сменить язык: АНГЛИСКИЙ");

    // Group 10 holds the board's captions: 1 close, 2 the Russian-layout caption, 3 accept, 4 the
    // English-layout caption.
    const fake_dictionary english(1, {{{10, 1}, "Close"},
                                      {{10, 2}, "Language: RUSSIAN"},
                                      {{10, 3}, "Accept"},
                                      {{10, 4}, "Language: ENGLISH"}});
    TFM_VIRTUAL_BOARD translated("", &english);
    EXPECT_EQ(translated.close_caption(), "Close");
    EXPECT_EQ(translated.accept_caption(), "Accept");
    // The dictionary's language 1 opens the board on English, so entry 4 is the first language
    // caption shown.
    EXPECT_EQ(translated.language_caption(), "Language: ENGLISH");
    translated.switch_language();
    EXPECT_EQ(translated.language_caption(), "Language: RUSSIAN");
}

TEST(TFM_VIRTUAL_BOARD, EveryKeyboardHasEveryLetterOfItsAlphabetAndTheDigits) {
    const std::pair<board_language, QString> alphabets[] = {
        {board_language::russian, "абвгдеёжзийклмнопрстуфхцчшщъыьэюя0123456789"},
        {board_language::english, "abcdefghijklmnopqrstuvwxyz0123456789"}};
    for (const auto& [language, alphabet] : alphabets) {
        QString keys;
        // The rows of each layout are joined into one string, so any letter or digit missing from
        // every row shows up as a failed check, including "ё".
        for (const QStringList& row : TFM_VIRTUAL_BOARD::rows(language)) {
            keys += row.join("");
        }
        for (const QChar letter : alphabet) {
            EXPECT_TRUE(keys.contains(letter)) << QString(letter).toStdString();
        }
    }
}
}  // namespace
