/*
 * Tests the key-binding store on each database engine: start-up seeding of c_key_bindings,
 * restoring defaults, running the action bound to a key on one screen, logging failures to the
 * diagnostic list, and reassigning keys through a confirmation dialog. Two plain tests cover the
 * key-name table built from tab-separated lines and the mapping of Qt keys to the table's numeric
 * codes.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/key_bindings.h"
#include "data/diag_log.h"
#include "support/db_fixture.h"

namespace {
class KeyBindingsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base fixture skipped or failed there is no database to load into.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"c_key_bindings"});
    }
    // A missing row records a failure and returns an empty binding, so the test goes on instead of
    // crashing.
    key_binding row_of(const QString& form, const QString& action) {
        for (const key_binding& row : key_bindings_of(db(), form)) {
            if (row.action == action) {
                return row;
            }
        }
        ADD_FAILURE() << "no binding " << action.toStdString();
        return {};
    }
};
// Runs every TEST_P of this fixture once for each engine the fixture supports.
BRISOLA_ON_ENGINES(KeyBindingsTest);

TEST_P(KeyBindingsTest, StartUpFillsAnEmptyTableOnceAndKeepsEdits) {
    ensure_key_bindings(db());
    // 27 is the number of default rows; the second start-up must not add to it.
    ASSERT_EQ(count_rows("c_key_bindings"), 27);
    exec(
        "UPDATE c_key_bindings SET key_value = 'F9', key_system = '120' WHERE action = 'btn_payClick' "
        "AND form = 'sales_form'");
    // A table that already has rows is left alone, so the edit to code 120 survives.
    ensure_key_bindings(db());
    EXPECT_EQ(count_rows("c_key_bindings"), 27);
    EXPECT_EQ(row_of("sales_form", "btn_payClick").key_system, "120");

    // Restoring defaults puts the edited row back to code 13, with the row count unchanged.
    insert_default_key_bindings(db());  // "По умолчанию"
    EXPECT_EQ(count_rows("c_key_bindings"), 27);
    EXPECT_EQ(row_of("sales_form", "btn_payClick").key_system, "13");
}

TEST_P(KeyBindingsTest, RunsTheBoundActionOfThatScreenOnly) {
    insert_default_key_bindings(db());
    QStringList ran;
    const key_action_table waiter = {
        {"btn_show_order_ofClick", [&] { ran << "show"; }},
        {"btn_close_ofClick", [&] { ran << "close"; }},
    };
    // Enter on the waiter list runs the row that shows "F3".
    EXPECT_EQ(run_key_binding(db(), "waiter_form", 13, waiter), "btn_show_order_ofClick");
    // Code 27 runs the close action; code 114 matches no row of this screen, so nothing runs and
    // an empty name comes back.
    EXPECT_EQ(run_key_binding(db(), "waiter_form", 27, waiter), "btn_close_ofClick");
    EXPECT_EQ(run_key_binding(db(), "waiter_form", 114, waiter), "");
    EXPECT_EQ(ran, (QStringList{"show", "close"}));

    // A name the screen does not know does nothing and logs nothing.
    exec(
        "UPDATE c_key_bindings SET action = 'no_such_action' WHERE form = 'cash_form' AND key_system = '27'");
    // The line count is taken before the call, to prove that an unknown action name adds no
    // diagnostic line.
    const int lines = DiagList::instance().lines().size();
    // The bound name is returned even though the action table has no entry for it.
    EXPECT_EQ(run_key_binding(db(), "cash_form", 27, {{"btn_exitClick", [&] { ran << "exit"; }}}),
              "no_such_action");
    EXPECT_EQ(ran.size(), 2);
    EXPECT_EQ(DiagList::instance().lines().size(), lines);
}

TEST_P(KeyBindingsTest, AnActionThatFailsIsLoggedAndTheKeyEnds) {
    insert_default_key_bindings(db());
    // The bound action throws, to check that the error is caught and logged rather than passed on.
    const key_action_table sales = {{"btn_payClick", [] { throw std::runtime_error("нет заказа"); }}};
    EXPECT_EQ(run_key_binding(db(), "sales_form", 13, sales), "btn_payClick");
    // section(") ", 1) drops everything up to the first ") ", leaving only the message text to
    // compare.
    EXPECT_EQ(DiagList::instance().lines().last().section(") ", 1),
              "Ошибка при вызове процедуры \"btn_payClick\" (внутренний вызов)...\r\nнет заказа");

    // A key whose binding cannot be looked up names the key.
    exec("ALTER TABLE c_key_bindings RENAME TO c_key_bindings_gone");
    // With the table renamed the lookup fails, so no name comes back. The table is renamed back
    // before the check that follows.
    EXPECT_EQ(run_key_binding(db(), "sales_form", 13, sales), "");
    exec("ALTER TABLE c_key_bindings_gone RENAME TO c_key_bindings");
    EXPECT_TRUE(DiagList::instance().lines().last().section(") ", 1).startsWith(
        "Ошибка при нажатии клавиши с кодом \"13\"...\r\n"))
        << DiagList::instance().lines().last().toStdString();
}

TEST_P(KeyBindingsTest, ReassigningAKey) {
    insert_default_key_bindings(db());
    // Two name lines: F6 at hex 75, which is 117, and ESC at hex 1B, which is 27.
    const QStringList names = key_name_table_from({"VK_F6\t75\tF6", "VK_ESCAPE\t1B\tESC"});

    // A free key, confirmed.
    dialogs->answer(true);
    EXPECT_TRUE(reassign_key_binding(db(), "pay_form", row_of("pay_form", "btn_cancelClick"), 117, names));
    EXPECT_EQ(dialogs->shown().last(),
              "Заменить клавишу \"ESC\" на клавишу \"F6\", для действия \"Отмена оплаты\"");
    EXPECT_EQ(row_of("pay_form", "btn_cancelClick").key_value, "F6");
    EXPECT_EQ(row_of("pay_form", "btn_cancelClick").key_system, "117");

    // A key another action of the screen uses is refused without a question.
    EXPECT_FALSE(reassign_key_binding(db(), "sales_form", row_of("sales_form", "btn_payClick"), 27, names));
    EXPECT_EQ(dialogs->shown().last(), "Клавиша \"ESC\" уже используется для действия \"Выход\"");
    EXPECT_EQ(row_of("sales_form", "btn_payClick").key_value, "ENTER");

    // Letters and arrows are never taken.
    EXPECT_FALSE(reassign_key_binding(db(), "sales_form", row_of("sales_form", "btn_payClick"), 0x41, names));
}

TEST(KeyNames, RangesPadWithDotsAndUnassignedCodesStayEmpty) {
    // The range 60-62 gives its name to code 0x60 and a name padded with 17 dots to 0x61. The
    // range with an empty name, the line without tabs and the line with a non-hex code leave their
    // codes empty.
    const QStringList names = key_name_table_from(
        {"VK_RETURN\t0D\tENTER", "VK_NUM\t60-62\tNUM", "-\t63-64\t", "broken line", "X\tZZ\tbad"});
    // The table always has 256 entries, one per code, whatever lines it was given.
    ASSERT_EQ(names.size(), 256);
    EXPECT_EQ(names[0x0D], "ENTER");
    EXPECT_EQ(names[0x60], "NUM");
    EXPECT_EQ(names[0x61], QString(17, '.') + "NUM");
    EXPECT_EQ(names[0x63], "");
    EXPECT_EQ(names[0x0E], "");

    // A missing file falls back to the built-in table.
    const QStringList built_in = key_name_table("/nonexistent/NewVKeys.txt");
    EXPECT_EQ(built_in[13], "ENTER");
    EXPECT_EQ(built_in[27], "ESC");
    EXPECT_EQ(built_in[45], "INS");
    EXPECT_EQ(built_in[112], "F1");
}

TEST(KeyNames, QtKeysMapToTheTableCodes) {
    // Return and Enter both map to 13. Letters and digits keep their character codes: Key_A is 65
    // and Key_5 is 53.
    const struct {
        int qt_key;
        int code;
    } cases[] = {{Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Escape, 27}, {Qt::Key_Backspace, 8},
                 {Qt::Key_Home, 36},   {Qt::Key_Delete, 46}, {Qt::Key_Insert, 45}, {Qt::Key_F1, 112},
                 {Qt::Key_F5, 116},    {Qt::Key_Shift, 16},  {Qt::Key_A, 65},      {Qt::Key_5, 53}};
    for (const auto& c : cases) {
        EXPECT_EQ(virtual_key_code(c.qt_key), c.code) << c.qt_key;
    }
}
}  // namespace
