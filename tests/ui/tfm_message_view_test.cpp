/*
 * Tests the message box widget around TFM_MESSAGE. The view takes its title, buttons, height and
 * help box from the controller and hides when the controller finishes. It draws its own captioned
 * frame, because it is frameless, and grows taller rather than cutting off long text. Each test
 * shows the view first, since the auto-close timer starts only on showing.
 */
#include <gtest/gtest.h>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>

#include "support/qt_printers.h"
#include "ui/tfm_message_view.h"
#include "ui/view_helpers.h"

namespace {
TEST(TFM_MESSAGE_View, QuestionShowsYesAndNoAndEachKeyReachesItsAnswer) {
    // Each action pairs an input with the answer that question mode should give for it.
    struct action {
        const char* name;
        std::function<void(TFM_MESSAGE_View&)> act;
        bool result;
    };
    const action actions[] = {
        {"Да", [](auto& view) { button_with(&view, "Да")->click(); }, true},
        {"Нет", [](auto& view) { button_with(&view, "Нет")->click(); }, false},
        {"Enter", [](auto& view) { press_key(&view, Qt::Key_Return); }, true},
        {"Escape", [](auto& view) { press_key(&view, Qt::Key_Escape); }, false},
        {"close", [](auto& view) { view.close(); }, false},
    };
    for (const action& a : actions) {
        // Each action gets a fresh controller and view, because a finished message keeps its first
        // answer.
        TFM_MESSAGE controller({.text = "Хотите сохранить изменения?", .mode = "dlg", .sync_warning = true},
                               nullptr);
        TFM_MESSAGE_View view(controller);
        view.show();
        EXPECT_EQ(view.windowTitle(), "ВНИМАНИЕ!");
        EXPECT_EQ(visible_captions(&view), QStringList({"Да", "Нет"}));
        EXPECT_EQ(view.findChild<QLabel*>("lbl_text")->text(), "Хотите сохранить изменения?");
        // The label shows whatever warning text the controller resolved, whether built-in or from
        // a dictionary.
        EXPECT_EQ(view.findChild<QLabel*>("lbl_sync_warning")->text(), controller.sync_warning_text());
        a.act(view);
        EXPECT_TRUE(controller.finished()) << a.name;
        EXPECT_EQ(controller.result(), a.result) << a.name;
        EXPECT_FALSE(view.isVisible()) << a.name;
    }
}

TEST(TFM_MESSAGE_View, HelpGrowsAndShowsTheHelpBoxWhileEscapeLeavesItOpen) {
    const QString mode = "HELP: Каждый сотрудник имеет персональный код";
    TFM_MESSAGE controller({.text = "Код сотрудника для входа в рабочий интерфейс", .mode = mode}, nullptr);
    TFM_MESSAGE_View view(controller);
    view.show();
    // Help mode makes the view 530 pixels high, as the controller's height() reports.
    EXPECT_EQ(view.height(), 530);
    EXPECT_EQ(visible_captions(&view), QStringList{"Прочитано"});
    const auto* help = view.findChild<QPlainTextEdit*>("help_box");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isReadOnly());
    EXPECT_EQ(help->toPlainText(), mode);
    // This request did not ask for a sync warning, so the view creates no label for it.
    EXPECT_EQ(view.findChild<QLabel*>("lbl_sync_warning"), nullptr);
    // Escape has no meaning outside question mode, so the help message stays open until
    // "Прочитано" is pressed.
    press_key(&view, Qt::Key_Escape);
    EXPECT_TRUE(view.isVisible());
    button_with(&view, "Прочитано")->click();
    EXPECT_TRUE(controller.result());
    EXPECT_FALSE(view.isVisible());
}

TEST(TFM_MESSAGE_View, PlainMessageHasNoHelpBoxAndClosesWhenItsTimeIsUp) {
    TFM_MESSAGE controller({"Дождитесь окончания синхронизации...", "", true, false, "4", 3000}, nullptr);
    TFM_MESSAGE_View view(controller);
    view.show();
    EXPECT_EQ(view.findChild<QPlainTextEdit*>("help_box"), nullptr);
    EXPECT_TRUE(controller.auto_close_timer().isActive()) << "showing starts the clock";
    // Calling the timeout slot directly stands in for the three seconds passing; the view hides on
    // it.
    controller.auto_close_elapsed();
    EXPECT_FALSE(view.isVisible());
}
TEST(TFM_MESSAGE_View, ALongErrorGrowsTheBoxInsteadOfCuttingTheText) {
    // Eight copies make text far longer than one line of the 300-pixel box can hold.
    const QString error = QString("Ошибка при подключении к БД: Can't connect to MySQL server. ").repeated(8);
    TFM_MESSAGE controller({.text = error}, nullptr);
    TFM_MESSAGE_View view(controller);
    view.show();
    const auto* text = view.findChild<QLabel*>("lbl_text");
    EXPECT_GT(view.height(), 300);
    // heightForWidth gives the height the wrapped text needs at the label's width, so a smaller
    // label would clip lines.
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line of the text is shown";
}

// Without a window manager the box shows its own title and border.
TEST(TFM_MESSAGE_View, ShowsItsTitleInsideAFrameOfItsOwn) {
    TFM_MESSAGE controller({"Смена не открыта!"}, nullptr);
    TFM_MESSAGE_View view(controller);
    view.show();
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_NE(view.findChild<QLabel*>("lbl_caption"), nullptr);
    EXPECT_EQ(view.findChild<QLabel*>("lbl_caption")->text(), view.windowTitle());
    EXPECT_FALSE(view.windowTitle().isEmpty());
    ASSERT_NE(view.findChild<QFrame*>("frm_message"), nullptr);
    EXPECT_TRUE(view.findChild<QFrame*>("frm_message")->styleSheet().contains("border"));
}
}  // namespace
