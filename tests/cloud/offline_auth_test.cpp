/*
 * Exercises offline sign-in against the record an earlier online sign-in leaves, on each engine
 * the fixture provides. The fixture stores a login, a password and outlet and workplace names for
 * workplace 34. sign_in then calls offline_auth and collects the names it hands to the callback.
 * The tests check the success path, the refusal texts and the diagnostic line written when the
 * record table does not exist.
 */
#include <gtest/gtest.h>

#include "app/offline_auth.h"
#include "data/diag_lines.h"
#include "data/settings_store.h"
#include "data/workplace.h"
#include "support/db_fixture.h"

namespace {
class OfflineAuthTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        DiagList::instance().clear();
        // The base type must match the engine under test, because offline_auth and
        // save_offline_pass get it only through the state.
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
    }

    // The record an online sign-in of workplace 34 leaves behind.
    void remember_workplace() {
        load_tables({"t_workplace"});
        // A separate state holds workplace 34, so the test's own state keeps wpid 0 until
        // offline_auth sets it.
        app_state online = {};
        online.base_type = state.base_type;
        online.wpid = 34;
        offline_login record;
        record.login = "cafe1.demo";
        record.password = "pw-1";
        ASSERT_TRUE(save_offline_pass(db(), online, record));
        ASSERT_TRUE(write_setting("AP_NAME", "Кафе"));
        ASSERT_TRUE(write_setting("WP_NAME", "Касса 1"));
    }

    QString sign_in(const QString& login, const QString& password) {
        // Cleared on each call, so shown reflects only that call's callback.
        shown.clear();
        return offline_auth(
            db(), state, login, password,
            [this](const QString& outlet, const QString& workplace) { shown << outlet << workplace; });
    }

    QStringList shown;
};
BRISOLA_ON_ENGINES(OfflineAuthTest);

TEST_P(OfflineAuthTest, MatchingRecordSignsInAndShowsTheRememberedNames) {
    remember_workplace();
    EXPECT_EQ(sign_in("cafe1.demo", "pw-1"), "ok");
    EXPECT_EQ(state.wpid.load(), 34);
    EXPECT_EQ(shown, QStringList({"Кафе", "Касса 1"}));
    // Even a successful offline sign-in leaves the account-check failure line in the diagnostics.
    EXPECT_EQ(diag_texts(), QStringList({"Ошибка при проверке соединения с аккаунтом... "}));
}

TEST_P(OfflineAuthTest, RefusalsSayWhy) {
    remember_workplace();
    struct refusal {
        const char* login;
        const char* password;
        const char* answer;
    };
    // A wrong or empty password gives the wrong-credentials answer. A login that does not match
    // exactly (other case, other outlet, or one carrying a quoted SQL fragment) counts as no
    // record at all, which gives the first-run answer.
    const refusal cases[] = {
        {"cafe1.demo", "pw-2", "Неверный логин или пароль!"},
        {"cafe1.demo", "", "Неверный логин или пароль!"},
        {"CAFE1.demo", "pw-1", "Для первого запуска программы необходимо подключение к интернету!"},
        {"shop1.demo", "pw-1", "Для первого запуска программы необходимо подключение к интернету!"},
        {"cafe1.demo' OR '1'='1", "pw-1",
         "Для первого запуска программы необходимо подключение к интернету!"},
    };
    for (const refusal& c : cases) {
        EXPECT_EQ(sign_in(QString::fromUtf8(c.login), c.password), QString::fromUtf8(c.answer)) << c.login;
        EXPECT_TRUE(shown.isEmpty());
    }
    // None of the five refusals sets the workplace id.
    EXPECT_EQ(state.wpid.load(), 0);
}

TEST_P(OfflineAuthTest, MissingRecordTableIsAFirstRun) {
    EXPECT_EQ(sign_in("cafe1.demo", "pw-1"),
              "Для первого запуска программы необходимо подключение к интернету!");
    const QStringList lines = diag_texts();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Ошибка при выборе данных для локальной авторизации..."));
    // The line is longer than the fixed prefix because more text follows it.
    EXPECT_GT(lines[0].size(), QString("Ошибка при выборе данных для локальной авторизации...").size());
}
}  // namespace
