/*
 * Drives TDM_HTTP against the HTTPS cloud simulator on each database engine and checks what
 * signing in leaves behind. That covers settings, options, program state, the identity, the
 * offline workplace row and diagnostic lines. restart_terminal rebuilds the module with no
 * identity and no cookies in memory, so a test can log in, restart, and then try cookie,
 * remembered-password or offline sign-in. Faults, refusals, expired sessions and a stopped
 * simulator give the failure paths; the tests expect a refusal to be final, and only a missing
 * reply to fall back to the offline record.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

#include "cloud/json_value.h"
#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_lines.h"
#include "data/settings_store.h"
#include "data/workplace.h"
#include "support/cloud_db_fixture.h"
#include "support/db_fixture.h"
#include "support/simulator_fixture.h"

namespace {
// Request paths are compared against the simulator's request counts and log.
const QString kCheckPath = "/front/php_local/answerToCheckConnection.php";
const QString kLoginPath = "/login_ajax.php";
// The exact diagnostic line, trailing space included, that marks a failed connection check; tests
// count its occurrences.
const QString kOfflineSignIn = "Ошибка при проверке соединения с аккаунтом... ";

// A terminal signing in to the simulated cloud over HTTPS, on either database engine.
class CloudLoginTest : public CloudDbTest {
protected:
    // When the simulator cannot be set up, ready() is false and SetUp stops before building the
    // module.
    void SetUp() override {
        set_up_cloud(SimulatorFixture::https);
        if (!ready()) {
            return;
        }
        restart_terminal();
        DiagList::instance().clear();
    }

    // The cloud module as after a restart of the program: an empty jar, no identity in memory.
    void restart_terminal() {
        // Points the module at the simulator with no suffix and clears idap and wpid, so any
        // identity seen later must come from a login or check.
        state.cloud_base = sim.base_url();
        state.cloud_suffix.clear();
        state.idap = 0;
        state.wpid = 0;
        http = std::make_unique<TDM_HTTP>(state);
        http->set_ca_file(sim.ca_file());
        // Every outlet_names_shown signal is recorded as "outlet|workplace", so tests can count
        // how many times the names were announced.
        QObject::connect(
            http.get(), &TDM_HTTP::outlet_names_shown,
            [this](const QString& outlet, const QString& workplace) { labels << outlet + "|" + workplace; });
    }

    // With no response pointer the reply goes into a local string; remember controls whether the
    // login and password are stored.
    bool login(const demo_login& who, QString* response = nullptr, bool remember = true) {
        QString ignored;
        return http->tryLogin(db(), who.login, false, response ? *response : ignored, remember, who.password);
    }

    QString option(const QString& key) { return get_option(key, "<none>", db()); }
    QString setting(const QString& name) { return read_setting(name, "<none>"); }

    // Defaults to zeros and empty strings, which is what a test sees when the workplace has no
    // offline row.
    struct offline_row {
        QString login;
        QString digest;
        int cashid = 0;
        int bankid = 0;
        int typeinoutid = 0;
    };
    offline_row offline_record(int wpid) {
        QSqlQuery query =
            exec("SELECT login, password, cashid, bankid, typeinoutid FROM t_workplace WHERE workplaceid = ?",
                 {wpid});
        offline_row row;
        // Only the first matching row is read.
        if (query.next()) {
            row = {query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(),
                   query.value(3).toInt(), query.value(4).toInt()};
        }
        return row;
    }

    const demo_login cafe = demo_account::cafe();
    std::unique_ptr<TDM_HTTP> http;
    QStringList labels;
};
BRISOLA_ON_ENGINES(CloudLoginTest);

TEST_P(CloudLoginTest, PasswordLoginStoresIdentitySwitchesCookiesAndTheOfflineRecord) {
    QString response = "left over";
    ASSERT_TRUE(login(cafe, &response));
    EXPECT_EQ(response, "");

    EXPECT_EQ(setting("saveLogin"), "1");
    EXPECT_EQ(setting("login"), cafe.login);
    EXPECT_EQ(setting("pass"), cafe.password);
    // The stored outlet name must come without surrounding quotes.
    EXPECT_EQ(setting("AP_NAME"), "Кафе Берёзка") << "quotes are removed";
    EXPECT_EQ(setting("WP_NAME"), "Касса кафе");
    EXPECT_EQ(setting("workplace"), "11");
    EXPECT_EQ(setting("server_version"), "1,1014");
    EXPECT_EQ(setting("loyalty_plg"), "0");
    EXPECT_EQ(setting("sposterminal_plg"), "0");
    EXPECT_EQ(setting("senim_plg"), "0");
    EXPECT_EQ(setting("which_fr_use"), "<none>") << "only the online cash register sets the device";
    EXPECT_EQ(setting("cookie_count"), "1");
    EXPECT_TRUE(setting("cookie_0").startsWith("bo_session=")) << setting("cookie_0").toStdString();

    EXPECT_EQ(option("account_id"), "501");
    EXPECT_EQ(option("idap"), "1");
    const QStringList modules = {"m_usediscount", "m_usedeposit", "m_usegifts", "m_usecertificate",
                                 "m_usetarifs",   "m_usechats",   "m_useurvr",  "m_useegais"};
    QStringList module_values;
    for (const QString& key : modules) {
        module_values << option(key);
    }
    EXPECT_EQ(module_values, QStringList({"1", "1", "1", "1", "1", "1", "0", "0"}));

    EXPECT_EQ(state.idap.load(), 1);
    EXPECT_EQ(state.wpid.load(), 11);
    EXPECT_EQ(state.cloud_account_id.load(), 501);
    const cloud_identity id = http->identity();
    EXPECT_EQ(id.account_name, "Демонстрационный аккаунт");
    EXPECT_EQ(id.partner_name, "ТОО \"Демо-Партнёр\"");
    EXPECT_EQ(id.cash_id, 21);
    EXPECT_EQ(labels, QStringList({"Кафе Берёзка|Касса кафе"}));

    const offline_row row = offline_record(11);
    EXPECT_EQ(row.login, cafe.login);
    // The row keeps a digest rather than the password, so it is checked with verify_offline_pass.
    EXPECT_TRUE(verify_offline_pass(row.digest, cafe.password));
    EXPECT_EQ(std::make_tuple(row.cashid, row.bankid, row.typeinoutid), std::make_tuple(21, 31, 41));

    EXPECT_TRUE(diag_texts().contains("Авторизация прошла успешно! Аккаунт: " + cafe.login));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
}

// Without remember, only saveLogin "0" is written, yet the offline row still takes the password
// that was just used.
TEST_P(CloudLoginTest, LoginWithoutRememberKeepsOnlyTheFlag) {
    ASSERT_TRUE(login(cafe, nullptr, false));
    EXPECT_EQ(setting("saveLogin"), "0");
    EXPECT_EQ(setting("login"), "<none>");
    EXPECT_EQ(setting("pass"), "<none>");
    EXPECT_TRUE(verify_offline_pass(offline_record(11).digest, cafe.password))
        << "the offline record takes the password just used, not the remembered one";
}

// t_workplace is reloaded, so the row count below starts at zero.
TEST_P(CloudLoginTest, IdentityRefreshWritesOnlyTheAccountIdAndFullCheckWritesTheRest) {
    load_tables({"t_workplace"});
    // A session without a connection check.
    ASSERT_EQ(http->postQuery(kLoginPath, {"login=" + cafe.login, "password=" + cafe.password, "chk=0"}),
              R"({"type":"login"})");

    // A check with true refreshes only the account id, the in-memory ids and the identity: no
    // other options, no settings, no offline row and no names signal.
    ASSERT_TRUE(http->checkConnection(db(), true));
    EXPECT_EQ(option("account_id"), "501");
    for (const char* key : {"idap", "m_usediscount", "m_useegais"}) {
        EXPECT_EQ(option(key), "<none>") << key;
    }
    for (const char* name :
         {"AP_NAME", "WP_NAME", "workplace", "server_version", "cookie_count", "loyalty_plg"}) {
        EXPECT_EQ(setting(name), "<none>") << name;
    }
    EXPECT_EQ(count_rows("t_workplace"), 0);
    EXPECT_TRUE(labels.isEmpty());
    EXPECT_EQ(std::make_tuple(state.idap.load(), state.wpid.load(), state.cloud_account_id.load()), std::make_tuple(1, 11, 501));
    EXPECT_EQ(http->identity().ap_name, "Кафе Берёзка");

    // Nothing remembered: the full check stores everything but an offline record with empty credentials.
    ASSERT_TRUE(http->checkConnection(db(), false));
    EXPECT_EQ(setting("AP_NAME"), "Кафе Берёзка");
    EXPECT_EQ(option("m_usediscount"), "1");
    EXPECT_EQ(option("idap"), "1");
    EXPECT_EQ(setting("cookie_count"), "1");
    EXPECT_EQ(count_rows("t_workplace"), 0);

    ASSERT_TRUE(write_setting("saveLogin", "1") && write_setting("login", cafe.login) &&
                write_setting("pass", cafe.password));
    // Once credentials are remembered, the same full check also writes the offline row.
    ASSERT_TRUE(http->checkConnection(db(), false));
    EXPECT_TRUE(verify_offline_pass(offline_record(11).digest, cafe.password));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
}

TEST_P(CloudLoginTest, FailedCheckKeepsThePreviousIdentity) {
    ASSERT_TRUE(login(cafe));
    labels.clear();
    DiagList::instance().clear();

    // An expired session and then an empty reply each make the check fail, while the previous
    // identity and ids survive both.
    sim->expire_sessions();
    EXPECT_FALSE(http->checkConnection(db(), false));
    sim->set_fault(kCheckPath, {simulator_fault::kind::empty_body, 0, {}});
    EXPECT_FALSE(http->checkConnection(db(), true));

    // The names signal fires on each failed check, carrying the previous outlet and workplace.
    EXPECT_EQ(labels, QStringList({"Кафе Берёзка|Касса кафе", "Кафе Берёзка|Касса кафе"}));
    EXPECT_EQ(http->identity().apid, 1);
    EXPECT_EQ(state.wpid.load(), 11);
    EXPECT_EQ(diag_texts().filter("Ошибка при проверке"), QStringList({kOfflineSignIn, kOfflineSignIn}))
        << "a refusal and an empty reply are failures, not errors";
}

TEST_P(CloudLoginTest, CookieLoginWithTheStoredJar) {
    ASSERT_TRUE(login(cafe));
    restart_terminal();
    DiagList::instance().clear();

    // After a restart the jar is loaded from settings; the logged cookie line hides the value as
    // "***".
    EXPECT_TRUE(http->tryLoginUseCookies(db(), false));
    QStringList lines = diag_texts();
    EXPECT_TRUE(lines.contains("Авторизация по печенью Удалась..."));
    ASSERT_EQ(lines.filter("bo_session=").size(), 1);
    EXPECT_TRUE(lines.filter("bo_session=").first().startsWith("bo_session=***; path=/"));
    EXPECT_EQ(state.wpid.load(), 11);

    // A count that is not a number loads nothing, and the check still asks the cloud.
    ASSERT_TRUE(write_setting("cookie_count", "два"));
    const int checks = sim->request_count(kCheckPath);
    DiagList::instance().clear();
    EXPECT_FALSE(http->tryLoginUseCookies(db(), false));
    EXPECT_EQ(sim->request_count(kCheckPath), checks + 1);
    EXPECT_TRUE(diag_texts().filter("bo_session").isEmpty());
    EXPECT_TRUE(diag_texts().contains("Авторизация по печенью НЕ удалась..."));

    ASSERT_TRUE(write_setting("cookie_count", "1"));
    // A valid stored jar for a session the cloud has expired also fails.
    sim->expire_sessions();
    EXPECT_FALSE(http->tryLoginUseCookies(db(), false));
}

TEST_P(CloudLoginTest, AuthTriesTheCookiesBeforeTheRememberedPassword) {
    ASSERT_TRUE(login(cafe));
    restart_terminal();
    const int logins = sim->request_count(kLoginPath);
    // A live cookie session must satisfy auth without any password login request.
    EXPECT_TRUE(http->auth(db()));
    EXPECT_EQ(sim->request_count(kLoginPath), logins);

    sim->expire_sessions();
    // With the session expired, auth falls back to exactly one login with the remembered password.
    EXPECT_TRUE(http->auth(db()));
    EXPECT_EQ(sim->request_count(kLoginPath), logins + 1);
}

TEST_P(CloudLoginTest, RefusalIsFinalWhateverItsWords) {
    // Each refusal must win over this offline record: wpid stays 0 and no offline sign-in line
    // appears.
    ASSERT_TRUE(login(cafe));  // leaves an offline record that would let the workplace in
    struct refusal {
        const char* message;  // set on the simulator; empty: a wrong password
        const char* response;
    };
    const refusal cases[] = {
        {"", R"({"type":"error","message":"Неверный логин или пароль"})"},
        {"Рабочее место заблокировано: logout required", nullptr},
        {"Превышен timeout, read only", nullptr},
    };
    for (const refusal& c : cases) {
        sim->set_refusal_message(QString::fromUtf8(c.message));
        restart_terminal();
        DiagList::instance().clear();
        QString response;
        // An empty message makes the simulator refuse for a wrong password, so a bad password is
        // sent; other cases use the right password and the simulator refuses with its message.
        const demo_login who = *c.message ? cafe : demo_login{cafe.login, cafe.password + "x"};
        EXPECT_FALSE(login(who, &response)) << c.message;
        if (c.response) {
            EXPECT_EQ(response, QString::fromUtf8(c.response));
        } else {
            EXPECT_EQ(get_json_value(response, "message"), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(state.wpid.load(), 0) << c.message;
        EXPECT_FALSE(diag_texts().contains(kOfflineSignIn)) << c.message;
        EXPECT_TRUE(diag_texts().contains("Авторизация провалилась! Аккаунт: " + cafe.login));
    }
    sim->set_refusal_message(QString());
    // A 500 reply counts as an answer, so the login fails and the status line is returned instead
    // of using the offline record.
    sim->set_fault(kLoginPath, {simulator_fault::kind::server_error, 0, {}});
    QString response;
    EXPECT_FALSE(login(cafe, &response)) << "a server that answers with an error has still answered";
    EXPECT_EQ(response, "HTTP/1.1 500 Internal Server Error");
}

TEST_P(CloudLoginTest, NoReplyFallsBackToTheOfflineRecord) {
    ASSERT_TRUE(login(cafe));
    restart_terminal();
    labels.clear();

    // A dropped connection is no reply, so the right password is checked against the offline row
    // and the workplace comes back from it.
    sim->set_fault(kLoginPath, {simulator_fault::kind::drop, 0, {}});
    QString response = "left over";
    EXPECT_TRUE(login(cafe, &response));
    EXPECT_EQ(response, "");
    EXPECT_EQ(state.wpid.load(), 11);
    EXPECT_EQ(labels, QStringList({"Кафе Берёзка|Касса кафе"}));
    // A wrong password is still rejected offline, with its own message.
    EXPECT_FALSE(login({cafe.login, "wrong"}, &response));
    EXPECT_EQ(response, "Неверный логин или пароль!");

    // With the simulator stopped, offline sign-in succeeds and reports "ok", and no failure line
    // is logged.
    sim.stop();  // no internet at all
    EXPECT_TRUE(login(cafe, &response));
    EXPECT_EQ(response, "ok");
    EXPECT_FALSE(diag_texts().join('\n').contains("Авторизация провалилась!"));
}

TEST_P(CloudLoginTest, AcceptedLoginWithAFailingCheck) {
    // A login accepted while every check returns an empty body fails when no offline row exists
    // yet, but the cookie is saved.
    sim->set_fault(kCheckPath, {simulator_fault::kind::empty_body, 0, {}});
    QString response;
    EXPECT_FALSE(login(cafe, &response));
    EXPECT_EQ(response,
              "Нет сохранённых данных рабочего места! Для входа необходимо подключение к интернету.");
    EXPECT_EQ(setting("cookie_count"), "1") << "the session is kept for the next try";

    sim->clear_faults();
    ASSERT_TRUE(login(cafe));
    // Once a login has stored the workplace, the same failing check lets the terminal in offline.
    restart_terminal();
    sim->set_fault(kCheckPath, {simulator_fault::kind::empty_body, 0, {}});
    DiagList::instance().clear();
    response = "left over";
    EXPECT_TRUE(login(cafe, &response)) << "the workplace is known: it works on offline";
    EXPECT_EQ(response, "");
    EXPECT_EQ(state.wpid.load(), 11);
    EXPECT_TRUE(diag_texts().contains("Авторизация прошла успешно! Аккаунт: " + cafe.login));
}

TEST_P(CloudLoginTest, SecretsStayOutOfTheDiagnosticListAndTheSettingsFile) {
    ASSERT_TRUE(login(cafe));
    // The jar is written and reloaded through a restart, so the settings file holds a real session
    // cookie.
    http->writeCookieToFile();
    restart_terminal();
    ASSERT_TRUE(http->tryLoginUseCookies(db(), false));
    const QStringList cookies = http->cookie_jar().set_cookie_lines();
    ASSERT_EQ(cookies.size(), 1);
    const QString cookie_value = cookies[0].section(';', 0, 0).section('=', 1);
    // A cookie value of at least 16 characters keeps the search below from matching by chance.
    ASSERT_GE(cookie_value.size(), 16);
    ASSERT_EQ(read_setting("pass"), cafe.password) << "the password is kept, protected";

    QFile file(settings_store().folder() + "/Brisola.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    const QString logged = DiagList::instance().lines().join('\n');
    // Neither the password nor the cookie value may appear in the diagnostic lines or in the raw
    // settings file.
    for (const QString& secret : {cafe.password, cookie_value}) {
        EXPECT_FALSE(logged.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(stored.contains(secret)) << secret.toStdString();
    }
    // Scrambling is undone with a key every installation shares: only sealing hides a value.
    for (const char* name : {"pass", "cookie_0"}) {
        EXPECT_TRUE(ProtectedStore::is_sealed(settings_store().stored_form(name))) << name;
    }
}
TEST_P(CloudLoginTest, StatisticGoesOnlyForAKnownAccountWithTheInterfaceRows) {
    // One interface row is inserted, so the sent request must report item_count=1.
    load_tables({"p_interface_statistic"});
    exec("INSERT INTO p_interface_statistic (interface_name, interface, lastaction) VALUES (?, ?, ?)",
         {"Касса", 2, "2024-03-05 09:07:02"});
    const QString path = "/front/php_local/statistic.php";
    http->send_statistic(db());
    // With no account signed in, send_statistic sends nothing.
    EXPECT_EQ(sim->request_count(path), 0) << "no account yet";

    ASSERT_TRUE(login(cafe));
    http->send_statistic(db());
    ASSERT_EQ(sim->request_count(path), 1);
    const QString sent = sim->request_log().filter(path).last();
    // The request carries account, outlet and workplace ids and names in a fixed order, then the
    // base type and version; version_date is checked only as a prefix because its value varies.
    EXPECT_TRUE(sent.startsWith("POST " + path +
                                " acid=501 apid=1 apname=Кафе Берёзка wpid=11 wpname=Касса кафе base_type=" +
                                state.base_type + " front_version=1,1014 version_date="))
        << sent.toStdString();
    EXPECT_TRUE(sent.endsWith(
        R"( item_count=1 interface0={"interface":"2","interface_name":"Касса","lastaction":"2024-03-05 09:07:02"})"))
        << sent.toStdString();
}
TEST_P(CloudLoginTest, LogoutEndsTheSessionAndForgetsTheStoredCookies) {
    ASSERT_TRUE(login(cafe));
    // logout closes the session in the cloud, while forget_stored_cookies clears the count and the
    // first cookie setting.
    http->logout();
    http->forget_stored_cookies();
    EXPECT_EQ(setting("cookie_count"), "0");
    EXPECT_EQ(setting("cookie_0"), "");
    // A check with true fails because the cloud no longer accepts the session.
    EXPECT_FALSE(http->checkConnection(db(), true)) << "the cloud closed the session";
}
}  // namespace
