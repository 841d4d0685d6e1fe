/*
 * Tests the c_base option table on each engine. This covers checkConfigTable creating or finding
 * the table, get_option and set_option reading and writing keys through it, failures reported to
 * the diagnostic list, and credential keys kept sealed in the settings store instead of the table.
 * The diagnostic list is emptied before each test. Options can only be written once
 * checkConfigTable has created the table; before that, set_option fails and logs a line.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>

#include "data/c_base.h"
#include "data/schema_guard.h"
#include "data/settings_store.h"
#include "diag_lines.h"
#include "support/db_fixture.h"

namespace {
class ConfigStoreTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        DiagList::instance().clear();
    }
    // This string picks the SQL dialect that checkConfigTable and table_exists use.
    QString base_type() const { return on_mariadb() ? "mysql" : "sqlite"; }
    // Counts the c_base rows for one key, to tell an insert from an update.
    int rows_of(const QString& key) { return count_rows("c_base", "key_name = '" + key + "'"); }
};
BRISOLA_ON_ENGINES(ConfigStoreTest);

TEST_P(ConfigStoreTest, OptionIsInsertedOnceThenUpdated) {
    ASSERT_EQ(checkConfigTable(db(), base_type()), config_table_state::created);
    EXPECT_EQ(get_option("s_items", "none", db()), "none");
    EXPECT_EQ(rows_of("s_items"), 0) << "reading never creates a row";

    ASSERT_TRUE(set_option("s_items", "2024-03-05 09:07:02", db()));
    EXPECT_EQ(rows_of("s_items"), 1);
    EXPECT_EQ(get_option("s_items", "none", db()), "2024-03-05 09:07:02");

    ASSERT_TRUE(set_option("s_items", "2024-03-06 10:00:00", db()));
    // Writing the value that is already stored must still report success.
    ASSERT_TRUE(set_option("s_items", "2024-03-06 10:00:00", db())) << "an unchanged value is no failure";
    EXPECT_EQ(rows_of("s_items"), 1);
    EXPECT_EQ(get_option("s_items", "none", db()), "2024-03-06 10:00:00");

    // An empty stamp forces a full reload: it must read back empty, not as the default.
    for (const QString& empty : {QString(), QString("")}) {
        ASSERT_TRUE(set_option("s_items", empty, db()));
        EXPECT_EQ(get_option("s_items", "none", db()), "");
        EXPECT_EQ(rows_of("s_items"), 1);
    }
    ASSERT_TRUE(set_option("temp_remains_dt", "", db())) << "an empty first value is inserted too";
    EXPECT_EQ(get_option("temp_remains_dt", "none", db()), "");
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_P(ConfigStoreTest, NewTableForcesAFullStructureUpdate) {
    ASSERT_EQ(checkConfigTable(db(), base_type()), config_table_state::created);
    EXPECT_TRUE(table_exists(db(), base_type(), "c_base"));
    // A freshly created table is seeded with base_version -1.
    EXPECT_EQ(get_option("base_version", "none", db()), "-1");

    ASSERT_TRUE(set_option("base_version", "12", db()));
    EXPECT_EQ(checkConfigTable(db(), base_type()), config_table_state::existing);
    EXPECT_EQ(get_option("base_version", "none", db()), "12") << "an existing version is kept";

    exec("DELETE FROM c_base WHERE key_name = 'base_version'");
    EXPECT_EQ(checkConfigTable(db(), base_type()), config_table_state::existing);
    // Only the SQLite form of the check adds a missing version to an existing table.
    EXPECT_EQ(get_option("base_version", "none", db()), on_mariadb() ? "none" : "-1");
    EXPECT_EQ(count_rows("c_base"), on_mariadb() ? 0 : 1);
    EXPECT_TRUE(diag_texts().isEmpty());
}

TEST_P(ConfigStoreTest, FailuresAreWrittenToTheDiagnosticList) {
    // checkConfigTable has not run in this test, so there is no table. The failure produces
    // exactly one diagnostic line naming c_base.
    EXPECT_FALSE(set_option("idap", "7", db())) << "no c_base table yet";
    ASSERT_EQ(diag_texts().size(), 1);
    EXPECT_TRUE(diag_texts().front().contains("c_base")) << diag_texts().front().toStdString();

    QString error;
    // On failure, get_option returns the default and fills the optional error argument.
    EXPECT_EQ(get_option("idap", "0", db(), &error), "0");
    EXPECT_TRUE(error.contains("c_base")) << error.toStdString();

    DiagList::instance().clear();
    const QString prefix = "Ошибка выполнения запроса на создание таблицы конфига базы! ";
    if (on_mariadb()) {
        // Creation is made to fail per engine: a closed connection on MariaDB, and on SQLite an
        // index that already holds the name c_base.
        db().close();
    } else {
        // The name is taken by something that is not a table.
        exec("CREATE TABLE other (x integer)");
        exec("CREATE INDEX c_base ON other (x)");
    }
    EXPECT_EQ(checkConfigTable(db(), base_type()), config_table_state::failed);
    ASSERT_EQ(diag_texts().size(), 1);
    if (on_mariadb()) {
        EXPECT_TRUE(diag_texts().front().startsWith(prefix)) << diag_texts().front().toStdString();
    } else {
        // On SQLite, the database's own message follows the fixed prefix exactly.
        EXPECT_EQ(diag_texts().front(), prefix + "there is already an index named c_base");
    }
}

TEST_P(ConfigStoreTest, CredentialKeysStaySealedOutsideTheTable) {
    ASSERT_EQ(checkConfigTable(db(), base_type()), config_table_state::created);
    const QString token(120, QChar('t'));  // longer than key_value holds once sealed
    const QString cases[][2] = {
        {"web_kassa_password", "Пароль-1"}, {"web_kassa_token", token}, {"iKKMapiKey", "k-9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].toStdString());
        EXPECT_EQ(get_option(c[0], "none", db()), "none");
        ASSERT_TRUE(set_option(c[0], c[1], db()));
        EXPECT_EQ(get_option(c[0], "none", db()), c[1]);
        EXPECT_EQ(rows_of(c[0]), 0) << "c_base holds no copy";
        // The value is kept in the settings store under "cbase_" plus the key, in a form starting
        // with "enc1:", never as plain text.
        EXPECT_TRUE(settings_store().stored_form("cbase_" + c[0]).startsWith("enc1:"));
    }
    ASSERT_TRUE(set_option("web_kassa_login", "cashier", db()));
    EXPECT_EQ(rows_of("web_kassa_login"), 1) << "other service keys stay in the table";
    // Only two rows exist: base_version from creation and web_kassa_login. The sealed keys added
    // none.
    EXPECT_EQ(count_rows("c_base"), 2);  // base_version and web_kassa_login
}
}  // namespace
