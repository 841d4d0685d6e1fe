/*
 * Tests the cash screen TFM_CASH: its layout by mode, registrar and shift; paying and prepaying
 * orders; reports and their rights; closing the shift; the shift note; viewing an order; and key
 * bindings. ScriptedRights and RecordingCashPorts install themselves as the global rights and
 * cash-screen ports when constructed and uninstall when destroyed, so the screen reaches them
 * instead of real windows and devices. Each double records what it is asked as strings the tests
 * compare. CashScreenTest builds on PaymentDbTest, and open_screen creates a fresh screen and then
 * clears every record, so assertions see only what a button does.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSqlQuery>

#include "cash/cash_screen_ports.h"
#include "cash/tfm_cash.h"
#include "payment/closing_fixture.h"
#include "payment/payment_db_fixture.h"
#include "sales/pricing_rights.h"

namespace {

// Rights answered by the test: granted unless listed in `refused`; every check is recorded.
class ScriptedRights : public OperatorRights {
public:
    // Installation lasts exactly as long as this object, so as a fixture member it covers one
    // test.
    ScriptedRights() { install_operator_rights(this); }
    ~ScriptedRights() override { install_operator_rights(nullptr); }
    bool check_right(const QString& right, const QString& password_name, const QString& title) override {
        // Joined and trimmed, a check with empty password name and title records as the right
        // alone, e.g. "view_x_report".
        calls << (QStringList{right, password_name, title}).join(" ").trimmed();
        return !refused.contains(right);
    }
    // Always false, whatever the arguments.
    bool get_pwd_result(const QString&, const QString&) override { return false; }
    QStringList refused;
    QStringList calls;
};

// The windows and devices of the cash screen, recorded. The payment window takes `handed_over` in cash
// (or is cancelled), the fiscal receipt answers `fiscal_result`, reports answer from `reports`.
class RecordingCashPorts : public cash_screen_ports {
public:
    RecordingCashPorts() { install_cash_screen_ports(this); }
    ~RecordingCashPorts() override { install_cash_screen_ports(nullptr); }
    // The header gets payment id 1 and handed_over as the client's sum even when pays is false;
    // only the return value tells a cancel.
    bool pay_window(TDM_WORK_BASE&, order_header_struct& header, order_table_type& lines,
                    const QString& purpose) override {
        calls << "pay_window " + purpose + " " + QString::number(header.id) + " lines " +
                     QString::number(lines.size());
        header.payment_id = 1;
        header.sum_from_client = handed_over;
        return pays;
    }
    fiscal_check_fn fiscal() override {
        // The lambda captures this, so it must not outlive the ports. Any result other than "ok"
        // is shown as a message and then returned.
        return [this](int order_id, const QString& operation) {
            calls << "fiscal " + QString::number(order_id) + " " + operation;
            if (fiscal_result != "ok") {
                show_message(fiscal_result);
            }
            return fiscal_result;
        };
    }
    std::optional<chosen_employee> choose_employee() override {
        calls << "choose_employee";
        return pick;
    }
    std::optional<QString> edit_note(const QString& title, const QString& note) override {
        calls << "edit_note " + title + " [" + note + "]";
        return typed_note;
    }
    void show_order(int order_id) override {
        // Records state->interface at call time, which is how tests see the work mode an order is
        // opened in; state must be set first, as SetUp does.
        calls << "show_order " + QString::number(order_id) + " mode " + QString::number(state->interface);
    }
    void more_options(const cash_order_row* row, bool cashier_mode) override {
        // A null row records as order 0.
        calls << QString("more_options %1 %2").arg(row ? row->order_id : 0).arg(cashier_mode);
    }
    QString print_report(const QString& kind) override {
        // screen may be null. " (locked)" is appended when the total report button is disabled
        // while printing.
        calls << "print_report " + kind +
                     (screen && !screen->control("btn_total_report").enabled ? " (locked)" : "");
        // Kinds with no entry answer "ok".
        return reports.value(kind, "ok");
    }
    QString print_total_report() override {
        calls << "print_total_report";
        return "ok";
    }
    // Display lines are kept apart from calls, so call lists stay free of them.
    void show_on_display(const QString& up, const QString& down) override { display << up + " | " + down; }
    void check_cloud() override { calls << "check_cloud"; }
    void main_timer_once() override { calls << "main_timer_once"; }

    // Both pointers are set by the fixture: state in SetUp, screen in open_screen.
    app_state* state = nullptr;
    const TFM_CASH* screen = nullptr;
    bool pays = true;
    // Against a 300 order, 500 handed over gives a change of 200.
    double handed_over = 500;
    QString fiscal_result = "ok";
    // Left empty, each of these answers as if the window were cancelled.
    std::optional<chosen_employee> pick;
    std::optional<QString> typed_note;
    QHash<QString, QString> reports;
    QStringList calls;
    QStringList display;
};

// The payment outlet of PaymentDbTest with the cashier Анна (employee 5) in work mode 2, the open shift 10,
// the hall links, suspicious actions and key bindings; the windows and rights are recorded.
class CashScreenTest : public PaymentDbTest {
protected:
    // Employee 8 exists so a case can choose a second employee. Work mode 2 is the cashier's
    // starting interface.
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_object_design_link", "z_strange_actions", "c_key_bindings"});
        exec("INSERT INTO s_employee (id, name) VALUES (8, 'Борис')");
        state.interface = 2;
        ports.state = &state;
    }
    void TearDown() override {
        // The screen holds *work, so it is destroyed before the base fixture tears the database
        // down.
        screen.reset();
        PaymentDbTest::TearDown();
    }
    // A fresh screen opened in the mode, nothing shown or called yet.
    TFM_CASH& open_screen(bool cashier_mode = true, bool embedded = false) {
        // Replacing the pointer destroys any previous screen. ports.screen is set before open so
        // reports printed meanwhile see the new screen.
        screen = std::make_unique<TFM_CASH>(*work);
        ports.screen = screen.get();
        screen->open(cashier_mode, embedded);
        // Cleared after open, so messages and calls made while opening are not counted.
        dialogs->forget();
        ports.calls.clear();
        ports.display.clear();
        followups.calls.clear();
        prints.calls.clear();
        return *screen;
    }
    // An order of the open shift worth 300 (one line); printed as asked, of `employee`.
    int add_order(int printed, const QVariant& employee = 5) {
        // save fills the order from the header; printed and employeeid are then set by a direct
        // update.
        order_header_struct header = new_header();
        header.total_sum = 300;
        const int id = save(header, {line(101, 1, 300)});
        EXPECT_GT(id, 0);
        exec("UPDATE d_order SET printed = ?, employeeid = ? WHERE id = ?", {printed, employee, id});
        return id;
    }
    QVariant order_value(int id, const QString& column) {
        // The column name is pasted into the statement, so only fixed column names belong here.
        return value("SELECT " + column + " FROM d_order WHERE id = ?", {id});
    }
    QStringList strange_actions() {
        QStringList rows;
        QSqlQuery query = exec("SELECT action, orderid, order_value FROM z_strange_actions ORDER BY id");
        while (query.next()) {
            // The value goes through QString::number(double), so 300.0 reads "300".
            rows << query.value(0).toString() + " " + query.value(1).toString() + " " +
                        QString::number(query.value(2).toDouble());
        }
        return rows;
    }
    // The action log's entries about bills unlocked and locked.
    QStringList lock_log() { return action_log().filter(QRegularExpression("^6:")); }
    void clear_logs() {
        exec("DELETE FROM z_strange_actions");
        // The action log lives in the logs database, so it goes through base->dbLogs().
        QSqlQuery(base->dbLogs()).exec("DELETE FROM z_logs");
    }

    RecordingCashPorts ports;
    ScriptedRights rights;
    RecordingFollowUps followups;
    RecordingPaymentPrints prints;
    RecordingSettlement settlement;
    std::unique_ptr<TFM_CASH> screen;
};
BRISOLA_ON_ENGINES(CashScreenTest);

// Walks every named control in control_captions order, so callers sort before comparing.
QStringList visible_buttons(const TFM_CASH& screen) {
    QStringList names;
    for (const auto& [name, caption] : TFM_CASH::control_captions()) {
        if (screen.control(name).visible) {
            names << name;
        }
    }
    return names;
}

TEST_P(CashScreenTest, OpeningLaysOutTheScreenForTheModeTheRegistrarAndTheShift) {
    const QStringList common = {"btn_total_report",  "btn_note",    "btn_show_order",
                                "btn_other_reports", "btn_options", "btn_exit",
                                "btn_unpaid",        "btn_paid",    "btn_all"};
    const QStringList cashier = {"btn_open_change", "btn_close_change", "btn_pay_order", "btn_cash",
                                 "btn_pre_pay"};
    struct Case {
        const char* name;
        bool cashier_mode;
        int use_FR, which_fr_use;
        bool chat;
        QStringList extra;  // shown besides the common buttons
    };
    // In these cases which_fr_use 99 with use_FR 1 adds the Z report button on top of the X
    // report. chat alone adds btn_chat in either mode.
    const Case cases[] = {
        {"cashier, no registrar", true, 0, 99, false, cashier},
        {"cashier, registrar", true, 1, 0, false, cashier + QStringList{"btn_x_report"}},
        {"cashier, online register, chat", true, 1, 99, true,
         cashier + QStringList{"btn_x_report", "btn_z_report", "btn_chat"}},
        {"viewing, online register", false, 1, 99, false, {"btn_x_report", "btn_z_report"}},
        {"viewing, chat", false, 0, 0, true, {"btn_chat"}},
    };
    // A fixed clock makes time_text exact; the expected text drops the seconds and has no leading
    // zero on day or month.
    clock->set(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 40)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.use_FR = c.use_FR;
        config.which_fr_use = c.which_fr_use;
        config.chat = c.chat;
        TFM_CASH& cash = open_screen(c.cashier_mode);
        QStringList expected = common + c.extra;
        QStringList shown = visible_buttons(cash);
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(cash.employee_text, "Сотрудник: Анна");
        EXPECT_EQ(cash.time_text, "5.3.2026 09:07");
        // Every screen opens on the unpaid filter.
        EXPECT_EQ(cash.filter(), cash_filter::unpaid);
        EXPECT_EQ(cash.cashier_mode(), c.cashier_mode);
        EXPECT_TRUE(cash.clock_timer.isActive());
        EXPECT_EQ(cash.clock_timer.interval(), 1000);
        EXPECT_TRUE(cash.list_timer.isActive());
        EXPECT_EQ(cash.list_timer.interval(), 10000);
    }

    // Exactly one of opening and closing is offered, by the shift's state; no shift counts as closed.
    struct ShiftCase {
        const char* name;
        const char* shift;  // statement run before opening, nullptr: the open shift 10
        bool open_enabled;
    };
    const ShiftCase shifts[] = {
        {"open", nullptr, false},
        {"closed", "UPDATE d_changes SET closed = 1", true},
        {"none", "DELETE FROM d_changes", true},
    };
    // The statements persist from pass to pass: "closed" updates shift 10 and "none" then deletes
    // it.
    for (const ShiftCase& c : shifts) {
        SCOPED_TRACE(c.name);
        if (c.shift) {
            exec(c.shift);
        }
        TFM_CASH& cash = open_screen();
        EXPECT_EQ(cash.control("btn_open_change").enabled, c.open_enabled);
        EXPECT_EQ(cash.control("btn_close_change").enabled, !c.open_enabled);
    }
    // Checked after the last pass, which had no shift.
    EXPECT_EQ(screen->period_text, "--.--.--");
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(CashScreenTest, PayingRefusesAnOrderThatCannotBePaid) {
    struct Case {
        const char* name;
        // printed -1 inserts no order at all.
        int printed, closed;  // -1: no order
        bool cashier_mode;
        int interface;
        QStringList shown;
    };
    const Case cases[] = {
        {"no order", -1, 0, true, 2, {"Выберите счет..."}},
        {"paid", 1, 1, true, 2, {"Счет оплачен!"}},
        {"unprinted", 0, 0, true, 2, {"Счет не распечатан!"}},
        {"viewing mode", 1, 0, false, 5, {}},
        {"hall administrator", 1, 0, true, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM d_order");
        if (c.printed >= 0) {
            const int id = add_order(c.printed);
            exec("UPDATE d_order SET closed = ? WHERE id = ?", {c.closed, id});
        }
        // Work mode 5 refuses silently in both modes: no message, no window.
        state.interface = c.interface;
        TFM_CASH& cash = open_screen(c.cashier_mode);
        // The all filter lists the paid order, so it can be selected.
        cash.set_filter(cash_filter::all);
        cash.btn_pay_orderClick();
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_TRUE(ports.calls.isEmpty()) << ports.calls.join("|").toStdString();
        // Only the order a case marked paid is closed; a refused payment closes nothing.
        EXPECT_EQ(count_rows("d_order", "closed = 1"), c.closed == 1 ? 1 : 0);
    }
}

TEST_P(CashScreenTest, AnOrderWithoutEmployeeIsPaidOnlyAfterTheQuestion) {
    struct Case {
        const char* name;
        bool yes;
        std::optional<chosen_employee> pick;
        bool paid;
        int employee_after;
    };
    const Case cases[] = {
        {"no", false, std::nullopt, false, 0},
        {"yes, Борис chosen", true, chosen_employee{8, "Борис"}, true, 8},
        {"yes, none chosen", true, std::nullopt, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An order printed but with employee 0.
        const int id = add_order(1, 0);
        TFM_CASH& cash = open_screen();
        ASSERT_NE(cash.selected(), nullptr);
        ASSERT_EQ(cash.selected()->order_id, id);
        ports.pick = c.pick;
        // The answer is tied to this question's text, so an unexpected question gets none.
        dialogs->answer(c.yes, "За данным счетом сотрудник не закреплен! Хотите выбрать сотрудника?");
        cash.btn_pay_orderClick();
        EXPECT_EQ(order_value(id, "closed").toInt(), c.paid ? 1 : 0)
            << dialogs->shown().join("|").toStdString();
        EXPECT_EQ(order_value(id, "employeeid").toInt(), c.employee_after);
        EXPECT_EQ(ports.calls.contains("choose_employee"), c.yes);
        // "yes, none chosen" still opens the payment window and pays with employee 0.
        EXPECT_EQ(ports.calls.contains("pay_window pay " + QString::number(id) + " lines 1"), c.yes);
        exec("DELETE FROM d_order");
    }
}

TEST_P(CashScreenTest, APaymentIsRecordedOnceAndFollowedByLogDisplayTableAndPaidBill) {
    // Switches on the loyalty plug-in, the customer display, table design and the paid bill print.
    // The bill print is then made to fail.
    config.loyalty_plg = true;
    config.displ_b = 1;
    config.useTableDesign = 1;
    config.printorderpay = 1;
    prints.paid_bill_result = "нет бумаги";
    const int other = add_order(0);
    const int id = add_order(1);
    exec("INSERT INTO t_object_design_link (orderid, objectid) VALUES (?, 4), (?, 6)", {id, other});
    TFM_CASH& cash = open_screen();
    // The selection moves away and back; the assert pins it to the printed order.
    cash.select_row(1);
    cash.select_row(0);
    ASSERT_EQ(cash.selected()->order_id, id);

    cash.btn_pay_orderClick();
    const QString n = QString::number(id);
    EXPECT_EQ(order_value(id, "closed").toInt(), 1);
    EXPECT_EQ(count_rows("d_order", "closed = 1"), 1);
    EXPECT_EQ(ports.calls, (QStringList{"pay_window pay " + n + " lines 1", "fiscal " + n + " sale"}));
    // Change is 500 handed over minus 300 due = 200.
    EXPECT_EQ(ports.display, (QStringList{"Сумма к оплате: | 300.00", "Внесено:500.00 | Сдача:200.00"}));
    EXPECT_EQ(followups.calls, QStringList{"set_request_status " + n + " 3"});
    // One row per suspicious action, in order: action, order id and value.
    EXPECT_EQ(strange_actions(), (QStringList{"1 " + n + " 300", "9 " + n + " 300"}));
    // Only the unlock is logged; a paid order is not locked again.
    EXPECT_EQ(lock_log(), QStringList{"6:Счет под номером №" + order_value(id, "idout").toString() +
                                      " был разблокирован... Анна"});
    // Only the paid order's link is removed; the other order keeps its link.
    EXPECT_EQ(count_rows("t_object_design_link", "orderid = " + n), 0);
    EXPECT_EQ(count_rows("t_object_design_link"), 1);
    EXPECT_EQ(prints.calls, QStringList{"print_ord_pay " + n});
    // The print failure comes after the save, and the order stays paid.
    EXPECT_EQ(
        dialogs->shown(),
        QStringList{"Счет был сохранен! Но произошла ошибка при печати счета об оплате!\r\nнет бумаги"});
    // The list is read again: only the other order is left unpaid.
    ASSERT_EQ(cash.rows().size(), 1);
    // Re-read under the unpaid filter, the list holds only the other order.
    EXPECT_EQ(cash.rows()[0].order_id, other);
}

TEST_P(CashScreenTest, AnUnpaidOrderIsLockedAgainAfterTheLoyaltyUnlock) {
    struct Case {
        const char* name;
        bool loyalty;
        bool window_pays;
        QString fiscal;
        QString settlement_refuses;
        QStringList shown;
    };
    // Each case fails at a different step: window, fiscal receipt, or settlement refusing
    // certificates. The last case shows that without the plug-in nothing is unlocked.
    const Case cases[] = {
        {"window cancelled", true, false, "ok", "", {}},
        {"fiscal failure", true, true, "Ошибка ФР", "", {"Ошибка ФР"}},
        {"certificate refused", true, true, "ok", "certificates", {"Сертификат не действителен!"}},
        {"window cancelled, no plug-in", false, false, "ok", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.loyalty_plg = c.loyalty;
        ports.pays = c.window_pays;
        ports.fiscal_result = c.fiscal;
        settlement.refuses = c.settlement_refuses;
        exec("DELETE FROM d_order");
        // Logs are cleared each pass because lock_log and strange_actions are compared as exact
        // lists.
        clear_logs();
        const int id = add_order(1);
        const QString number = order_value(id, "idout").toString();
        TFM_CASH& cash = open_screen();
        cash.btn_pay_orderClick();
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(order_value(id, "closed").toInt(), 0);
        EXPECT_EQ(order_value(id, "printed").toInt(), 1);
        // No price type rows are left behind by a payment that failed.
        EXPECT_EQ(count_rows("t_order_price_type"), 0);
        EXPECT_TRUE(prints.calls.isEmpty());
        if (c.loyalty) {
            // With the plug-in, every failed attempt unlocks and then locks the bill again,
            // leaving one suspicious action row.
            EXPECT_EQ(lock_log(),
                      (QStringList{"6:Счет под номером №" + number + " был разблокирован... Анна",
                                   "6:Счет под номером №" + number + " был заблокирован... Анна"}));
            EXPECT_EQ(strange_actions(), QStringList{"1 " + QString::number(id) + " 300"});
        } else {
            EXPECT_TRUE(lock_log().isEmpty());
        }
    }
    // Paying again works.
    config.loyalty_plg = false;
    ports.pays = true;
    ports.fiscal_result = "ok";
    settlement.refuses.clear();
    // screen is the last pass's screen, still showing that pass's unpaid order, which now gets
    // paid.
    screen->btn_pay_orderClick();
    EXPECT_EQ(count_rows("d_order", "closed = 1"), 1);
}

TEST_P(CashScreenTest, APrepaymentIsTakenThroughThePrepayWindow) {
    const int printed = add_order(1);
    const int open = add_order(0);
    TFM_CASH& cash = open_screen();
    ASSERT_EQ(cash.rows().size(), 2);
    // Row order is not fixed, so the printed order is found by id.
    cash.select_row(cash.rows()[0].order_id == printed ? 0 : 1);
    cash.btnPrePayClick();
    // Compared verbatim against the screen's message text. A printed order opens no window.
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет распетан!"});
    EXPECT_TRUE(ports.calls.isEmpty());

    cash.select_row(cash.rows()[0].order_id == open ? 0 : 1);
    cash.btnPrePayClick();
    EXPECT_EQ(ports.calls, QStringList{"pay_window prePay " + QString::number(open) + " lines 1"});
    // The 500 reported by the window is saved as the client's sum, while the order stays open.
    EXPECT_EQ(order_value(open, "sumfromclient").toDouble(), 500);
    EXPECT_EQ(order_value(open, "closed").toInt(), 0);
    EXPECT_EQ(cash.selected()->order_id, open) << "the list is read again, keeping the order";
    EXPECT_EQ(cash.selected()->status, "Предоплата");
}

TEST_P(CashScreenTest, ReportsPassTheirRightsAndShowWhatFailed) {
    struct Case {
        const char* name;
        // A pointer to member lets one table drive different buttons.
        void (TFM_CASH::*button)();
        QString refused;
        QString result;
        QStringList rights, calls, shown;
    };
    const Case cases[] = {
        {"X refused", &TFM_CASH::btn_x_reportClick, "view_x_report", "ok", {"view_x_report"}, {}, {}},
        {"X printed", &TFM_CASH::btn_x_reportClick, "", "ok", {"view_x_report"}, {"print_report x_rep"}, {}},
        {"X failed",
         &TFM_CASH::btn_x_reportClick,
         "",
         "Нет связи с ФР",
         {"view_x_report"},
         {"print_report x_rep"},
         {"Нет связи с ФР"}},
        {"total refused",
         &TFM_CASH::btn_total_reportClick,
         "view_total_report",
         "ok",
         {"view_total_report pwdReportItogoviyReport \"Итоговый отчет\""},
         {},
         {}},
        {"total printed, the button locked meanwhile",
         &TFM_CASH::btn_total_reportClick,
         "",
         "ok",
         {"view_total_report pwdReportItogoviyReport \"Итоговый отчет\""},
         {"print_report total (locked)"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFM_CASH& cash = open_screen();
        // With an empty c.refused the list holds only an empty name, which denies no real right.
        rights.refused = QStringList{c.refused};
        rights.calls.clear();
        // Both report kinds answer the same result.
        ports.reports = {{"x_rep", c.result}, {"total", c.result}};
        (cash.*c.button)();
        EXPECT_EQ(rights.calls, c.rights);
        EXPECT_EQ(ports.calls, c.calls);
        EXPECT_EQ(dialogs->shown(), c.shown);
        // After each report the button is enabled again, even though print_report saw it disabled
        // while printing.
        EXPECT_TRUE(cash.control("btn_total_report").enabled);
    }
}

TEST_P(CashScreenTest, ClosingTheShiftTakesTheZReportFirstAndTheTotalReportOnlyWithoutPassword) {
    struct Case {
        const char* name;
        const char* password;  // nullptr: NULL
        QString z_result;
        bool embedded;
        bool closes;
        QStringList calls;
    };
    // A failed Z report stops before the total report and the timer. A set password skips the
    // total report. An embedded screen skips main_timer_once and is never finished. "Null" is
    // handled like NULL.
    const Case cases[] = {
        {"Z report fails", "", "Бумага закончилась", false, false, {"check_cloud", "print_report z_rep"}},
        {"no password",
         nullptr,
         "ok",
         false,
         true,
         {"check_cloud", "print_report z_rep", "print_total_report", "main_timer_once"}},
        {"password Null",
         "Null",
         "ok",
         false,
         true,
         {"check_cloud", "print_report z_rep", "print_total_report", "main_timer_once"}},
        {"password set",
         "c4ca4238",
         "ok",
         false,
         true,
         {"check_cloud", "print_report z_rep", "main_timer_once"}},
        {"embedded", "", "ok", true, true, {"check_cloud", "print_report z_rep", "print_total_report"}},
    };
    config.use_FR = 1;
    config.zreportonclose = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shift 10 is reopened each pass because earlier passes close it.
        exec("UPDATE d_changes SET closed = 0, dtclosed = NULL WHERE id = 10");
        exec("UPDATE s_automated_point SET pwdReportItogoviyReport = ? WHERE id = 1",
             {c.password ? QVariant(c.password) : QVariant()});
        TFM_CASH& cash = open_screen(true, c.embedded);
        ports.reports = {{"z_rep", c.z_result}};
        dialogs->answer(true, "Хотите закрыть смену?");
        cash.btn_close_changeClick();
        EXPECT_EQ(ports.calls, c.calls);
        EXPECT_EQ(base->get_change_status(), c.closes ? 1 : 0);
        // The screen finishes only when the shift closed and it is not embedded, and its clock
        // timer stops with it.
        EXPECT_EQ(cash.finished(), c.closes && !c.embedded);
        EXPECT_EQ(cash.clock_timer.isActive(), !cash.finished());
        // The opening and closing buttons swap only when the close went through.
        EXPECT_EQ(cash.control("btn_open_change").enabled, c.closes);
        EXPECT_EQ(cash.control("btn_close_change").enabled, !c.closes);
        if (!c.closes) {
            EXPECT_EQ(dialogs->shown(),
                      (QStringList{"Хотите закрыть смену?", "Ошибка печати Z-Отчета! Бумага закончилась"}));
        }
    }
}

TEST_P(CashScreenTest, TheOnlineRegisterZReportClosesTheShiftOnce) {
    struct Case {
        const char* name;
        int use_FR;
        QString z_result;
        bool closes;
        QStringList shown, calls;
    };
    const Case cases[] = {
        {"register closes its day",
         1,
         "ok",
         true,
         {"Хотите закрыть смену WEB-Kassa?"},
         {"print_report z_rep", "print_total_report"}},
        {"register fails",
         1,
         "Нет связи",
         false,
         {"Хотите закрыть смену WEB-Kassa?", "Ошибка печати Z-Отчета! Нет связи"},
         {"print_report z_rep"}},
        {"no register", 0, "ok", true, {"Хотите закрыть смену WEB-Kassa?"}, {"print_total_report"}},
    };
    // which_fr_use 99 makes the register the online one that has btn_z_report.
    config.which_fr_use = 99;
    config.zreportonclose = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.use_FR = c.use_FR;
        exec("UPDATE d_changes SET closed = 0, dtclosed = NULL WHERE id = 10");
        TFM_CASH& cash = open_screen();
        ports.reports = {{"z_rep", c.z_result}};
        // Queued for the register's closing question.
        dialogs->answer(true, "WEB-Kassa");
        cash.btn_z_reportClick();
        EXPECT_EQ(dialogs->shown(), c.shown);
        EXPECT_EQ(ports.calls, c.calls);
        EXPECT_EQ(base->get_change_status(), c.closes ? 1 : 0);
    }

    // The shift's refusals come before the question: the register's day is never closed for a shift
    // that then stays open. An unpaid order first, then a paid order without an employee.
    config.use_FR = 1;
    exec("UPDATE d_changes SET closed = 0, dtclosed = NULL WHERE id = 10");
    // A printed order left unpaid, enough to block the close.
    add_order(1);
    TFM_CASH& cash = open_screen();
    cash.btn_z_reportClick();
    EXPECT_EQ(dialogs->shown(), QStringList{"Нельзя закрыть смену, если есть неоплаченные счета! "});
    EXPECT_TRUE(ports.calls.isEmpty());
    // Now paid but without an employee, the next refusal in line.
    exec("UPDATE d_order SET closed = 1, employeeid = 0");
    TFM_CASH& again = open_screen();
    again.btn_z_reportClick();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().first().startsWith("В смене есть счета без сотрудников!"));
    EXPECT_TRUE(ports.calls.isEmpty());
    EXPECT_EQ(base->get_change_status(), 0);
}

TEST_P(CashScreenTest, TheShiftNoteIsEditedOrKept) {
    exec("UPDATE d_changes SET note = 'Сдать ключи' WHERE id = 10");
    TFM_CASH& cash = open_screen();
    // With no typed note the editor answers as cancelled and the stored note is kept.
    cash.btn_noteClick();
    EXPECT_EQ(ports.calls, QStringList{"edit_note Примечание к смене [Сдать ключи]"});
    EXPECT_EQ(value("SELECT note FROM d_changes WHERE id = 10").toString(), "Сдать ключи");

    // The quotes must come back exactly as typed.
    ports.typed_note = "Касса 'сверена'";
    cash.btn_noteClick();
    EXPECT_EQ(value("SELECT note FROM d_changes WHERE id = 10").toString(), "Касса 'сверена'");
    EXPECT_TRUE(dialogs->shown().isEmpty());
}

TEST_P(CashScreenTest, ViewingAnOrderOpensItInTheRightWorkModeAndRestoresIt) {
    struct Case {
        const char* name;
        bool cashier_mode;
        int can_change;
        int interface_before;
        QString opened_in;
        int interface_after;
    };
    // A cashier allowed to edit opens the order in mode 3; otherwise the current mode is kept.
    // Either way the mode is put back afterwards.
    const Case cases[] = {
        {"cashier may edit", true, 1, 2, "3", 2},
        {"cashier may not edit", true, 0, 2, "2", 2},
        {"viewing mode", false, 1, 5, "5", 5},
    };
    const int id = add_order(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.cash_can_change_order = c.can_change;
        state.interface = c.interface_before;
        TFM_CASH& cash = open_screen(c.cashier_mode);
        cash.btn_show_orderClick();
        EXPECT_EQ(ports.calls, QStringList{"show_order " + QString::number(id) + " mode " + c.opened_in});
        EXPECT_EQ(state.interface, c.interface_after);
    }
    exec("DELETE FROM d_order");
    TFM_CASH& cash = open_screen();
    cash.btn_show_orderClick();
    // With no order selected, a message is shown and no window opens.
    EXPECT_EQ(dialogs->shown(), QStringList{"Выберите счет..."});
    EXPECT_TRUE(ports.calls.isEmpty());
}

TEST_P(CashScreenTest, KeysRunTheScreensBindings) {
    // Writes the key bindings, so F2 and ESC reach the screen's handlers.
    ensure_key_bindings(db());
    const int id = add_order(1);
    TFM_CASH& cash = open_screen();
    cash.key_pressed(113);  // F2
    EXPECT_EQ(ports.calls, QStringList{"show_order " + QString::number(id) + " mode 2"});
    // run_action is true for a handler the screen has and false for an unknown name.
    EXPECT_TRUE(cash.run_action("btn_optionsClick"));
    EXPECT_FALSE(cash.run_action("btn_payClick"));
    EXPECT_FALSE(cash.finished());
    cash.key_pressed(27);  // ESC
    EXPECT_TRUE(cash.finished());
    // Finishing also stops the list timer.
    EXPECT_FALSE(cash.list_timer.isActive());
}

}  // namespace
