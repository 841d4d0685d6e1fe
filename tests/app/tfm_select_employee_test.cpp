/*
 * Tests the employee picker against every database engine. It checks which employees are listed
 * for the current workplace under a role filter, what choosing and cancelling return, the list
 * that remains when the query fails, and what the key bindings do. The fixture seeds roles whose
 * row ids differ from their codes and six employees covering each exclusion. Every test constructs
 * a picker and calls `load()` before reading `rows()` or acting on it.
 */
#include <gtest/gtest.h>

#include "app/key_bindings.h"
#include "app/tfm_select_employee.h"
#include "support/db_fixture.h"

namespace {
class SelectEmployeeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Stops before seeding when the base fixture skipped this engine or failed to set it up.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"s_employee", "t_employee_workplace", "t_employee_interface", "s_interfaces", "c_key_bindings"});
        // Roles are rows of s_interfaces whose ids are not their codes, as the back office sends them.
        for (const int code : {2, 6, 7, 8, 9}) {
            // Role code 6, for example, is stored as row id 206 with value 6; employees link to
            // the row id, not the code.
            exec("INSERT INTO s_interfaces (id, value, name) VALUES (?, ?, ?)", {200 + code, code, "роль"});
        }
        // Workplace 10 is the one the picker lists employees for.
        state.wpid = 10;
        const struct {
            int id;
            const char* name;
            int isuser;
            int deleted;
            QList<int> workplaces;
            QList<int> roles;
        } employees[] = {
            {1, "Анна", 1, 0, {10, 10}, {6}},  // two rows for this workplace: listed once
            {2, "Борис", 1, 0, {10}, {8}},       {3, "Вера", 0, 0, {10}, {6}},  // not a system user
            {4, "Глеб", 1, 1, {10}, {6}},                                       // deleted
            {5, "Дина", 1, 0, {11}, {6}},                                       // another workplace
            {6, "Егор", 1, 0, {10, 11}, {2, 7}},
        };
        // Each employee gets one workplace row per entry and one role row per entry, linked
        // through `200 + role`.
        for (const auto& e : employees) {
            exec("INSERT INTO s_employee (id, name, isuser, mark_deleted) VALUES (?, ?, ?, ?)",
                 {e.id, e.name, e.isuser, e.deleted});
            for (const int wp : e.workplaces) {
                exec("INSERT INTO t_employee_workplace (employeeid, wpid) VALUES (?, ?)", {e.id, wp});
            }
            for (const int role : e.roles) {
                exec("INSERT INTO t_employee_interface (employeeid, rollid) VALUES (?, ?)", {e.id, 200 + role});
            }
        }
    }
    // Formats each row as "id name" so that both order and content are compared.
    QStringList names(const TFM_SELECT_EMPLOYEE& picker) {
        QStringList listed;
        for (const auto& row : picker.rows()) {
            listed << QString("%1 %2").arg(row.id).arg(row.name);
        }
        return listed;
    }
};
// Instantiates the `TEST_P` cases of this fixture through the project's engine macro.
BRISOLA_ON_ENGINES(SelectEmployeeTest);

TEST_P(SelectEmployeeTest, ListsUsersOfThisWorkplaceAfterTheNoEmployeeRow) {
    const struct {
        QList<int> roles;
        QStringList listed;
    } cases[] = {
        {{}, {"0 БЕЗ СОТРУДНИКА", "1 Анна", "2 Борис", "6 Егор"}},
        {{6, 7}, {"0 БЕЗ СОТРУДНИКА", "1 Анна", "6 Егор"}},
        {{6, 7, 8}, {"0 БЕЗ СОТРУДНИКА", "1 Анна", "2 Борис", "6 Егор"}},
        {{9}, {"0 БЕЗ СОТРУДНИКА"}},
    };
    // Trace: with no filter, Anna, Boris and Egor remain, because Vera is not a user, Gleb is
    // deleted and Dina works elsewhere. Roles {6, 7} drop Boris (role 8), and role 9 matches
    // nobody, leaving only row 0.
    for (const auto& c : cases) {
        // Names the failing case by its expected list.
        SCOPED_TRACE(c.listed.join(", ").toStdString());
        TFM_SELECT_EMPLOYEE picker(*base, state, c.roles);
        EXPECT_EQ(picker.caption(), "Выбор сотрудника");
        ASSERT_TRUE(picker.load());
        EXPECT_EQ(names(picker), c.listed);
    }
}

TEST_P(SelectEmployeeTest, ChooseReturnsTheHighlightedRowAndCancelReturnsNothing) {
    TFM_SELECT_EMPLOYEE picker(*base, state);
    ASSERT_TRUE(picker.load());
    QList<bool> done;
    QObject::connect(&picker, &TFM_SELECT_EMPLOYEE::done, [&done](bool chosen) { done << chosen; });
    // Row 0 is the no-employee row and row 1 is Anna, so index 2 is Boris, whose id is also 2.
    picker.highlight(2);
    picker.btn_selectClick();
    EXPECT_TRUE(picker.chosen());
    EXPECT_EQ(picker.chosen_id(), 2);
    EXPECT_EQ(picker.chosen_name(), "Борис");

    TFM_SELECT_EMPLOYEE cancelled(*base, state);
    ASSERT_TRUE(cancelled.load());
    cancelled.btn_cancelClick();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(cancelled.chosen());
    // Only the first picker is connected, so this records its single `done(true)`; the cancelled
    // picker's outcome is checked through its getters.
    EXPECT_EQ(done, QList<bool>{true});
}

TEST_P(SelectEmployeeTest, UnreadableListStillOffersNoEmployee) {
    // Without the workplace table the query fails, yet the no-employee row is still offered.
    exec("DROP TABLE t_employee_workplace");
    TFM_SELECT_EMPLOYEE picker(*base, state);
    EXPECT_FALSE(picker.load());
    EXPECT_EQ(names(picker), QStringList{"0 БЕЗ СОТРУДНИКА"});
}
TEST_P(SelectEmployeeTest, KeysRunTheEmployeePickersBindings) {
    // F3 is expected to leave the picker open, Return to choose the highlighted row, and Escape to
    // close without a choice.
    insert_default_key_bindings(db());
    const struct {
        int key;
        bool finished;
        bool chosen;
    } cases[] = {{Qt::Key_F3, false, false}, {Qt::Key_Return, true, true}, {Qt::Key_Escape, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TFM_SELECT_EMPLOYEE picker(*base, state);
        ASSERT_TRUE(picker.load());
        picker.highlight(2);
        picker.key_pressed(c.key);
        EXPECT_EQ(picker.finished(), c.finished);
        EXPECT_EQ(picker.chosen(), c.chosen);
        // When nothing is chosen the id reads 0, the same id as the no-employee row.
        EXPECT_EQ(picker.chosen_id(), c.chosen ? 2 : 0);
    }
}
}  // namespace
