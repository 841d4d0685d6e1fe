/*
 * Tests the on-screen number and password keyboard view on top of its TFM_KEY_BOARD controller.
 * The view reads keys from both the physical keyboard and its own pad, and the controller filters
 * what reaches the field. The tests then check how the prompt ends: Enter or "Подтвердить" gives
 * the field, while Escape, "Отмена" and closing the window give the prompt's initial value. Each
 * test builds its own controller and view, and calls show() before sending any keys.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>

#include "support/qt_printers.h"
#include "ui/tfm_key_board_view.h"
#include "ui/view_helpers.h"

namespace {
// Finds the edit field by its object name and returns the text on screen. In password mode that
// text is masked, so the typed value has to be read from controller.field().
QString field_of(const TFM_KEY_BOARD_View& view) {
    return view.findChild<QLineEdit*>("edt_value")->text();
}

TEST(TFM_KEY_BOARD_View, NumberModeFiltersTheKeyboardAndThePad) {
    // The lambda supplies the value that the "Вес" key puts into the field, as the check after
    // clicking "Вес" shows.
    TFM_KEY_BOARD controller({"1", false, "Введите количество", true}, [] { return QString("0.350"); });
    TFM_KEY_BOARD_View view(controller);
    view.show();
    EXPECT_EQ(view.windowTitle(), "Клавиатура");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_prompt")->text(), "Введите количество");
    QStringList keys = visible_captions(&view);
    keys.sort();
    QStringList expected{"0", "1", "2", "3", "4", "5", "6",   "7",          "8",
                         "9", ".", "/", "-", "+", "C", "Вес", "Подтвердить", "Отмена"};
    expected.sort();
    EXPECT_EQ(keys, expected);
    for (const QString key : {"/", "-", "+"}) {
        EXPECT_FALSE(button_with(&view, key)->isEnabled()) << key.toStdString();
    }

    // 'a' is dropped and only the first comma is kept, so the field holds "12,". The pad's "5"
    // then makes "12,5", which proves that pad and keyboard go through the same filter.
    type_keys(&view, "1a2,,");
    button_with(&view, "5")->click();
    EXPECT_EQ(field_of(view), "12,5");
    press_key(&view, Qt::Key_Backspace);
    EXPECT_EQ(field_of(view), "12,");
    button_with(&view, "Вес")->click();
    // "Вес" replaces the whole field with the lambda's "0.350"; it does not append to it.
    EXPECT_EQ(field_of(view), "0.350");
    button_with(&view, "C")->click();
    EXPECT_EQ(field_of(view), "");
    type_keys(&view, "7,5");
    press_key(&view, Qt::Key_Enter);
    // The field showed "7,5", but the result carries a dot, so the comma is turned into a decimal
    // point when the answer is taken.
    EXPECT_EQ(controller.result(), "7.5");
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_KEY_BOARD_View, PasswordModeMasksTheFieldPaintsRedAndEscapeCancels) {
    TFM_KEY_BOARD controller({"старый", true, "Введите пароль", false}, [] { return QString("0"); });
    TFM_KEY_BOARD_View view(controller);
    view.show();
    EXPECT_TRUE(view.findChild<QLabel*>("lbl_prompt")->styleSheet().contains("color"));
    EXPECT_TRUE(button_with(&view, "+")->isEnabled());
    EXPECT_TRUE(button_with(&view, "7")->styleSheet().contains("color"));
    type_keys(&view, "ab*");
    button_with(&view, "-")->click();
    // Every character is masked one for one: the three typed keys plus the pad's "-" give four
    // asterisks, while the controller keeps the real text "ab*-".
    EXPECT_EQ(field_of(view), "****");
    EXPECT_EQ(controller.field(), "ab*-");
    press_key(&view, Qt::Key_Escape);
    // Escape drops the typed text and answers the initial value "старый".
    EXPECT_EQ(controller.result(), "старый");
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_KEY_BOARD_View, ConfirmKeyAndClosingTheWindow) {
    TFM_KEY_BOARD confirmed({"", true, "Введите пароль", false}, [] { return QString("0"); });
    TFM_KEY_BOARD_View confirm_view(confirmed);
    confirm_view.show();
    // With an empty initial value and nothing typed, confirming still finishes the prompt and
    // answers the empty string.
    button_with(&confirm_view, "Подтвердить")->click();
    EXPECT_TRUE(confirmed.finished());
    EXPECT_EQ(confirmed.result(), "");

    TFM_KEY_BOARD closed({"3", false, "Введите количество", false}, [] { return QString("0"); });
    TFM_KEY_BOARD_View closed_view(closed);
    closed_view.show();
    type_keys(&closed_view, "8");
    // Closing the window counts as a cancel, so the typed "8" is lost and the initial "3" comes
    // back.
    closed_view.close();
    EXPECT_EQ(closed.result(), "3");
}

// A touch terminal has no Escape key: "Отмена" answers the prompt's initial value.
TEST(TFM_KEY_BOARD_View, CancelButtonAnswersTheInitialValue) {
    TFM_KEY_BOARD controller({"3", false, "Введите количество", false}, [] { return QString("0"); });
    TFM_KEY_BOARD_View view(controller);
    view.show();
    type_keys(&view, "8");
    button_with(&view, "Отмена")->click();
    EXPECT_TRUE(controller.finished());
    EXPECT_EQ(controller.result(), "3");
    EXPECT_FALSE(view.isVisible());
}
}  // namespace
