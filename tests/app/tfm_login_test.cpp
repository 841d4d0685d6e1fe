/*
 * Checks the workplace login form and the start-up sign-in against RecordingCloud, a CloudSignIn
 * double that logs each call as a string and answers with preset outcomes. press_enter refuses
 * blank fields locally, otherwise tries the saved cookies and then a login made of workplace and
 * account joined by a dot. workplace_sign_in reads the remembered settings, tries cookies, then
 * the remembered login, and falls back to the dialog callback.
 */
#include <gtest/gtest.h>

#include "app/startup_sign_in.h"
#include "app/tfm_login.h"
#include "data/settings_store.h"
#include "support/db_fixture.h"
#include "ui/tfm_logo.h"

namespace {

// Cookie attempts are logged as "cookies" and logins as "login|password|1" or "|0" for the
// remember flag, so one list shows both the order and the arguments.
class RecordingCloud : public CloudSignIn {
public:
    bool try_cookies() override {
        calls << "cookies";
        return cookies_ok;
    }
    // The preset response is written out whether or not the login succeeds, so a failure can carry
    // a message.
    bool try_login(const QString& login, const QString& password, bool remember, QString& response) override {
        calls << login + "|" + password + "|" + (remember ? "1" : "0");
        response = login_response;
        return login_ok;
    }
    // Both attempts fail by default; each test turns on the success it needs.
    bool cookies_ok = false;
    bool login_ok = false;
    QString login_response;
    QStringList calls;
};

class LoginTest : public ProgramTest {
protected:
    RecordingCloud cloud;
};

// Each case blanks exactly one of the three fields; every one is refused with the same message and
// the cloud is never asked, not even for cookies.
TEST_F(LoginTest, EmptyFieldIsRefusedWithoutAskingTheCloud) {
    struct fields {
        QString workplace, account, password;
    };
    const fields cases[] = {{"", "demo", "pw"}, {"cafe1", "", "pw"}, {"cafe1", "demo", ""}};
    for (const fields& c : cases) {
        TFM_LOGIN login(cloud);
        login.workplace_login = c.workplace;
        login.account_login = c.account;
        login.workplace_password = c.password;
        EXPECT_FALSE(login.press_enter());
    }
    // QStringList(3, text) is three equal entries, one per refused case.
    EXPECT_EQ(dialogs->shown(), QStringList(3, "Неверно введены логины или пароль!"));
    EXPECT_TRUE(cloud.calls.isEmpty());
}

// With failing cookies and login, the "message" field of the cloud's JSON answer is shown, Enter
// stays enabled and finished is not emitted; once login succeeds, press_enter returns true and
// emits finished.
TEST_F(LoginTest, EnterJoinsTheLoginsAndShowsTheCloudMessage) {
    cloud.login_response = R"({"message":"Неверный пароль"})";
    TFM_LOGIN login(cloud);
    login.workplace_login = "cafe1";
    login.account_login = "demo";
    login.workplace_password = "pw";
    login.remember = false;
    bool finished = false;
    QObject::connect(&login, &TFM_LOGIN::finished, [&](bool) { finished = true; });

    EXPECT_FALSE(login.press_enter());
    // "cafe1" and "demo" joined as "cafe1.demo", with remember off giving "0".
    EXPECT_EQ(cloud.calls, (QStringList{"cookies", "cafe1.demo|pw|0"}));
    EXPECT_EQ(dialogs->shown(), QStringList{"Неверный пароль"});
    EXPECT_TRUE(login.enter_enabled());
    EXPECT_FALSE(finished);

    cloud.login_ok = true;
    EXPECT_TRUE(login.press_enter());
    EXPECT_TRUE(finished);
}

// The remembered login from settings is tried after the cookies fail; its refusal message is
// shown, the splash hidden and the dialog callback asked once, whose true becomes the result.
TEST_F(LoginTest, StartUpTriesTheRememberedLoginBeforeTheDialog) {
    write_setting("saveLogin", "1");
    write_setting("login", "cafe1.demo");
    write_setting("pass", "secret");
    cloud.login_response = R"({"message":"Рабочее место заблокировано"})";
    TFM_LOGO logo;
    logo.show_status("Авторизация в облаке...");
    int dialogs_shown = 0;
    const bool result = workplace_sign_in(cloud, true, &logo, [&] {
        ++dialogs_shown;
        return true;
    });
    EXPECT_TRUE(result);
    // The stored password is used and saveLogin "1" turns into the remember flag "1".
    EXPECT_EQ(cloud.calls, (QStringList{"cookies", "cafe1.demo|secret|1"}));
    EXPECT_EQ(dialogs->shown(), QStringList{"Рабочее место заблокировано"});
    EXPECT_FALSE(logo.visible());
    EXPECT_EQ(dialogs_shown, 1);

    cloud.calls.clear();
    // With the second argument false the same failing cloud gives false, even though this callback
    // would answer true.
    EXPECT_FALSE(workplace_sign_in(cloud, false, &logo, [&] { return true; }));
    cloud.cookies_ok = true;
    cloud.calls.clear();
    // Valid cookies end the sign-in at once: no login attempt and no dialog.
    EXPECT_TRUE(workplace_sign_in(cloud, true, &logo, [&] {
        ADD_FAILURE() << "no dialog after a remembered session";
        return false;
    }));
    EXPECT_EQ(cloud.calls, QStringList{"cookies"});
}

}  // namespace
