/*
 * Drives the on-screen keyboard view through its controller. Each test builds a TFM_VIRTUAL_BOARD
 * controller, wraps it in a TFM_VIRTUAL_BOARD_View and shows it. It then plays the operator with
 * the caption-based helpers: button clicks, and key events sent to the focused widget. Results are
 * read back from the controller's field, result, accepted and finished state, and from whether the
 * view is still visible. The cases cover the language switch, touch and real keys typing into one
 * field, cancelling with Escape or "Закрыть", and editing a preset text with and without password
 * masking.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>

#include "support/qt_printers.h"
#include "ui/tfm_virtual_board_view.h"
#include "ui/view_helpers.h"

namespace {
TEST(TFM_VIRTUAL_BOARD_View, ShowsOneKeyboardAndSwitchesWithTheLanguageButton) {
    // The first constructor argument becomes the text of the "lbl_title" label, as the next checks
    // show.
    TFM_VIRTUAL_BOARD controller("Введите пароль настроек", nullptr);
    TFM_VIRTUAL_BOARD_View view(controller);
    view.show();
    EXPECT_EQ(view.windowTitle(), "Виртуальная клавиатура");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_title")->text(), "Введите пароль настроек");
    const QStringList russian = visible_captions(&view);
    for (const char* caption : {"Закрыть", "Принять", "Сменить язык: РУССКИЙ", "й", "ё", "0"}) {
        EXPECT_TRUE(russian.contains(QString::fromUtf8(caption))) << caption;
    }
    // visible_captions counts only visible buttons, so the hidden Latin layout's keys must not
    // show up while the Russian one is on screen.
    EXPECT_FALSE(russian.contains("q"));

    // button_with fails the test when the caption is missing or appears on more than one visible
    // button, so this click also checks that exactly one language button is shown.
    button_with(&view, "Сменить язык: РУССКИЙ")->click();
    const QStringList english = visible_captions(&view);
    EXPECT_TRUE(english.contains("q"));
    EXPECT_TRUE(english.contains("Сменить язык: АНГЛИСКИЙ"));
    EXPECT_FALSE(english.contains("й"));
}

TEST(TFM_VIRTUAL_BOARD_View, TouchAndRealKeysTypeIntoOneFieldAndEnterAccepts) {
    TFM_VIRTUAL_BOARD controller("", nullptr);
    TFM_VIRTUAL_BOARD_View view(controller);
    view.show();
    view.activateWindow();
    // With an empty title the view builds no title label at all.
    EXPECT_EQ(view.findChild<QLabel*>("lbl_title"), nullptr) << "no title, no label";
    // Shift is turned on for the single capital "Ч" and off again before "а", so only the first
    // letter is upper case.
    button_with(&view, TFM_VIRTUAL_BOARD::kShiftKey)->click();
    button_with(&view, "Ч")->click();
    button_with(&view, TFM_VIRTUAL_BOARD::kShiftKey)->click();
    button_with(&view, "а")->click();
    // press_key sends events to the focused widget. Focusing the text field makes the real keys
    // reach it, not the window.
    view.findChild<QLineEdit*>("edt_text")->setFocus();
    // Added to the touched "Ча", the three real key presses give "Чай 2".
    type_keys(&view, "й 2");
    EXPECT_EQ(controller.field(), "Чай 2");
    // Return accepts: the result takes the field's text and the view hides.
    press_key(&view, Qt::Key_Return);
    EXPECT_EQ(controller.result(), "Чай 2");
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_VIRTUAL_BOARD_View, CloseAndEscapeGiveAnEmptyText) {
    // Both ways of cancelling are tried, each with a fresh controller and view.
    for (const bool escape : {true, false}) {
        TFM_VIRTUAL_BOARD controller("", nullptr);
        TFM_VIRTUAL_BOARD_View view(controller);
        view.show();
        // One typed letter ensures the empty result comes from cancelling, not from a field that
        // was empty anyway.
        button_with(&view, "м")->click();
        escape ? press_key(&view, Qt::Key_Escape) : button_with(&view, "Закрыть")->click();
        EXPECT_TRUE(controller.finished());
        EXPECT_EQ(controller.result(), "");
        EXPECT_FALSE(view.isVisible());
    }
}

// Editing a text: the keyboard starts from it, a password stays masked, and only "Закрыть" tells
// "cancelled" from an accepted empty text.
TEST(TFM_VIRTUAL_BOARD_View, EditsAGivenTextAndTellsAnEmptyTextFromClosing) {
    // One scenario: whether the text is a password, whether it ends with "Закрыть", and the
    // expected accepted flag and result.
    struct edit_case {
        const char* name;
        bool password;
        bool close;
        bool accepted;
        QString result;
    };
    const edit_case cases[] = {
        {"cleared and accepted", false, false, true, ""},
        {"closed", false, true, false, ""},
        {"password cleared and accepted", true, false, true, ""},
    };
    // SCOPED_TRACE puts the case name on every failure inside the loop.
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        TFM_VIRTUAL_BOARD controller("Примечание", nullptr);
        controller.set_field("без лука");
        controller.set_password(c.password);
        TFM_VIRTUAL_BOARD_View view(controller);
        view.show();
        auto* field = view.findChild<QLineEdit*>("edt_text");
        EXPECT_EQ(field->text(), "без лука");
        EXPECT_EQ(field->echoMode(), c.password ? QLineEdit::Password : QLineEdit::Normal);
        // "без лука" is eight characters, so eight Backspace presses leave the field empty.
        for (int i = 0; i < 8; ++i) {
            button_with(&view, TFM_VIRTUAL_BOARD::kBackspaceKey)->click();
        }
        button_with(&view, c.close ? "Закрыть" : "Принять")->click();
        // The result is "" in all three cases; only accepted tells a cancelled edit from an
        // accepted empty text.
        EXPECT_EQ(controller.accepted(), c.accepted);
        EXPECT_EQ(controller.result(), c.result);
    }
}
}  // namespace
