/*
 * Tests the outlet password digests and EmployeeRights, which decides whether the signed-in
 * employee may perform an operation. Each RightsTest case loads the rights, outlet and employee
 * tables and makes outlet 3 current for employee 5. It then drives check_right or get_pwd_result
 * while the fixture's dialogs record the messages and keypad prompts. A rights row decides the
 * question outright; without one, the outlet's stored password is asked for on the keypad. The
 * last case checks that an installed EmployeeRights serves the free check_right function.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <memory>

#include "app/digests.h"
#include "app/rights.h"
#include "support/db_fixture.h"

namespace {
// Help text expected as the mode of the last dialog request whenever a password that must be set
// is missing.
const char* const kSetPasswordHelp =
    "HELP: Для установки пароля нужно: \r\n1) Зайти в \"Личный кабинет\"; \r\n2) На рабочем столе зайти в "
    "справочник \"Торговые точки\" и выбрать нужную торговую точку;\r\n3) Перейти на вкладку пароли и "
    "установить нужный пароль.";

// Pins both digest functions to fixed values, so a change in salting or formatting fails here. The
// expected employee value begins with the second salt in lower case, followed by 32 hex digits.
TEST(Digests, MatchTheBackOfficeForm) {
    // Reference values computed independently with the demo salts.
    EXPECT_EQ(outlet_password_digest("4321", "Dm1bC3aH6mDd2tUz"), "d86f495eb1921e4f6ca3c11a3f332797");
    EXPECT_EQ(employee_digest("1002", "Dm1bC3aH6mDd2tUz", "Hw0iL4jR0dFd4NxP"),
              "hw3et8yu1iop6zcb03d1e6076e5e54a338e4ec182a5ae2b3");
}

class RightsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped engine or a failed base set-up leaves no database to load tables into, so the
        // rest of the set-up is not attempted.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_employee_front_rights", "s_automated_point", "s_employee"});
        // state.idap picks the outlet whose passwords are checked, and state.emp_id picks the
        // employee whose rights row is looked up; both must match the rows inserted below.
        state.idap = 3;
        state.emp_id = 5;
        exec("INSERT INTO s_automated_point (id, name) VALUES (?, ?)", {3, "Кафе"});
        // Outlet 4 carries its own discount password, so the tests can show that another outlet's
        // password does not open outlet 3.
        exec("INSERT INTO s_automated_point (id, name, pwdDiscount) VALUES (?, ?, ?)",
             {4, "Другая точка", outlet_password_digest("9999")});
        // Built after the rows exist and bound to the fixture's base and state; every test in the
        // fixture uses this one instance.
        rights_ = std::make_unique<EmployeeRights>(*base, state);
    }
    // Writes one password column of outlet 3. The column name is spliced into the SQL, so only
    // fixed column names are passed.
    void set_outlet_password(const QString& name, const QVariant& value) {
        exec(QString("UPDATE s_automated_point SET %1 = ? WHERE id = 3").arg(name), {value});
    }
    // Inserts a rights row for employee 5 with a single right column set; the other columns keep
    // their defaults.
    void give_rights_row(const QString& right, int value) {
        exec(QString("INSERT INTO t_employee_front_rights (empid, %1) VALUES (?, ?)").arg(right), {5, value});
    }

    std::unique_ptr<EmployeeRights> rights_;
    EmployeeRights& rights() { return *rights_; }
};
// Runs every TEST_P of the fixture on each database engine the fixture supports.
BRISOLA_ON_ENGINES(RightsTest);

TEST_P(RightsTest, RightsRowDecidesWithoutAskingThePassword) {
    set_outlet_password("pwdDiscount", outlet_password_digest("4321"));
    const struct {
        int value;
        bool allowed;
    } cases[] = {{0, false}, {-1, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Clearing the table each round keeps exactly one rights row, so the lookup cannot see an
        // earlier case's value.
        exec("DELETE FROM t_employee_front_rights");
        give_rights_row("can_discount", c.value);
        dialogs->forget();
        EXPECT_EQ(rights().check_right("can_discount", "pwdDiscount", "\"Скидки\""), c.allowed);
        EXPECT_EQ(dialogs->shown(), c.allowed ? QStringList() : QStringList{"Нет прав!"});
    }
    // No case reaches the keypad, which shows that the rights row decides before the password is
    // consulted.
    EXPECT_TRUE(dialogs->keypad_requests().empty());
}

TEST_P(RightsTest, WithoutRightsRowTheOutletPasswordIsAsked) {
    set_outlet_password("pwdDiscount", outlet_password_digest("4321"));
    const struct {
        const char* typed;
        bool allowed;
    } cases[] = {{"4321", true}, {"1234", false}, {"", false}, {"9999", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Queues the answer the keypad returns for the next prompt with this text.
        dialogs->answer_keypad(c.typed, "Введите пароль для \"Скидки\"");
        EXPECT_EQ(rights().check_right("can_discount", "pwdDiscount", "\"Скидки\""), c.allowed);
    }
    // One keypad request is made per check. The first is inspected: it is masked input with an
    // empty initial value.
    ASSERT_EQ(dialogs->keypad_requests().size(), 4u);
    const keypad_request& asked = dialogs->keypad_requests().front();
    EXPECT_TRUE(asked.password);
    EXPECT_TRUE(asked.initial.isEmpty());
    EXPECT_EQ(asked.prompt, "Введите пароль для \"Скидки\"");
    EXPECT_EQ(dialogs->shown().size(), 4);  // the prompts only
}

TEST_P(RightsTest, UnsetPasswordRefusesOnlyThePasswordsThatMustBeSet) {
    // A stored SQL NULL, the text "Null" and an empty string all count as no password. For six
    // columns this refuses with a column-specific message; the delete, exit and price-change
    // passwords let the operation go ahead.
    const struct {
        const char* name;
        QVariant stored;
        const char* refusal;  // empty: the operation goes ahead
    } cases[] = {
        {"pwdDiscount", QVariant(), "Для скидки необходимо установить пароль!"},
        {"pwdDiscount", "Null", "Для скидки необходимо установить пароль!"},
        {"pwdDiscount", "", "Для скидки необходимо установить пароль!"},
        {"pwdorderunlock", QVariant(), "Для разблокировки счета необходимо установить пароль!"},
        {"pwdrefuse", "Null", "Для отказа позиции в счете необходимо установить пароль!"},
        {"pwdreturn", "", "Для возврата необходимо установить пароль!"},
        {"pwdReportRemains", "Null", "Для просмотра отчета об \"остатках\", необходимо установить пароль!"},
        {"pwdReportMaterial", "Null",
         "Для просмотра отчета \"материальная ведомость\", необходимо установить пароль!"},
        {"pwdDeleteFromOrder", "Null", ""},
        {"pwdexit", QVariant(), ""},
        {"pwdChangePrice", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.stored.toString().toStdString());
        set_outlet_password(c.name, c.stored);
        dialogs->forget();
        // A case with an empty refusal text is expected to pass.
        const bool refused = QString(c.refusal).isEmpty() == false;
        EXPECT_EQ(rights().get_pwd_result(c.name, "\"Заголовок\""), !refused);
        if (refused) {
            ASSERT_EQ(dialogs->shown(), QStringList{c.refusal});
            EXPECT_EQ(dialogs->requests().back().mode, kSetPasswordHelp);
        } else {
            EXPECT_TRUE(dialogs->shown().isEmpty());
        }
    }
    // Unset passwords are decided without prompting for anything.
    EXPECT_TRUE(dialogs->keypad_requests().empty());
}

TEST_P(RightsTest, WithoutRightsRowAndWithoutPasswordNameTheOperationGoesAhead) {
    // With no rights row and no password column named, nothing is left to check, so the operation
    // goes ahead.
    EXPECT_TRUE(rights().check_right("can_add_money", "", ""));
    // A rights row of another employee is not this employee's.
    exec("INSERT INTO t_employee_front_rights (empid, can_discount) VALUES (?, 1)", {6});
    // Employee 6's row is ignored, so the check falls through to outlet 3's discount password. The
    // set-up never stored one, so the check refuses with the must-set message.
    EXPECT_FALSE(rights().check_right("can_discount", "pwdDiscount", "\"Скидки\""));
    EXPECT_EQ(dialogs->shown(), QStringList{"Для скидки необходимо установить пароль!"});
}

TEST_P(RightsTest, NamesOutsideTheKnownColumnsAreRefusedBeforeAnySql) {
    give_rights_row("can_discount", 1);
    // A right name carrying extra SQL and a column that is not a password are both refused
    // silently, even though employee 5 holds can_discount.
    EXPECT_FALSE(rights().check_right("can_discount FROM s_employee --", "", ""));
    EXPECT_FALSE(rights().get_pwd_result("name", "\"Скидки\""));
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(RightsTest, InstalledChecksServeTheFreeFunctions) {
    give_rights_row("can_discount", 1);
    // Installs an EmployeeRights for this base and state as the target of the free check_right.
    install_employee_rights(*base, state);
    EXPECT_TRUE(check_right("can_discount"));
    EXPECT_FALSE(check_right("can_return"));
    // Installing nullptr removes it; the free function then refuses even a right the row grants.
    install_operator_rights(nullptr);
    EXPECT_FALSE(check_right("can_discount"));
}
}  // namespace
