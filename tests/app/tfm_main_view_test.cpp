/*
 * Tests the main sign-in screen's Qt view and the login dialog's view, each built over its
 * controller. The first test checks the view's buttons, labels and pad geometry, then drives the
 * code pad. Pad keys type into the masked code field, and the submitting key passes the code to
 * `check_password` and empties the field. The second test delivers mouse presses to the view and
 * reads the controller's flags to see whether the role panel closed. The third builds the login
 * dialog over a cloud stub that refuses every sign-in, and compares its captions, hints and labels
 * in order.
 */
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QPushButton>

#include "app/startup_sign_in.h"
#include "app/tfm_login_view.h"
#include "app/tfm_main.h"
#include "app/tfm_main_view.h"
#include "support/db_fixture.h"

namespace {

// Collects the text of every QPushButton below `window`; `findChildren` searches recursively, so
// buttons inside nested frames are included, in Qt's child order.
QStringList captions(const QWidget& window) {
    QStringList result;
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        result << button->text();
    }
    return result;
}

class MainViewTest : public ProgramTest {};

TEST_F(MainViewTest, MainScreenShowsItsControlsAndForwardsThePad) {
    ap_config_struct config;
    QStringList submitted;
    main_screen_services services;
    // Records each code the screen forwards and accepts it, so `submitted` shows exactly what the
    // submitting key passed on.
    services.check_password = [&](const QString& code) {
        submitted << code;
        return true;
    };
    TFM_MAIN screen(state, config, services);
    TFM_MAIN_View view(screen);
    // The fixed size matters for the geometry check below: 488 + 390/2 = 683 = 1366/2 and 189 +
    // 390/2 = 384 = 768/2, so the pad is centred in this window.
    view.resize(1366, 768);
    view.show();

    EXPECT_EQ(view.windowTitle(), "Brisola Фронт-Офис");
    const QStringList all = captions(view);
    for (const char* caption : {"Меню", "Закрыть", "Синхронизация", "Настройки", "Поддержка", "УРВ",
                                "Готовые блюда", "Чат", "Подтвердить", "0", "9", "."}) {
        EXPECT_TRUE(all.contains(caption)) << caption;
    }
    auto* prompt = view.findChild<QLabel*>("lbl_prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), "Для входа проведите картой или\nвведите пароль");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_no_internet")->text(), "НЕТ СВЯЗИ С \"ОБЛАКОМ\"!");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_prebeta")->text(), "ПреБетта сервер");
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_code")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(view.findChild<QFrame*>("pnl_calc")->geometry(), QRect(488, 189, 390, 390));
    auto* diag = view.findChild<QListWidget*>("diag_list");
    ASSERT_NE(diag, nullptr);
    // The diagnostics list exists from the start but is hidden until something shows it.
    EXPECT_TRUE(diag->isHidden());

    view.findChild<QPushButton*>("btn_key_1")->click();
    view.findChild<QPushButton*>("btn_key_2")->click();
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_code")->text(), "12");
    // In this view `btn_key_13` is the key that submits the typed code; the field must be empty
    // afterwards.
    view.findChild<QPushButton*>("btn_key_13")->click();
    EXPECT_EQ(submitted, QStringList{"12"});
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_code")->text(), "");
}

// A touch beside the role panel closes it and brings the code pad back; a touch on it does not.
TEST_F(MainViewTest, ATouchBesideTheRolePanelClosesIt) {
    ap_config_struct config;
    TFM_MAIN screen(state, config, main_screen_services{});
    TFM_MAIN_View view(screen);
    view.resize(1366, 768);
    view.show();
    // Two roles of the same employee, so the panel has something to offer before the touches.
    screen.show_role_panel({{2, "Кассир", 105, "Ирина"}, {3, "Официант", 105, "Ирина"}});
    auto* panel = view.findChild<QFrame*>("div_interface_btn");
    ASSERT_TRUE(panel->isVisible());
    // Sends only a press, no release, synchronously through `sendEvent`, so the controller's flags
    // are already updated when `touch` returns.
    const auto touch = [&view](const QPoint& at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
    };
    touch(panel->geometry().center());
    EXPECT_TRUE(screen.role_panel_visible) << "a touch on the panel is the panel's";
    // A point five pixels inside the bottom-left corner, which lies outside the panel in this
    // layout.
    touch(QPoint(5, view.height() - 5));
    EXPECT_FALSE(screen.role_panel_visible);
    EXPECT_TRUE(screen.code_pad_visible);
    EXPECT_FALSE(panel->isVisible());
}

// Sign-in stub that refuses both the cookie and the password path, so the dialog can be built
// without any network.
class NoCloud : public CloudSignIn {
public:
    bool try_cookies() override { return false; }
    bool try_login(const QString&, const QString&, bool, QString&) override { return false; }
};

TEST_F(MainViewTest, LoginDialogHasItsFieldsAndButtons) {
    NoCloud cloud;
    TFM_LOGIN login(cloud);
    TFM_LOGIN_View view(login);
    EXPECT_EQ(view.windowTitle(), "Авторизация");
    // Compared as an ordered list, so any extra button or a different order fails the test.
    EXPECT_EQ(captions(view), (QStringList{"Вход", "Выход", "Поддержка"}));
    EXPECT_EQ(view.findChild<QCheckBox*>("chk_remember")->text(), "Запомнить");
    QStringList hints;
    for (const char* name : {"edt_workplace_login", "edt_account_login", "edt_workplace_password"}) {
        hints << view.findChild<QLineEdit*>(name)->placeholderText();
    }
    EXPECT_EQ(hints, (QStringList{"Пример: TradePoint", "Пример: BrisolaAccount", "Пароль от TradePoint"}));
    QStringList labels;
    // Exactly these three labels must exist; any further QLabel in the dialog would break the
    // comparison.
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_EQ(labels, (QStringList{"Логин \"Рабочего места\"", "Логин \"Личного кабинета Brisola\"",
                                   "Пароль \"Рабочего места\""}));
}

}  // namespace
