/*
 * Checks how strange actions and manager messages are logged into the main database. The fixture
 * loads the log tables and opens shift 31 of outlet 7. add_strange_action writes rows only for
 * orders that were unlocked earlier, except for a database change, and reports its failures as
 * dialogs. TDM_WORK_BASE::addNewManageMsg records into z_manage_msg and reports its failures only
 * on the diagnostic list. Each stored record is compared as one pipe-joined string.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSqlRecord>

#include "data/diag_log.h"
#include "data/strange_actions.h"
#include "sales/tdm_work_base.h"
#include "support/db_fixture.h"

namespace {
// The main database's log tables with an open shift 31 of outlet 7 and employee 42 at work. NOW() on
// MariaDB is the server's: the session's time is pinned to the test clock.
class MainDbLogsTest : public DbTest {
  protected:
    void SetUp() override {
        DbTest::SetUp();
        QCoreApplication::processEvents();
        DiagList::instance().clear();
        if (on_mariadb()) {
            exec("SET timestamp = UNIX_TIMESTAMP(?)", {"2024-03-05 09:07:02"});
        }
        // Outlet 7 matches the shift row inserted by load_log_tables, which is how logged rows get
        // change_id 31. Workplace 12 and employee 42 reappear in the workplace_id and empid
        // columns.
        state.idap = 7;
        state.wpid = 12;
        state.emp_id = 42;
    }

    void load_log_tables() {
        load_tables({"z_strange_actions", "z_manage_msg", "s_automated_point", "d_changes"});
        // closed = 0 makes shift 31 the open shift of outlet 7.
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (?, ?, ?)", {31, 7, 0});
    }

    QStringList rows(const QString& sql) {
        QStringList result;
        QSqlQuery query = exec(sql);
        while (query.next()) {
            QStringList values;
            // Every column is turned into text with toString. The CASTs in the queries give dates
            // and decimals one text form on both engines, so the expected strings match either
            // way.
            for (int i = 0; i < query.record().count(); ++i) {
                values << query.value(i).toString();
            }
            result << values.join('|');
        }
        return result;
    }

    QStringList strange_rows() {
        return rows(
            "SELECT descr, orderid, itemid, CAST(dt AS CHAR), CAST(order_value AS CHAR), action, change_id, "
            "empid "
            "FROM z_strange_actions ORDER BY id");
    }
};
BRISOLA_ON_ENGINES(MainDbLogsTest);

TEST_P(MainDbLogsTest, OnlyUnlockedOrdersAreWatchedExceptForADatabaseChange) {
    load_log_tables();
    // Order 5 has no unlock row yet, so this discount is dropped without a row or a dialog.
    add_strange_action(strange_discount, 5, 0, 10);
    EXPECT_EQ(count_rows("z_strange_actions"), 0) << "order 5 was never unlocked";

    add_strange_action(strange_unlock, 5, 0, 1234.56);
    add_strange_action(strange_discount, 5, 0, 99.5);
    // Order 6 was never unlocked, so this row is absent from the expected list. The database
    // change, with order 0, is written anyway.
    add_strange_action(strange_item_added, 6, 17, 3);
    add_strange_action(strange_item_removed, 5, 17, 250.75);
    add_strange_action(strange_database_change, 0, 0, 15.25);

    EXPECT_EQ(strange_rows().join('\n').toStdString(),
              QStringList({
                              "Разблокировка|5|0|2024-03-05 09:07:02|1234.56|1|31|42",
                              "Скидка|5|0|2024-03-05 09:07:02|99.5|3|31|42",
                              "Удалена позиция|5|17|2024-03-05 09:07:02|250.75|7|31|42",
                              "Смена БД|0|0|2024-03-05 09:07:02|15.25|11|31|42",
                          })
                  .join('\n')
                  .toStdString());
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join(" | ").toStdString();
}

TEST_P(MainDbLogsTest, StrangeActionFailureShowsTheErrorAndReturns) {
    // Without the table both the look-up (kind 3) and the insert (kind 1) fail.
    for (int kind : {strange_discount, strange_unlock}) {
        dialogs->forget();
        add_strange_action(kind, 5, 0, 10);
        ASSERT_EQ(dialogs->shown().size(), 1) << kind;
        EXPECT_TRUE(dialogs->shown().front().contains("z_strange_actions"))
            << dialogs->shown().front().toStdString();
        EXPECT_FALSE(dialogs->shown().front().contains("INSERT")) << "error text only";
    }
}

TEST_P(MainDbLogsTest, ManagerMessageTitleIsTheOutletNameOrLost) {
    load_log_tables();
    exec("INSERT INTO s_automated_point (id, name) VALUES (?, ?)", {7, "Кафе на углу"});
    TDM_WORK_BASE work(*base, state);
    // Outlet 8 has neither an s_automated_point row nor an open shift, so the title falls back to
    // <LOST> and change_id to 0.
    const struct {
        int idap;
        const char* expected;
    } cases[] = {
        {7, "12|31|Кафе на углу|Продажа со скидкой 15%|2024-03-05 09:07:02"},
        {8, "12|0|<LOST>|Продажа со скидкой 15%|2024-03-05 09:07:02"},
    };
    for (const auto& c : cases) {
        // Emptied on each round so the query returns only the current case's row.
        exec("DELETE FROM z_manage_msg");
        state.idap = c.idap;
        work.addNewManageMsg("Продажа со скидкой 15%");
        EXPECT_EQ(rows("SELECT workplace_id, change_id, title_msg, msg, CAST(dt AS CHAR) FROM z_manage_msg"),
                  QStringList{c.expected});
    }
    EXPECT_TRUE(DiagList::instance().lines().isEmpty())
        << DiagList::instance().lines().join("\n").toStdString();
}

TEST_P(MainDbLogsTest, ManagerMessageFailureGoesToTheDiagnosticList) {
    // No tables are loaded here, so the insert into z_manage_msg fails.
    TDM_WORK_BASE work(*base, state);
    work.addNewManageMsg("Возврат");
    const QStringList lines = DiagList::instance().lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.back().contains(") Ошибка при создании для управляющего "))
        << lines.back().toStdString();
    EXPECT_TRUE(lines.back().contains("z_manage_msg")) << lines.back().toStdString();
    EXPECT_TRUE(dialogs->shown().isEmpty());
}
}  // namespace
