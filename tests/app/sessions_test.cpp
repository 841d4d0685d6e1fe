/*
 * Tests the online marks that sessions leave on t_workplace and s_employee rows, and the check for
 * whether an employee is already held elsewhere. Each SessionsTest case seeds workplaces 10 and 11
 * and employees 5 and 6 as offline, and makes workplace 10 and employee 5 current. It then reads
 * back isonline and lastaction through mark. On MariaDB the marks carry the server's time; on
 * SQLite the workplace mark uses the test's start time and employee marks stay untouched.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>

#include "app/sessions.h"
#include "support/db_fixture.h"

namespace {
class SessionsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"s_employee", "t_workplace"});
        state.wpid = 10;
        state.emp_id = 5;
        exec("INSERT INTO s_employee (id, name, isuser, isonline) VALUES (?, ?, 1, 0)", {5, "Иванов"});
        exec("INSERT INTO s_employee (id, name, isuser, isonline) VALUES (?, ?, 1, 0)", {6, "Петров"});
        exec("INSERT INTO t_workplace (workplaceid, login, isonline) VALUES (?, ?, 0)", {10, "cafe1"});
        exec("INSERT INTO t_workplace (workplaceid, login, isonline) VALUES (?, ?, 0)", {11, "cafe2"});
    }
    // isonline and lastaction of a row, as "isonline|lastaction".
    QString mark(const QString& table, const QString& key, int id) {
        // Returns "none" when no row matches. The table and key are spliced into the SQL, so only
        // fixed names are passed.
        QSqlQuery query =
            exec(QString("SELECT isonline, lastaction FROM %1 WHERE %2 = ?").arg(table, key), {id});
        if (!query.next()) {
            return "none";
        }
        return query.value(0).toString() + "|" +
               (query.value(1).isNull() ? "null" : query.value(1).toString());
    }
    // Server clock in epoch seconds, or 0 if the query yields no row; used to bound MariaDB
    // timestamps.
    qint64 server_now() {
        QSqlQuery query = exec("SELECT UNIX_TIMESTAMP(now())");
        return query.next() ? query.value(0).toLongLong() : 0;
    }
};
BRISOLA_ON_ENGINES(SessionsTest);

TEST_P(SessionsTest, WorkplaceMarkIsSetAndClearedOnItsOwnRow) {
    create_workplace_session(db(), state);
    const QString online = mark("t_workplace", "workplaceid", 10);
    // The server stamps its own time, so the mark is only required to be within 2 seconds of it;
    // SQLite must hold the test's start time exactly.
    if (on_mariadb()) {
        ASSERT_TRUE(online.startsWith("1|"));
        EXPECT_LE(std::abs(online.section('|', 1).toLongLong() - server_now()), 2);
    } else {
        EXPECT_EQ(online, QString("1|%1").arg(test_start_time().toSecsSinceEpoch()));
    }
    // Workplace 11 stays untouched, showing the update is keyed on state.wpid.
    EXPECT_EQ(mark("t_workplace", "workplaceid", 11), "0|null");
    kill_workplace_session(db(), state);
    // Only isonline has to drop back to 0; lastaction is not checked.
    EXPECT_TRUE(mark("t_workplace", "workplaceid", 10).startsWith("0|"));
}

TEST_P(SessionsTest, EmployeeMarksAreKeptOnTheSharedServerOnly) {
    create_employee_session(db(), state);
    const QString online = mark("s_employee", "id", 5);
    if (on_mariadb()) {
        ASSERT_TRUE(online.startsWith("1|"));
        EXPECT_LE(std::abs(online.section('|', 1).toLongLong() - server_now()), 2);
    } else {
        EXPECT_EQ(online, "0|null");
    }
    // Employee 6 keeps its offline mark, so only state.emp_id's row is written.
    EXPECT_EQ(mark("s_employee", "id", 6), "0|null");
    kill_employee_session(db(), state);
    EXPECT_TRUE(mark("s_employee", "id", 5).startsWith("0|"));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(SessionsTest, FailedEmployeeMarkIsShownOnTheSharedServer) {
    // Dropping the table makes the MariaDB update fail, so its error report can be observed.
    exec("DROP TABLE s_employee");
    create_employee_session(db(), state);
    if (!on_mariadb()) {
        // SQLite never touches the marks, so there is nothing to fail.
        EXPECT_TRUE(dialogs->shown().isEmpty());
        return;
    }
    ASSERT_EQ(dialogs->shown().size(), 1);
    // The single message ends with the operation's title and carries the database error, which
    // names the missing table.
    EXPECT_TRUE(dialogs->shown().front().endsWith(" Создание сессии пользователя"));
    EXPECT_TRUE(dialogs->shown().front().contains("s_employee")) << dialogs->shown().front().toStdString();
}

TEST_P(SessionsTest, BusyWhileRefreshedWithinTwoMinutesOnAnotherTerminal) {
    // The cases trace the busy rule. A mark refreshed 0 or 90 seconds ago, or never refreshed, is
    // busy; 125 seconds of silence or isonline 0 frees the employee. After an unclean previous
    // exit, a mark of 1 is ignored, but a mark of 2 still counts as busy.
    const struct {
        const char* name;
        int isonline;
        int seconds_ago;  // -1: never refreshed
        bool unclean_exit;
        bool busy;
    } cases[] = {
        {"refreshed 90 s ago", 1, 90, false, true},
        {"refreshed just now", 1, 0, false, true},
        {"never refreshed", 1, -1, false, true},
        {"silent for 2 minutes", 1, 125, false, false},
        {"offline", 0, 10, false, false},
        {"own mark left by a crash", 1, 10, true, false},
        {"mark of another kind survives a crash", 2, 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A negative age writes NULL, which is the never-refreshed case.
        if (c.seconds_ago < 0) {
            exec("UPDATE s_employee SET isonline = ?, lastaction = NULL WHERE id = 5", {c.isonline});
        } else if (on_mariadb()) {
            exec("UPDATE s_employee SET isonline = ?, lastaction = UNIX_TIMESTAMP(now()) - ? WHERE id = 5",
                 {c.isonline, c.seconds_ago});
        } else {
            exec("UPDATE s_employee SET isonline = ?, lastaction = strftime('%s', 'now') - ? WHERE id = 5",
                 {c.isonline, c.seconds_ago});
        }
        // Tells the check whether the previous run ended without clearing its marks.
        state.previous_run_unclean = c.unclean_exit;
        // A single terminal owns a SQLite file: nobody else can hold the employee.
        EXPECT_EQ(check_status_employee_session(db(), state), on_mariadb() && c.busy);
    }
}

TEST(EmployeeSessionDialect, UnknownDialectCountsAsBusy) {
    app_state state;
    state.base_type = "postgres";
    // An unrecognised base_type is answered as busy; the database here is a default, unopened
    // QSqlDatabase.
    EXPECT_TRUE(check_status_employee_session(QSqlDatabase(), state));
}
}  // namespace
