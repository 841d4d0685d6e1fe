/*
 * Tests open_change and close_change against a real database on each engine the fixture provides.
 * Each test checks the shift rows, the dialogs shown, the action log and the manager messages.
 * ShiftTest::set_shift rebuilds a case before each pass. ShiftTest::close wraps close_change with
 * a registrar hook that records which report was asked for and returns a canned answer. Tests
 * queue dialog answers before calling the routine under test. Most tests walk a table of cases,
 * resetting with set_shift and dialogs->forget on every pass so nothing carries over.
 */
#include <gtest/gtest.h>

#include "cash/shift.h"
#include "data/formats.h"
#include "sales/order_db_fixture.h"

namespace {
// Expected verbatim as the dialog mode when paid orders lack an employee, so any change to this
// text in the closing code must be copied here.
const char* const kWithoutEmployeeHelp =
    "HELP: Для того, чтобы установить сотрудников к счетам:\r\n1) Зайти в интерфейс кассира;\r\n2) Нажать на "
    "кнопку \"Все\";\r\n3) Выбрать счет, у которого нет сотрудника (счета фиолетового цвета);\r\n4) Нажать "
    "на "
    "кнопку \"Опции\" и выбрать функцию сменить сотрудника.";

// The outlet's shift rows as a test sets them: -2 leaves the outlet without a shift, any other value is
// the `closed` of its only shift 10 (cloud id 77). Every case also has a newer, open shift of outlet 9 and
// two tables linked to orders.
class ShiftTest : public OrderDbTest {
protected:
    // The extra tables are loaded only once the base fixture is ready; a skipped engine or a fatal
    // failure returns early, so nothing touches a half-built database.
    void SetUp() override {
        OrderDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_object_design_link", "z_manage_msg"});
    }
    // Also starts the case afresh: two linked tables, empty action log and manager messages.
    void set_shift(int closed) {
        // Deleting before inserting keeps repeated calls within one test from piling up link rows;
        // the two links are what a successful close is expected to remove.
        exec("DELETE FROM t_object_design_link");
        exec("INSERT INTO t_object_design_link (orderid, objectid) VALUES (1, 4), (2, 6)");
        exec("DELETE FROM z_manage_msg");
        // The action log lives in the separate logs database, so it is cleared through
        // base->dbLogs() rather than exec.
        QSqlQuery(base->dbLogs()).exec("DELETE FROM z_logs");
        exec("DELETE FROM d_changes");
        // Only -2 skips the row. Both -1 and 0/1 are stored as given, so the "unknown state" cases
        // depend on the routines reading closed = -1 as an unreadable state.
        if (closed != -2) {
            exec("INSERT INTO d_changes (id, idautomated_point, closed, idlink) VALUES (10, 1, ?, '77')",
                 {closed});
        }
        // Shift 20 belongs to outlet 9, has the higher id and is open. The tests check it is never
        // taken for outlet 1's shift and never closed.
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (20, 9, 0)");
    }
    // employee is a QVariant so a case can store NULL as well as 0.
    void add_order(const QString& idout, int change_id, int closed, const QVariant& employee) {
        exec("INSERT INTO d_order (idout, changeid, closed, employeeid) VALUES (?, ?, ?, ?)",
             {idout, change_id, closed, employee});
    }
    QStringList manager_messages() {
        QStringList messages;
        // Ordering by id keeps the messages in insertion order for exact list comparison.
        QSqlQuery query = exec("SELECT msg FROM z_manage_msg ORDER BY id");
        while (query.next()) {
            messages.append(query.value(0).toString());
        }
        return messages;
    }
    // Formats the fixture's fake clock, the time the manager messages are expected to carry.
    QString now_text() const { return format_date_time(clock->now()); }
    // Closing with the registrar's answers recorded.
    bool close(const QString& z_result = "ok") {
        close_change_hooks hooks;
        // z_result is captured by value, so the hook keeps its answer after close() returns. A Z
        // report is recorded as "Z", anything else as "X".
        hooks.registrar_report = [this, z_result](bool z) {
            registrar_calls.append(z ? "Z" : "X");
            return z_result;
        };
        return close_change(*work, hooks);
    }

    // Accumulates across close() calls; tests that compare it clear it first.
    QStringList registrar_calls;
};
// Instantiates every TEST_P below once per database engine.
BRISOLA_ON_ENGINES(ShiftTest);

TEST_P(ShiftTest, OpeningAgainstEachShiftState) {
    struct Case {
        const char* name;
        int closed;
        int answer;  // -1: no question expected
        bool opened;
        QStringList shown;
    };
    const Case cases[] = {
        {"no shift, yes", -2, 1, true, {"Хотите открыть смену?"}},
        {"closed shift, yes", 1, 1, true, {"Хотите открыть смену?"}},
        {"closed shift, no", 1, 0, false, {"Хотите открыть смену?"}},
        {"open shift", 0, -1, false, {"Смена уже открыта!"}},
        {"unknown state", -1, -1, false, {"Повторите попытку открытия смены!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_shift(c.closed);
        // Forgetting first leaves only this case's messages in shown(). With answer -1 nothing is
        // queued, because no question is expected.
        dialogs->forget();
        if (c.answer >= 0) {
            dialogs->answer(c.answer == 1);
        }
        EXPECT_EQ(open_change(*work), c.opened);
        EXPECT_EQ(dialogs->shown(), c.shown);
        // set_shift leaves only shift 20 for "no shift" and two rows otherwise. For example,
        // "closed shift, yes" expects 2 + 1 = 3 rows after opening.
        const int rows = c.closed == -2 ? 1 : 2;
        if (!c.opened) {
            EXPECT_EQ(count_rows("d_changes"), rows);
            EXPECT_TRUE(action_log().isEmpty());
            EXPECT_TRUE(manager_messages().isEmpty());
            continue;
        }
        EXPECT_EQ(count_rows("d_changes"), rows + 1);
        // The new row is the outlet's current shift, open, with the operator and workplace.
        const int id = base->get_change_id();
        // The new shift is newer than both fixture rows, so its id must exceed 20.
        EXPECT_GT(id, 20);
        EXPECT_EQ(base->get_change_status(), 0);
        QSqlQuery row = exec(
            "SELECT employeeid, idworkplace, closed, dtopen, dtclosed, idlink FROM d_changes WHERE id = ?",
            {id});
        ASSERT_TRUE(row.next());
        // Employee 5 and workplace 2 are the fixture's logged-in operator and workplace.
        EXPECT_EQ(row.value(0).toInt(), 5);
        EXPECT_EQ(row.value(1).toInt(), 2);
        EXPECT_EQ(row.value(2).toInt(), 0);
        EXPECT_FALSE(row.value(3).isNull());
        // On other engines the stamp must equal the fake clock exactly.
        if (!on_mariadb()) {  // MariaDB's NOW() is the server's time
            EXPECT_EQ(row.value(3).toDateTime(), clock->now());
        }
        EXPECT_TRUE(row.value(4).isNull());
        // A freshly opened shift has no cloud id yet.
        EXPECT_TRUE(row.value(5).isNull());
        EXPECT_EQ(action_log(), QStringList{"13:Открытие смены - Анна"});
        EXPECT_EQ(manager_messages(), QStringList{"Открытие смены - Анна - " + now_text()});
    }
}

// A shift that cannot be read is neither open nor closed: no second shift is opened on a failed read.
TEST_P(ShiftTest, AShiftThatCannotBeReadAsksToTryAgain) {
    set_shift(0);
    // With the table renamed, every read of d_changes fails, so the status is -1. It is renamed
    // back before counting, so the later checks and teardown see the table.
    exec("ALTER TABLE d_changes RENAME TO d_changes_gone");
    dialogs->forget();
    EXPECT_EQ(base->get_change_status(), -1);
    EXPECT_FALSE(open_change(*work));
    EXPECT_FALSE(close());
    exec("ALTER TABLE d_changes_gone RENAME TO d_changes");
    EXPECT_EQ(dialogs->shown(),
              (QStringList{"Повторите попытку открытия смены!", "Повторите попытку закрытия смены!"}));
    // Still the two rows set_shift made: the failed read led to no insert.
    EXPECT_EQ(count_rows("d_changes"), 2);
    EXPECT_EQ(base->get_change_status(), 0);
}

TEST_P(ShiftTest, ClosingAgainstEachShiftState) {
    struct Case {
        const char* name;
        int closed;
        int answer;  // -1: no question expected
        bool closes;
        QStringList shown;
    };
    const Case cases[] = {
        {"open shift, yes", 0, 1, true, {"Хотите закрыть смену?"}},
        {"open shift, no", 0, 0, false, {"Хотите закрыть смену?"}},
        {"closed shift", 1, -1, false, {"Смена уже закрыта!"}},
        {"no shift", -2, -1, false, {"Смена уже закрыта!"}},
        {"unknown state", -1, -1, false, {"Повторите попытку закрытия смены!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_shift(c.closed);
        dialogs->forget();
        if (c.answer >= 0) {
            dialogs->answer(c.answer == 1);
        }
        EXPECT_EQ(close(), c.closes);
        EXPECT_EQ(dialogs->shown(), c.shown);
        // Checked on every pass, whether or not the close went through.
        EXPECT_EQ(count_rows("d_changes", "id = 20 AND closed = 0"), 1) << "another outlet's shift is left";
        if (!c.closes) {
            EXPECT_EQ(count_rows("d_changes", "id = 10 AND idlink = '77' AND dtclosed IS NULL"),
                      c.closed == -2 ? 0 : 1);
            EXPECT_EQ(count_rows("t_object_design_link"), 2);
            EXPECT_TRUE(action_log().isEmpty());
            continue;
        }
        QSqlQuery row = exec("SELECT closed, dtclosed, idlink FROM d_changes WHERE id = 10");
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toInt(), 1);
        EXPECT_FALSE(row.value(1).isNull());
        if (!on_mariadb()) {  // MariaDB's NOW() is the server's time
            EXPECT_EQ(row.value(1).toDateTime(), clock->now());
        }
        // A NULL idlink marks the row as not yet synced.
        EXPECT_TRUE(row.value(2).isNull()) << "the closed shift is sent to the cloud again";
        EXPECT_EQ(count_rows("t_object_design_link"), 0);
        EXPECT_EQ(action_log(), QStringList{"14:Закрытие смены - Анна"});
        EXPECT_EQ(manager_messages(), QStringList{"Закрытие смены - Анна - " + now_text()});
    }
}

TEST_P(ShiftTest, UnpaidOrdersAndOrdersWithoutEmployeeBlockTheClose) {
    struct Case {
        const char* name;
        std::function<void()> orders;
        QString shown;
        QString mode;
    };
    const QString without = "В смене есть счета без сотрудников!\r\nНомера счетов № ";
    const Case cases[] = {
        {"an unpaid order", [&] { add_order("1", 10, 0, 5); },
         "Нельзя закрыть смену, если есть неоплаченные счета! ", ""},
        {"paid orders without employee, 0 or missing",
         [&] {
             // Orders 3 and 5 have employee 0 and NULL, and both count as without an employee.
             // Order 4 has employee 5 and is left out of the list, giving "3, 5".
             add_order("3", 10, 1, 0);
             add_order("4", 10, 1, 5);
             add_order("5", 10, 1, QVariant());
         },
         without + "3, 5", kWithoutEmployeeHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_shift(0);
        exec("DELETE FROM d_order");
        // Orders of an older shift never block.
        add_order("9", 3, 0, 0);
        c.orders();
        dialogs->forget();
        EXPECT_FALSE(close());
        // Exactly one request means the close stopped at the first refusal, before the
        // confirmation question.
        ASSERT_EQ(dialogs->requests().size(), 1u);
        EXPECT_EQ(dialogs->requests()[0].text, c.shown);
        EXPECT_EQ(dialogs->requests()[0].mode, c.mode);
        // The refusals come before any registrar report.
        EXPECT_TRUE(registrar_calls.isEmpty());
        EXPECT_EQ(base->get_change_status(), 0);
    }
    // Once every order is paid and has an employee the shift closes.
    exec("UPDATE d_order SET employeeid = 5");
    // The answer is tied to this question's text.
    dialogs->answer(true, "Хотите закрыть смену?");
    EXPECT_TRUE(close());
    EXPECT_EQ(base->get_change_status(), 1);
}

TEST_P(ShiftTest, ZReportBeforeClosingWhenTheOutletSaysSo) {
    struct Case {
        const char* name;
        int use_fr;
        int z_on_close;
        QString result;
        QStringList calls;
        bool closes;
        QStringList shown;
    };
    const QStringList ask = {"Хотите закрыть смену?"};
    const Case cases[] = {
        {"registrar succeeds", 1, 1, "ok", {"Z"}, true, ask},
        {"registrar fails",
         1,
         1,
         "Нет бумаги",
         {"Z"},
         false,
         ask + QStringList{"Ошибка печати Z-Отчета! Нет бумаги"}},
        {"no Z on close", 1, 0, "fail", {}, true, ask},
        {"no registrar", 0, 1, "fail", {}, true, ask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_shift(0);
        // In these cases the registrar is called only when both settings are 1.
        config.use_FR = c.use_fr;
        config.zreportonclose = c.z_on_close;
        registrar_calls.clear();
        dialogs->forget();
        dialogs->answer(true);
        // c.result becomes the registrar's answer. Anything but "ok" is expected to stop the close
        // and be shown after "Ошибка печати Z-Отчета! ".
        EXPECT_EQ(close(c.result), c.closes);
        EXPECT_EQ(registrar_calls, c.calls);
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(base->get_change_status(), c.closes ? 1 : 0);
        // The table links are removed only by a close that succeeds.
        EXPECT_EQ(count_rows("t_object_design_link"), c.closes ? 0 : 2);
    }
}

TEST_P(ShiftTest, DatabaseErrorWhileClosingLeavesTheShiftAsItWas) {
    set_shift(0);
    // The trigger syntax differs per engine. Either way, every delete from t_object_design_link
    // raises 'refused unlink', after the confirmation has been answered.
    if (on_mariadb()) {
        exec(
            "CREATE TRIGGER refuse_unlink BEFORE DELETE ON t_object_design_link FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused unlink'");
    } else {
        exec(
            "CREATE TRIGGER refuse_unlink BEFORE DELETE ON t_object_design_link "
            "BEGIN SELECT RAISE(ABORT, 'refused unlink'); END");
    }
    dialogs->answer(true, "Хотите закрыть смену?");
    EXPECT_FALSE(close());
    // The second dialog is the error, carrying the database's own message.
    ASSERT_EQ(dialogs->shown().size(), 2);
    EXPECT_TRUE(dialogs->shown()[1].startsWith("Ошибка при закрытии смены! "))
        << dialogs->shown()[1].toStdString();
    EXPECT_TRUE(dialogs->shown()[1].contains("refused unlink"));
    // Every column of shift 10 is as set_shift left it, so the failed unlink leaves no half-closed
    // shift.
    EXPECT_EQ(count_rows("d_changes", "id = 10 AND closed = 0 AND idlink = '77' AND dtclosed IS NULL"), 1);
    EXPECT_EQ(count_rows("t_object_design_link"), 2);
    EXPECT_TRUE(action_log().isEmpty());
}

TEST_P(ShiftTest, FailedTotalReportIsToldAfterTheShiftIsClosed) {
    set_shift(0);
    close_change_hooks hooks;
    // The total report hook returns a failure text. The shift still closes, and the text is shown
    // after the confirmation.
    hooks.total_report = [] { return QString("нет принтера"); };
    dialogs->answer(true, "Хотите закрыть смену?");
    EXPECT_TRUE(close_change(*work, hooks));
    EXPECT_EQ(dialogs->shown(),
              (QStringList{"Хотите закрыть смену?", "Не удалось распечатать \"Итоговый отчет\"!\r\nнет принтера"}));
    EXPECT_EQ(base->get_change_status(), 1);
}
}  // namespace
