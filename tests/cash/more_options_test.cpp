/*
 * Tests the extra-options controller for a selected cash order, and the Qt view that wraps it,
 * against the order fixture's database on each engine. Rights and the screens the controller opens
 * are replaced by recording fakes: each rights check and each opened screen is logged, and each
 * right is granted unless the test lists it as refused. Each case resets order 40 through
 * set_order and builds the controller from a cash_order_row made by hand. Because that row can
 * differ from the database, the tests check that unlocking, changing the employee, splitting and
 * moving all follow the stored state. The last tests check that hidden buttons do nothing and that
 * a touch on the view reaches the controller.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <QLabel>
#include <QPushButton>

#include "cash/tfm_more_options.h"
#include "cash/tfm_more_options_view.h"
#include "data/settings_store.h"
#include "sales/order_db_fixture.h"
#include "sales/pricing_rights.h"

namespace {

// Rights answered by the test: every right is granted unless listed in `refused`; every check is recorded.
class ScriptedRights : public OperatorRights {
public:
    // Registers itself as the process-wide rights handler for the fixture's lifetime, and the
    // destructor unregisters it, so a later test never reaches this object after it is destroyed.
    ScriptedRights() { install_operator_rights(this); }
    ~ScriptedRights() override { install_operator_rights(nullptr); }
    // Logs "right password_name title" with the trailing spaces trimmed, so a check that passes
    // neither a password name nor a title is logged as the bare right, e.g. "can_change_employee".
    bool check_right(const QString& right, const QString& password_name, const QString& title) override {
        calls << (QStringList{right, password_name, title}).join(" ").trimmed();
        return !refused.contains(right);
    }
    // Always refuses, and is only logged, so a test sees it if the controller asks for a password
    // directly.
    bool get_pwd_result(const QString& password_name, const QString& title) override {
        calls << "get_pwd_result " + password_name + " " + title;
        return false;
    }
    QStringList refused;
    QStringList calls;
};

// The screens the window opens elsewhere, recorded; the picker answers `pick` (nothing: "Отмена").
class RecordingPorts : public more_options_ports {
public:
    // Runs the while_picking hook before it answers, which lets a test change the database while
    // the picker is still open.
    std::optional<more_options_employee> choose_employee() override {
        calls << "choose_employee";
        if (while_picking) {
            while_picking();
        }
        return pick;
    }
    void run_sync_now() override { calls << "run_sync_now"; }
    void open_return() override { calls << "open_return"; }
    void split_order(int order_id) override { calls << "split_order " + QString::number(order_id); }
    void move_items(int order_id) override { calls << "move_items " + QString::number(order_id); }
    void stop_list() override { calls << "stop_list"; }
    void object_design() override { calls << "object_design"; }
    void print_labels() override { calls << "print_labels"; }

    std::optional<more_options_employee> pick;
    // Captures the running case by reference, so the test clears it after the click.
    std::function<void()> while_picking;  // another workplace at work while the picker is open
    QStringList calls;
};

using button = void (TFM_MORE_OPTIONS::*)();

// Order 40 ("A-12", 350.5 due) of the open shift 10, in the state each case sets; employees 5 "Анна" (the
// operator) and 8 "Борис".
class MoreOptionsTest : public OrderDbTest {
protected:
    // pointType "1" is the outlet type the hall buttons are offered for (see
    // OutletTypeAndModeDecideTheOfferedButtons). Each case that needs another type rewrites the
    // setting.
    void SetUp() override {
        OrderDbTest::SetUp();
        // When the base setup skipped the test or failed, the rest of the setup would fail on a
        // database that is not there.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"z_strange_actions"});
        exec("INSERT INTO s_employee (id, name) VALUES (8, 'Борис')");
        ASSERT_TRUE(write_setting("pointType", "1"));
    }

    // Also starts the case afresh: no suspicious actions, an empty action log, nothing shown or called.
    void set_order(int printed, int closed, const QVariant& employee) {
        exec("DELETE FROM d_order");
        exec("DELETE FROM z_strange_actions");
        // The action log lives in the separate logs database, so it is cleared through that
        // connection and not through exec.
        QSqlQuery(base->dbLogs()).exec("DELETE FROM z_logs");
        // idlink_online starts as '900'. A write that marks the order for upload again sets it to
        // NULL, and the tests read that as "sent again".
        exec(
            "INSERT INTO d_order (id, idout, changeid, printed, closed, employeeid, totalsum, idlink_online) "
            "VALUES (40, 'A-12', 10, ?, ?, ?, 350.5, '900')",
            {printed, closed, employee});
        // Dialogs, rights checks and port calls are cleared, so each case's expectations see only
        // what its own click caused.
        dialogs->forget();
        rights.calls.clear();
        ports.calls.clear();
    }
    // The row as the cash list shows it.
    static cash_order_row row(int printed, int closed, int employee_id) {
        cash_order_row result;
        result.order_id = 40;
        result.visible_id = "A-12";
        result.printed = printed;
        result.closed = closed;
        result.employee_id = employee_id;
        result.emp_name = employee_id == 5 ? "Анна" : "";
        result.total = 350.5;
        result.total_sum = "350.5";
        return result;
    }
    std::unique_ptr<TFM_MORE_OPTIONS> window(const cash_order_row* selected, bool cashier_mode = true) {
        return std::make_unique<TFM_MORE_OPTIONS>(*work, selected, cashier_mode, ports);
    }
    // The column text is put into the SQL as it is, so callers can pass an expression such as
    // COALESCE(employeeid, 0).
    QVariant order_value(const QString& column) {
        return value("SELECT " + column + " FROM d_order WHERE id = 40");
    }
    // One row per recorded action with the seven columns joined by "|". For example,
    // "Разблокировка|40|0|350.5|1|10|5" is order 40 with no item, 350.5 due, action 1, shift 10
    // and employee 5.
    QStringList strange_actions() {
        QStringList rows;
        QSqlQuery query = exec(
            "SELECT descr, orderid, itemid, order_value, action, change_id, empid FROM z_strange_actions");
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i) {
                cells << query.value(i).toString();
            }
            rows << cells.join("|");
        }
        return rows;
    }
    // Makes the engine reject each event on the table with an error naming the table. MariaDB uses
    // SIGNAL with SQLSTATE 45000, and SQLite uses RAISE(ABORT) in a trigger body. The arguments
    // fill %1 name, %2 event and %3 table.
    void refuse_on_engine(const QString& name, const QString& table, const QString& event) {
        if (on_mariadb()) {
            exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
                         "MESSAGE_TEXT = 'refused %3'")
                     .arg(name, event, table));
        } else {
            exec(QString("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused %3'); END")
                     .arg(name, event, table));
        }
    }

    ScriptedRights rights;
    RecordingPorts ports;
};
BRISOLA_ON_ENGINES(MoreOptionsTest);

TEST_P(MoreOptionsTest, UnlockAgainstTheOrderStateInTheDatabase) {
    struct Case {
        const char* name;
        bool selected;
        int printed;  // in the database
        int closed;
        cash_order_row listed;  // as the list read it earlier
        QString shown;
        bool unlocks;
    };
    // The rights check is expected in every case, including the one with no order, so the right is
    // checked before the selection or the order's state.
    const Case cases[] = {
        {"no order selected", false, 1, 0, row(1, 0, 5), "Выберите счет...", false},
        {"paid order", true, 1, 1, row(1, 1, 5), "Счет закрыт...", false},
        {"paid since the list was read", true, 1, 1, row(1, 0, 5), "Счет закрыт...", false},
        {"order not printed", true, 0, 0, row(0, 0, 5), "Счет не заблокирован...", false},
        {"printed order", true, 1, 0, row(1, 0, 5), "Счет под номером №A-12 был разблокирован!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(c.printed, c.closed, 5);
        // Only the selected cases pass a row; nullptr stands for an empty selection.
        auto options = window(c.selected ? &c.listed : nullptr);
        options->btn_unblockClick();
        EXPECT_EQ(rights.calls, QStringList{"can_unblock_order pwdorderunlock \"Разблокировку\""});
        EXPECT_EQ(dialogs->shown(), QStringList{c.shown});
        // A refused unlock leaves printed as the database had it, while a successful one clears it
        // to 0.
        EXPECT_EQ(order_value("printed").toInt(), c.unlocks ? 0 : c.printed);
        EXPECT_EQ(order_value("idlink_online").isNull(), c.unlocks) << "the open order is sent again";
        if (!c.unlocks) {
            EXPECT_TRUE(strange_actions().isEmpty());
            EXPECT_TRUE(action_log().isEmpty());
            continue;
        }
        // A successful unlock is also recorded as a suspicious action with the due amount and the
        // current shift 10, and written to the action log under the operator's name.
        EXPECT_EQ(strange_actions(), QStringList{"Разблокировка|40|0|350.5|1|10|5"});
        EXPECT_EQ(action_log(), QStringList{"6:Счет под номером №A-12 был разблокирован... Анна"});
        // The window's status follows the write: the printed order now shows as open.
        EXPECT_EQ(options->status_text(), "Открыт");
        EXPECT_TRUE(options->order_changed());
    }
}

TEST_P(MoreOptionsTest, FailedUnlockLeavesTheOrderLockedAndUnrecorded) {
    struct Case {
        const char* name;
        const char* table;
        const char* event;
        int messages;  // a failed record tells its own error first
    };
    // In the second case the order update could succeed and only the record fails. The order is
    // still expected to stay printed, so the update and the record must succeed or fail together.
    const Case cases[] = {
        {"the order refuses the change", "d_order", "UPDATE", 1},
        {"the suspicious action cannot be recorded", "z_strange_actions", "INSERT", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(1, 0, 5);
        refuse_on_engine("refuse_unlock", c.table, c.event);
        const cash_order_row listed = row(1, 0, 5);
        auto options = window(&listed);
        options->btn_unblockClick();
        // The trigger is dropped before the checks, so the reads below are not refused and the
        // next case can create a trigger with the same name.
        exec("DROP TRIGGER refuse_unlock");
        // ASSERT stops the case when the count is wrong, so last() below is never read from an
        // empty list.
        ASSERT_EQ(dialogs->shown().size(), c.messages);
        EXPECT_EQ(dialogs->shown().last(), "Не удалось разблокировать счет!");
        EXPECT_EQ(order_value("printed").toInt(), 1);
        // The upload mark keeps its old value, so a failed unlock does not send the order again.
        EXPECT_EQ(order_value("idlink_online").toString(), "900");
        EXPECT_TRUE(strange_actions().isEmpty());
        EXPECT_TRUE(action_log().isEmpty());
        EXPECT_EQ(options->status_text(), "Распечатан");
    }
}

TEST_P(MoreOptionsTest, ChangeEmployeeOnlyWhereTheRuleAllows) {
    const QString refused =
        "Сменить сотрудника можно только у незаблокированного или нераспечатанного счета!";
    const QString changed = "Сотрудник у счета был успешно изменен!";
    struct Case {
        const char* name;
        int printed;
        int closed;
        QVariant employee;  // in the database
        std::optional<more_options_employee> pick;
        QStringList calls;
        QStringList shown;
        int written;  // the order's employee afterwards
        QString shown_name;
    };
    const more_options_employee boris{8, "Борис"};
    const more_options_employee nobody{0, "БЕЗ СОТРУДНИКА"};
    const QStringList picker = {"choose_employee"};
    // The rule taken from these cases: an order with an employee can change it only while it is
    // neither printed nor paid. An order with no employee (0 or NULL) can always get one, and the
    // picker is opened only when the change is allowed.
    const Case cases[] = {
        {"printed order with an employee", 1, 0, 5, boris, {}, {refused}, 5, "Анна"},
        {"paid order with an employee", 1, 1, 5, boris, {}, {refused}, 5, "Анна"},
        {"printed order without employee", 1, 0, 0, boris, picker, {changed}, 8, "Борис"},
        {"paid order whose employee is missing", 0, 1, QVariant(), boris, picker, {changed}, 8, "Борис"},
        {"open order, picker cancelled", 0, 0, 5, std::nullopt, picker, {}, 5, "Анна"},
        {"open order, no employee chosen", 0, 0, 5, nobody, picker, {changed}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(c.printed, c.closed, c.employee);
        ports.pick = c.pick;
        // A NULL employee converts to 0, which matches the list's row for an order without an
        // employee.
        const cash_order_row listed = row(c.printed, c.closed, c.employee.toInt());
        auto options = window(&listed);
        options->btn_change_employeeClick();
        EXPECT_EQ(rights.calls, QStringList{"can_change_employee"});
        EXPECT_EQ(ports.calls, c.calls);
        EXPECT_EQ(dialogs->shown(), c.shown);
        // COALESCE reads a NULL employee as 0. This lets the "БЕЗ СОТРУДНИКА" pick (id 0) and a
        // missing employee be compared alike.
        EXPECT_EQ(order_value("COALESCE(employeeid, 0)").toInt(), c.written);
        EXPECT_EQ(options->order().emp_name, c.shown_name);
        // Only a successful change marks the order for upload again and reports the order as
        // changed, so a cancelled pick does neither.
        const bool written = c.shown == QStringList{changed};
        EXPECT_EQ(order_value("idlink_online").isNull(), written);
        EXPECT_EQ(options->order_changed(), written);
    }
}

TEST_P(MoreOptionsTest, EmployeeIsWrittenAgainstTheOrderAsItIsWhenChosen) {
    const QString refused =
        "Сменить сотрудника можно только у незаблокированного или нераспечатанного счета!";
    const QString changed = "Сотрудник у счета был успешно изменен!";
    struct Case {
        const char* name;
        const char* meanwhile;  // run while the picker is open
        int pick;
        QString shown;
        int written;
    };
    // Each case starts open and unprinted with employee 5. The statement that runs during the pick
    // shows that the rule is checked again against the row as it is after the choice. A row
    // deleted meanwhile is refused, and the read of it is expected to give 0.
    const Case cases[] = {
        {"printed on another workplace", "UPDATE d_order SET printed = 1", 8, refused, 5},
        {"paid on another workplace", "UPDATE d_order SET closed = 1", 8, refused, 5},
        {"deleted meanwhile", "DELETE FROM d_order", 8, refused, 0},
        {"the same employee again, already marked for upload", "UPDATE d_order SET idlink_online = NULL", 5,
         changed, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(0, 0, 5);
        ports.pick = more_options_employee{c.pick, "x"};
        ports.while_picking = [this, &c] { exec(c.meanwhile); };
        const cash_order_row listed = row(0, 0, 5);
        auto options = window(&listed);
        options->btn_change_employeeClick();
        // Cleared so that no later pick runs a statement from a case that has finished.
        ports.while_picking = nullptr;
        EXPECT_EQ(dialogs->shown(), QStringList{c.shown});
        EXPECT_EQ(order_value("COALESCE(employeeid, 0)").toInt(), c.written);
    }
}

TEST_P(MoreOptionsTest, RefusedRightChangesNothingAndOpensNothing) {
    struct Case {
        const char* name;
        button click;
        QString check;
    };
    const Case cases[] = {
        {"unlock", &TFM_MORE_OPTIONS::btn_unblockClick, "can_unblock_order pwdorderunlock \"Разблокировку\""},
        {"return", &TFM_MORE_OPTIONS::btn_returnClick, "can_return pwdreturn \"Возврат\""},
        {"split", &TFM_MORE_OPTIONS::btn_div_orderClick, "can_div_order pwdDivide \"Разбиение\""},
        {"employee", &TFM_MORE_OPTIONS::btn_change_employeeClick, "can_change_employee"},
        {"stop list", &TFM_MORE_OPTIONS::btn_stop_listClick, "can_stop_list pwdStopList \"Стоп-лист\""},
        {"move", &TFM_MORE_OPTIONS::btn_move_itemsClick, "can_move_items"},
        {"designer", &TFM_MORE_OPTIONS::btn_object_designClick, "can_object_design"},
        {"labels", &TFM_MORE_OPTIONS::btn_print_labelClick, "can_print_label"},
    };
    // Set so that the employee change would go ahead if its right were granted.
    ports.pick = more_options_employee{8, "Борис"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A printed order without employee: the unlock and the change would both go ahead.
        set_order(1, 0, 0);
        // Refuses only the right under test, which is the first word of the logged check.
        rights.refused = QStringList{c.check.section(' ', 0, 0)};
        const cash_order_row listed = row(1, 0, 0);
        auto options = window(&listed);
        (options.get()->*c.click)();
        // A refused right stops each handler right after its single check: nothing is shown, no
        // screen is opened and the order stays printed without an employee.
        EXPECT_EQ(rights.calls, QStringList{c.check});
        EXPECT_TRUE(dialogs->shown().isEmpty());
        EXPECT_TRUE(ports.calls.isEmpty());
        EXPECT_EQ(order_value("printed").toInt(), 1);
        EXPECT_EQ(order_value("employeeid").toInt(), 0);
        EXPECT_TRUE(strange_actions().isEmpty());
        EXPECT_FALSE(options->order_changed());
    }
}

TEST_P(MoreOptionsTest, SplitAndMoveOnlyForAnOpenUnprintedOrder) {
    struct Case {
        const char* name;
        button click;
        bool selected;
        int printed;
        int closed;
        QStringList shown;
        QStringList calls;
    };
    const auto split = &TFM_MORE_OPTIONS::btn_div_orderClick;
    const auto move = &TFM_MORE_OPTIONS::btn_move_itemsClick;
    // The two checks run in different orders. Split reports a printed order before a closed one,
    // so a paid and printed order shows "Счет распечатан...". Move reports a closed order first,
    // so the same order shows "Счет закрыт...".
    const Case cases[] = {
        {"split, no order", split, false, 0, 0, {"Выберите счет..."}, {}},
        {"split, printed", split, true, 1, 0, {"Счет распечатан..."}, {}},
        {"split, paid and printed", split, true, 1, 1, {"Счет распечатан..."}, {}},
        {"split, paid", split, true, 0, 1, {"Счет закрыт..."}, {}},
        {"split, open", split, true, 0, 0, {}, {"split_order 40"}},
        {"move, no order", move, false, 0, 0, {"Нет доступных счетов для переноса столов..."}, {}},
        {"move, printed", move, true, 1, 0, {"Счет распечатан..."}, {}},
        {"move, paid and printed", move, true, 1, 1, {"Счет закрыт..."}, {}},
        {"move, open", move, true, 0, 0, {}, {"move_items 40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(c.printed, c.closed, 5);
        // The list still shows the order open: the database decides.
        const cash_order_row listed = row(0, 0, 5);
        auto options = window(c.selected ? &listed : nullptr);
        (options.get()->*c.click)();
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(ports.calls, c.calls);
        // The order counts as changed only when the split or move screen was actually opened.
        EXPECT_EQ(options->order_changed(), !c.calls.isEmpty());
    }
}

TEST_P(MoreOptionsTest, ReturnSynchronisesOnRequestAndNeedsAnOpenShift) {
    const QString question = "Внимание! Будет проведена синхронизация данных";
    const QString wait = "Дождитесь окончания синхронизации...";
    struct Case {
        const char* name;
        bool sync;
        int shift_closed;
        QStringList shown;
        QStringList calls;
    };
    // The shift is checked only after the sync question, and its optional sync, so a closed shift
    // still syncs when asked and then refuses the return.
    const Case cases[] = {
        {"sync, open shift", true, 0, {question, wait}, {"run_sync_now", "open_return"}},
        {"no sync, open shift", false, 0, {question}, {"open_return"}},
        {"sync, closed shift", true, 1, {question, wait, "Смена не открыта!"}, {"run_sync_now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_order(0, 0, 5);
        exec("UPDATE d_changes SET closed = ? WHERE id = 10", {c.shift_closed});
        // Scripts the answer to the sync question: true runs the sync, and false goes straight to
        // the return.
        dialogs->answer(c.sync, question);
        auto options = window(nullptr);
        options->btn_returnClick();
        EXPECT_EQ(rights.calls, QStringList{"can_return pwdreturn \"Возврат\""});
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(ports.calls, c.calls);
        if (c.sync) {
            // The second request is the wait message, which closes itself after 3000 ms. ASSERT
            // guards the index.
            ASSERT_GE(dialogs->requests().size(), 2u);
            EXPECT_EQ(dialogs->requests()[1].close_after_ms, 3000);
        }
    }
}

TEST_P(MoreOptionsTest, OutletTypeAndModeDecideTheOfferedButtons) {
    const QStringList hall = {"btn_unblock", "btn_div_order", "btn_stop_list", "btn_move_items",
                              "btn_object_design"};
    struct Case {
        const char* name;
        const char* point_type;
        bool cashier_mode;
        QStringList hidden;
        int width;
    };
    // Outlet types "3" and "4" hide the hall buttons, and an unset type keeps them like "1". The
    // viewing mode hides the return and halves the window width from 774 to 387.
    const Case cases[] = {
        {"cafe, cashier", "1", true, {}, 774},
        {"type not set, viewing", "", false, {"btn_return"}, 387},
        {"shop, cashier", "3", true, hall, 774},
        {"salon, viewing", "4", false, hall + QStringList{"btn_return"}, 387},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_setting("pointType", c.point_type));
        set_order(1, 0, 0);
        const cash_order_row listed = row(1, 0, 0);
        auto options = window(&listed, c.cashier_mode);
        EXPECT_EQ(options->width(), c.width);
        QStringList hidden;
        for (const auto& [name, caption] : TFM_MORE_OPTIONS::control_captions()) {
            if (!options->control(name).visible) {
                hidden << name;
            }
        }
        // Both lists are sorted, so they are compared as sets whatever order control_captions
        // gives.
        QStringList expected = c.hidden;
        expected.sort();
        hidden.sort();
        EXPECT_EQ(hidden, expected);
        // A hidden button does nothing even when its handler is reached.
        const bool returns = !c.hidden.contains("btn_return");
        // The return's sync question is answered only where the return is offered, because a
        // hidden return must not ask anything.
        if (returns) {
            dialogs->answer(false, "Внимание! Будет проведена синхронизация данных");
        }
        // Both handlers are called even when their buttons are hidden. The unlock must then leave
        // the order printed, and the return must open nothing.
        options->btn_unblockClick();
        options->btn_returnClick();
        EXPECT_EQ(order_value("printed").toInt(), c.hidden.contains("btn_unblock") ? 1 : 0);
        EXPECT_EQ(ports.calls.contains("open_return"), returns);
        // Close ends the controller in every outlet type and mode.
        options->btn_closeClick();
        EXPECT_TRUE(options->finished());
    }
}

TEST_P(MoreOptionsTest, TheWindowShowsTheSelectedOrder) {
    cash_order_row listed = row(1, 0, 5);
    listed.client_name = "Гость";
    listed.pay_name = "Наличные";
    // An empty table name is shown as "Не выбран", like an order without a table in the cash list.
    listed.table_name = "";
    set_order(1, 0, 5);
    auto options = window(&listed);
    EXPECT_EQ(options->caption(), "Дополнительные опции");
    const QList<QPair<QString, QString>> expected = {
        {"Номер счета:", "A-12"},    {"Распечатан:", "Да"}, {"Закрыт:", "Нет"},
        {"Сотрудник:", "Анна"},      {"Клиент:", "Гость"},  {"Стол:", "Не выбран"},
        {"Тип оплаты:", "Наличные"}, {"Сумма:", "350.5"},   {"Статус:", "Распечатан"},
    };
    EXPECT_EQ(options->info_lines(), expected);
    // With no order selected the status is empty and not a guess from defaults.
    EXPECT_EQ(window(nullptr)->status_text(), "");
}

TEST_P(MoreOptionsTest, TheWindowOffersWhatTheControllerOffersAndClosesOnClose) {
    ASSERT_TRUE(write_setting("pointType", "3"));
    set_order(0, 0, 5);
    const cash_order_row listed = row(0, 0, 5);
    // Viewing mode on a shop outlet, so the view has to mirror the narrow width and the hidden
    // hall and return buttons.
    TFM_MORE_OPTIONS options(*work, &listed, false, ports);
    TFM_MORE_OPTIONS_View view(options);
    EXPECT_EQ(view.width(), 387);
    for (const auto& [name, caption] : TFM_MORE_OPTIONS::control_captions()) {
        SCOPED_TRACE(name.toStdString());
        // Every control the controller names must exist in the view, with its caption as the text
        // and its visibility taken from the controller.
        ASSERT_NE(view.button(name), nullptr);
        EXPECT_EQ(view.button(name)->text(), caption);
        EXPECT_EQ(view.button(name)->isHidden(), !options.control(name).visible);
    }
    // A touch reaches the controller, and what it changed is shown.
    ports.pick = more_options_employee{8, "Борис"};
    // A real button click goes through the view to the controller. The order is open and
    // unprinted, so the employee change is allowed.
    view.button("btn_change_employee")->click();
    EXPECT_EQ(dialogs->shown(), QStringList{"Сотрудник у счета был успешно изменен!"});
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The view refreshes its labels after the change, so the new employee's name appears without
    // reopening the window.
    EXPECT_TRUE(texts.contains("Борис"));
    // Shown first, so the check below proves that closing the controller also hides the view.
    view.show();
    view.button("btn_close")->click();
    EXPECT_TRUE(options.finished());
    EXPECT_FALSE(view.isVisible());
}
}  // namespace
