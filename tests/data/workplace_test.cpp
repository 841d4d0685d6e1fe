/*
 * Tests the workplace record in t_workplace and the ids kept in c_base and the settings store.
 * save_offline_pass inserts a row on the first login, updates it on later logins and creates the
 * table when it is missing. It stores the password as a salted pbkdf2-sha256 digest and any token
 * it writes encrypted, and records the workplace id in the settings. write_IDAP_WPID and
 * get_IDAP_WPID round-trip the outlet and workplace ids, and is_sync_owner gives the who_sync role
 * to the first workplace that asks. OfflineDigestTest checks which digest strings
 * verify_offline_pass accepts.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/c_base.h"
#include "data/deployment.h"
#include "data/schema_guard.h"
#include "data/settings_store.h"
#include "data/workplace.h"
#include "diag_lines.h"
#include "support/db_fixture.h"

namespace {
class WorkplaceTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        DiagList::instance().clear();
        state.base_type = on_mariadb() ? "mysql" : "sqlite";
        // Workplace 5 is the id every save writes under, whatever the settings held before.
        state.wpid = 5;
    }

    // Every number starts at -1, so a missing row can be told apart from stored zeros.
    struct stored_row {
        QString login;
        QString password;
        int cashid = -1;
        int bankid = -1;
        int typeinoutid = -1;
        int use_webkassa = -1;
        QVariant smartpay_token;
    };
    stored_row row_of(int wpid) {
        QSqlQuery query = exec(
            "SELECT login, password, cashid, bankid, typeinoutid, use_webkassa, smartpay_token FROM "
            "t_workplace "
            "WHERE workplaceid = ?",
            {wpid});
        stored_row row;
        if (query.next()) {
            row = {query.value(0).toString(),
                   query.value(1).toString(),
                   query.value(2).toInt(),
                   query.value(3).toInt(),
                   query.value(4).toInt(),
                   query.value(5).toInt(),
                   query.value(6)};
        }
        return row;
    }
    QString open_token(const QVariant& stored) {
        QString clear;
        QString error;
        // Tokens are stored encrypted by the settings store's protection. Opening one returns the
        // clear text, or fails the test with the error.
        EXPECT_TRUE(settings_store().protection().open(stored.toString(), &clear, &error))
            << error.toStdString();
        return clear;
    }

    // As the assertions below show, the three numbers land in typeinoutid, bankid and cashid, in
    // that order.
    const offline_login first{"kafe.demo", "spos-token-1", true, 3, 4, 7, "s3cret"};
    const offline_login second{"kafe.demo2", "spos-token-2", true, 13, 14, 17, "n3w"};
};
BRISOLA_ON_ENGINES(WorkplaceTest);

TEST_P(WorkplaceTest, FirstLoginInsertsAndLaterLoginsUpdateTheRecord) {
    load_tables({"t_workplace"});
    ASSERT_TRUE(save_offline_pass(db(), state, first));
    EXPECT_EQ(count_rows("t_workplace"), 1);
    stored_row row = row_of(5);
    EXPECT_EQ(row.login, "kafe.demo");
    EXPECT_EQ(row.cashid, 7);
    EXPECT_EQ(row.bankid, 4);
    EXPECT_EQ(row.typeinoutid, 3);
    EXPECT_EQ(row.use_webkassa, 0) << "the first insert leaves the switch to the next login";
    EXPECT_TRUE(row.smartpay_token.isNull());
    // The stored password is a digest that starts with its scheme name and never holds the clear
    // text. Verification is case-sensitive.
    EXPECT_TRUE(row.password.startsWith("pbkdf2-sha256$")) << row.password.toStdString();
    EXPECT_FALSE(row.password.contains("s3cret"));
    EXPECT_TRUE(verify_offline_pass(row.password, "s3cret"));
    EXPECT_FALSE(verify_offline_pass(row.password, "S3cret"));
    EXPECT_EQ(read_setting("workplace"), "5");

    ASSERT_TRUE(save_offline_pass(db(), state, second));
    EXPECT_EQ(count_rows("t_workplace"), 1);
    const stored_row updated = row_of(5);
    EXPECT_EQ(updated.login, "kafe.demo2");
    EXPECT_EQ(updated.cashid, 17);
    EXPECT_EQ(updated.bankid, 14);
    EXPECT_EQ(updated.typeinoutid, 13);
    EXPECT_EQ(updated.use_webkassa, 1);
    // On the update the token is written with an enc1: prefix and decrypts back to the clear
    // token.
    EXPECT_TRUE(updated.smartpay_token.toString().startsWith("enc1:"));
    EXPECT_EQ(open_token(updated.smartpay_token), "spos-token-2");
    EXPECT_TRUE(verify_offline_pass(updated.password, "n3w"));
    EXPECT_FALSE(verify_offline_pass(updated.password, "s3cret"));
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_P(WorkplaceTest, MissingTableIsCreatedWithTheFirstRecord) {
    // The setting starts at 1 to show that the save overwrites it with 5.
    write_setting("workplace", "1");
    ASSERT_TRUE(save_offline_pass(db(), state, first));
    // Nothing loaded t_workplace, so the save had to create it. Unlike an insert into an existing
    // table, this first record already holds the token.
    ASSERT_TRUE(table_exists(db(), state.base_type, "t_workplace"));
    EXPECT_TRUE(table_columns(db(), state.base_type, "t_workplace").contains("use_webkassa"));
    const stored_row row = row_of(5);
    EXPECT_EQ(row.login, "kafe.demo");
    EXPECT_EQ(row.cashid, 7);
    EXPECT_EQ(row.typeinoutid, 3);
    EXPECT_EQ(open_token(row.smartpay_token), "spos-token-1");
    EXPECT_TRUE(verify_offline_pass(row.password, "s3cret"));
    EXPECT_EQ(read_setting("workplace"), "5");

    // The table the terminal made serves the update of the next login.
    ASSERT_TRUE(save_offline_pass(db(), state, second));
    EXPECT_EQ(row_of(5).use_webkassa, 1);
    EXPECT_EQ(count_rows("t_workplace"), 1);
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_P(WorkplaceTest, OtherFailuresStoreNothing) {
    // A table with only two columns makes the write fail on the login column. Nothing is stored,
    // the setting keeps 1, and a single diagnostic line names the column.
    exec("CREATE TABLE t_workplace (id integer, workplaceid integer)");
    write_setting("workplace", "1");
    EXPECT_FALSE(save_offline_pass(db(), state, first));
    EXPECT_EQ(count_rows("t_workplace"), 0);
    EXPECT_EQ(read_setting("workplace"), "1");
    ASSERT_EQ(diag_texts().size(), 1);
    EXPECT_TRUE(diag_texts().front().contains("login")) << diag_texts().front().toStdString();
}

TEST_P(WorkplaceTest, OutletAndWorkplaceIdsRoundTrip) {
    checkConfigTable(db(), state.base_type);
    load_tables({"t_workplace"});
    ASSERT_TRUE(save_offline_pass(db(), state, first));
    // A stale base name, so the test can show that write_IDAP_WPID replaces it with the stored
    // login of workplace 5.
    write_setting("sqlite_base_name", "old.login");

    // The outlet id goes to c_base as option idap and the workplace id to the settings.
    // sqlite_base_name becomes that workplace's login.
    write_IDAP_WPID(db(), 7, 5);
    EXPECT_EQ(get_option("idap", "none", db()), "7");
    EXPECT_EQ(read_setting("workplace"), "5");
    EXPECT_EQ(read_setting("sqlite_base_name"), "kafe.demo");

    app_state fresh;
    get_IDAP_WPID(db(), fresh);
    EXPECT_EQ(fresh.idap.load(), 7);
    EXPECT_EQ(fresh.wpid.load(), 5);

    write_IDAP_WPID(db(), 8, 6);  // a workplace without a stored record keeps the old file name
    EXPECT_EQ(read_setting("sqlite_base_name"), "kafe.demo");
    EXPECT_TRUE(dialogs->shown().isEmpty());

    set_option("idap", "x", db());
    write_setting("workplace", "");
    get_IDAP_WPID(db(), fresh);
    EXPECT_EQ(fresh.idap.load(), 7) << "unreadable values leave the ids as they are";
    EXPECT_EQ(fresh.wpid.load(), 5);
}

TEST_P(WorkplaceTest, LoginLookupFailureIsShown) {
    checkConfigTable(db(), state.base_type);
    // No t_workplace table exists, so the login lookup fails. Both ids are still written, and the
    // failure shows as one dialog naming the table.
    write_IDAP_WPID(db(), 7, 5);
    EXPECT_EQ(get_option("idap", "none", db()), "7");
    EXPECT_EQ(read_setting("workplace"), "5");
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().front().contains("t_workplace")) << dialogs->shown().front().toStdString();
}

TEST_P(WorkplaceTest, FirstWorkplaceToAskSynchronises) {
    EXPECT_FALSE(is_sync_owner(db(), state)) << "without c_base nobody claims the role";
    checkConfigTable(db(), state.base_type);
    // The first caller finds who_sync unset and claims it with its wpid 5. A caller with another
    // id is refused and the stored value stays.
    EXPECT_TRUE(is_sync_owner(db(), state));
    EXPECT_EQ(get_option("who_sync", "none", db()), "5");

    app_state other;
    other.wpid = 6;
    EXPECT_FALSE(is_sync_owner(db(), other));
    EXPECT_EQ(get_option("who_sync", "none", db()), "5");

    // set_sync_owner hands the role over directly, whoever held it before.
    set_sync_owner(db(), 6);
    EXPECT_TRUE(is_sync_owner(db(), other));
    EXPECT_FALSE(is_sync_owner(db(), state));

    set_option("who_sync", "abc", db());  // unreadable: counts as workplace 0
    EXPECT_FALSE(is_sync_owner(db(), other));
}

class OfflineDigestTest : public ProgramTest {};

TEST_F(OfflineDigestTest, OnlyAWellFormedMatchingDigestVerifies) {
    const QString stored = offline_pass_digest("пароль 1");
    ASSERT_TRUE(verify_offline_pass(stored, "пароль 1"));
    EXPECT_NE(offline_pass_digest("пароль 1"), stored) << "every digest has its own salt";
    // A digest has four $-separated parts: scheme, iteration count, salt and hash.
    const QStringList parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4);
    const QString salt = parts[2];
    const QString hash = parts[3];
    QString other_hash = hash;
    // Changing the 64th character of the hash gives a digest that is well formed but wrong.
    other_hash[63] = hash[63] == '0' ? '1' : '0';
    // The rejected strings are an empty string, clear text, another scheme, iteration counts of 0
    // and 2000000000, a shortened salt, a wrong hash, a salt with extra characters and a trailing
    // empty part.
    const QString rejected[] = {
        "",
        "пароль 1",
        "md5$" + parts[1] + "$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$2000000000$" + salt + "$" + hash,
        "pbkdf2-sha256$" + parts[1] + "$" + salt.left(30) + "$" + hash,
        "pbkdf2-sha256$" + parts[1] + "$" + salt + "$" + other_hash,
        "pbkdf2-sha256$" + parts[1] + "$" + salt + "zz$" + hash,
        stored + "$",
    };
    for (const QString& text : rejected) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(verify_offline_pass(text, "пароль 1"));
    }
}

TEST_F(OfflineDigestTest, DigestDependsOnTheDeploymentSalt) {
    const QString stored = offline_pass_digest("secret");
    const QString other_ini = dir.path() + "/other.ini";
    QFile file(other_ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[security]\ndigest_salt=another-salt\n");
    file.close();
    // The deployment is swapped for one whose ini sets another digest_salt. The digest stops
    // verifying and verifies again once the original deployment is restored, so it depends on that
    // deployment-wide salt as well as its own.
    const Deployment demo = deployment();
    set_deployment(Deployment(other_ini));
    EXPECT_FALSE(verify_offline_pass(stored, "secret"));
    set_deployment(demo);
    EXPECT_TRUE(verify_offline_pass(stored, "secret"));
}
}  // namespace
