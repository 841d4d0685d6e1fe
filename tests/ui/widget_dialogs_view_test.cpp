/*
 * Exercises the widget-based dialog service. The fixture installs a WidgetDialogs as the global
 * service before each test, removes it afterwards, and deletes leftover popup windows. Prompts
 * such as show_message, ask_keypad, ask_text and choose_row block in a modal window. So each call
 * is preceded by when_shown, which queues the operator's actions on a zero timer that fires inside
 * that modal loop. Further tests cover the keypad's weight key with and without a scale reader,
 * popups stacking at the main window's corner, and the touch font.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTimer>
#include <functional>

#include "support/qt_printers.h"
#include "ui/scale_weight.h"
#include "ui/tfm_popup_view.h"
#include "ui/touch_style_view.h"
#include "ui/view_helpers.h"
#include "ui/widget_dialogs_view.h"

namespace {
// Installs the real dialogs for one test and plays the operator on whatever modal window opens.
class WidgetDialogsTest : public ::testing::Test {
protected:
    // Each test gets its own dialog service, so no dialogs from an earlier test are routed through
    // a stale instance.
    void SetUp() override { install_dialog_service(&dialogs); }
    // The service is uninstalled first, then every popup window still on screen is deleted, so
    // later tests do not find them among the top-level widgets.
    void TearDown() override {
        install_dialog_service(nullptr);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TFM_POPUP_View*>(window)) {
                delete window;
            }
        }
    }

    // Runs `operate` on the modal window once it is shown.
    void when_shown(std::function<void(QWidget*)> operate) {
        // A zero-delay single shot runs once the event loop turns again, which is inside the modal
        // loop of the prompt called next. when_shown must therefore be called before that blocking
        // call.
        QTimer::singleShot(0, [operate] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr) << "no modal dialog is open";
            operate(modal);
        });
    }

    // The service under test, installed by SetUp and pointed at a main window by the popup test.
    WidgetDialogs dialogs;
};

TEST_F(WidgetDialogsTest, EachPromptOpensItsModalWindowAndReturnsTheOperatorsAnswer) {
    when_shown([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), "ВНИМАНИЕ!");
        button_with(window, "Да")->click();
    });
    // "Да" in the confirmation window makes show_message return true.
    EXPECT_TRUE(show_message("Удалить?", "dlg"));

    when_shown([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), "Клавиатура");
        // The operator types a decimal comma, and the keypad returns it as a point: "12,5" comes
        // back as "12.5".
        type_keys(window, "12,5");
        press_key(window, Qt::Key_Enter);
    });
    EXPECT_EQ(ask_keypad("1", false, "Введите количество", true), "12.5");

    when_shown([](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), "Виртуальная клавиатура");
        button_with(window, "д")->click();
        button_with(window, "а")->click();
        button_with(window, "Принять")->click();
    });
    EXPECT_EQ(ask_text(), "да");

    // A two-column, two-row choice; pressing "Отмена" gives no row at all, not an index.
    row_choice_request units;
    units.columns = {"Ед. Изм", "Цена"};
    units.rows = {{"шт", "10"}, {"уп", "95"}};
    when_shown([](QWidget* window) { button_with(window, "Отмена")->click(); });
    EXPECT_EQ(choose_row(units), std::nullopt);
}

// The keypad's "Вес" key fills in the weight from the installed scale reader. With none installed
// it gives "0".
TEST_F(WidgetDialogsTest, WeightKeyReadsTheInstalledScaleOrZero) {
    when_shown([](QWidget* window) {
        button_with(window, "Вес")->click();
        button_with(window, "Подтвердить")->click();
    });
    EXPECT_EQ(ask_keypad("1", false, "Введите количество", true), "0") << "no scale configured";

    // A local reader that always reports "2.125", enough to see the value pass straight into the
    // keypad's answer.
    struct fixed_scale : ScaleReader {
        QString read_weight() override { return "2.125"; }
    } scale;
    install_scale_reader(&scale);
    when_shown([](QWidget* window) {
        button_with(window, "Вес")->click();
        button_with(window, "Подтвердить")->click();
    });
    EXPECT_EQ(ask_keypad("1", false, "Введите количество", true), "2.125");
    // The reader lives on this test's stack, so it is uninstalled before the test returns.
    install_scale_reader(nullptr);
}

// With a 1024×768 main window at the origin, the expected 300×60 popups end at the right edge (724
// + 300 = 1024). The first sits at y 658, and the second directly above it at 658 − 60 = 598.
TEST_F(WidgetDialogsTest, PopupsStackOverTheMainWindow) {
    QWidget main_window;
    main_window.setGeometry(0, 0, 1024, 768);
    dialogs.set_main_window(&main_window);
    show_popup("[Зал]-Стол 1", "18:00");
    show_popup("Время вышло!", "Бильярд 2");
    QList<QRect> placed;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFM_POPUP_View*>(window) && window->isVisible()) {
            placed.append(window->geometry());
        }
    }
    // Sorting by top, lowest first, makes the comparison independent of the order topLevelWidgets
    // reports the windows in.
    std::sort(placed.begin(), placed.end(), [](const QRect& a, const QRect& b) { return a.top() > b.top(); });
    EXPECT_EQ(placed, QList<QRect>({QRect(724, 658, 300, 60), QRect(724, 598, 300, 60)}));
}

// The touch font must resolve to Arial or Liberation Sans and contain these Cyrillic letters,
// capitals included.
TEST(TouchFont, ArialIsMetricCompatibleAndHasCyrillic) {
    const QFont font = touch_font(14);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
    const QFontMetrics metrics(font);
    for (const QChar letter : QString("ЖЩЫЁжщыё")) {
        EXPECT_TRUE(metrics.inFont(letter)) << QString(letter).toStdString();
    }
}
}  // namespace
