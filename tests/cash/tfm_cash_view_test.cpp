/*
 * Checks the cash screen's Qt view against the TFM_CASH screen model on orders seeded by the
 * fixture. It covers the grid's rows and colours under each filter, which buttons show and are
 * enabled per mode and registrar setting, and how touches, keys and exit reach the screen. Each
 * test opens a TFM_CASH through open_screen first, then builds a TFM_CASH_View over it by
 * reference. RecordingCashPorts stands in for the windows the buttons open, so a press can be
 * checked by the text it appends rather than by a dialog.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <memory>
#include <optional>

#include "cash/cash_screen_ports.h"
#include "cash/gui/cash_screen_dialog.h"
#include "cash/tfm_cash.h"
#include "cash/tfm_cash_view.h"
#include "sales/order_db_fixture.h"

namespace {

// Records which of the windows the screen's buttons opened; every window is cancelled.
class RecordingCashPorts : public cash_screen_ports {
public:
    // Registration lasts exactly as long as this object: the destructor installs nullptr, so an
    // instance must outlive every press it is meant to record.
    RecordingCashPorts() { install_cash_screen_ports(this); }
    ~RecordingCashPorts() override { install_cash_screen_ports(nullptr); }
    // Returning nullopt makes every note edit look cancelled; only the title is kept, so a test
    // can tell which note was asked for.
    std::optional<QString> edit_note(const QString& title, const QString&) override {
        calls.append("edit_note " + title);
        return std::nullopt;
    }
    void show_order(int order_id) override { calls.append("show_order " + QString::number(order_id)); }
    void cash_operations() override { calls.append("cash_operations"); }
    // A null row is recorded as "more_options " followed by an empty id, so a press with nothing
    // selected is still visible in calls.
    void more_options(const cash_order_row* row, bool) override {
        calls.append("more_options " + (row ? row->visible_id : QString()));
    }
    void other_reports() override { calls.append("other_reports"); }

    QStringList calls;
};

// Shift 10 of the outlet holds one order in each state, the newest without employee; an order of an
// older shift must never show.
class CashViewTest : public OrderDbTest {
protected:
    // When the base fixture skips or fails, seeding stops at once so no exec runs against a
    // missing database.
    void SetUp() override {
        OrderDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"t_object_design_link", "t_order_price_type", "z_manage_msg", "z_strange_actions",
                     "c_key_bindings"});
        state.interface = 2;
        // Opens shift 10 for employee 5; the grid's employee label and period line are taken from
        // this row.
        exec("UPDATE d_changes SET dtopen = '2026-12-14 09:00:00', employeeid = 5 WHERE id = 10");
        exec("INSERT INTO s_types_of_payment (id, name) VALUES (1, 'Наличные')");
        // К-0 belongs to shift 9, so no filter may ever list it; К-1 to К-4 are open, printed,
        // prepaid with 50 and printed-and-closed with 100, and К-5 has employee 0.
        add_order("К-0", 9, 0, 0, 0, 5);
        add_order("К-1", 10, 0, 0, 0, 5);
        add_order("К-2", 10, 1, 0, 0, 5);
        add_order("К-3", 10, 0, 0, 50, 5);
        add_order("К-4", 10, 1, 1, 100, 5);
        add_order("К-5", 10, 0, 0, 0, 0);
    }
    // Every order uses client 7, total 100, point 1 and workplace 2; paymentid is 1 only for
    // closed orders and NULL otherwise, which matches the single payment type inserted above.
    void add_order(const QString& idout, int change_id, int printed, int closed, double from_client,
                   int employee) {
        exec(
            "INSERT INTO d_order (idout, changeid, printed, closed, sumfromclient, employeeid, clientid, "
            "totalsum, paymentid, idautomated_point, wpid) VALUES (?, ?, ?, ?, ?, ?, 7, 100, ?, 1, 2)",
            {idout, change_id, printed, closed, from_client, employee, closed ? QVariant(1) : QVariant()});
    }
    // cashier_mode is passed to open and decides which cashier buttons the view shows; the screen
    // is returned by unique_ptr so the view can hold a plain reference for the test's lifetime.
    std::unique_ptr<TFM_CASH> open_screen(bool cashier_mode) {
        auto screen = std::make_unique<TFM_CASH>(*work);
        screen->open(cashier_mode);
        return screen;
    }
    // The visible numbers of the grid's rows, top to bottom.
    static QStringList numbers(const QTableWidget& grid) {
        // The column is found by its caption, so the helper keeps working if the column order
        // changes.
        const int column = static_cast<int>(TFM_CASH::columns().indexOf("Номер"));
        QStringList result;
        for (int row = 0; row < grid.rowCount(); ++row) {
            result.append(grid.item(row, column)->text());
        }
        return result;
    }
    // Returns -1 when the number is not in the grid; callers assert the row is non-negative before
    // using it.
    static int row_of(const QTableWidget& grid, const QString& number) {
        return static_cast<int>(numbers(grid).indexOf(number));
    }
    static QColor background(const QTableWidget& grid, int row, int column) {
        return grid.item(row, column)->background().color();
    }
};
// Every TEST_P of this fixture runs once per database engine.
BRISOLA_ON_ENGINES(CashViewTest);

TEST_P(CashViewTest, GridShowsTheShiftsOrdersByFilterColouredByStatus) {
    std::unique_ptr<TFM_CASH> screen = open_screen(true);
    TFM_CASH_View view(*screen);
    QTableWidget& grid = *view.grid();
    EXPECT_EQ(grid.objectName(), "grid_orders");
    EXPECT_EQ(view.findChild<QLabel*>("lbl_employee")->text(), "Сотрудник: Анна");
    const QString period = view.findChild<QLabel*>("lbl_period")->text();
    EXPECT_TRUE(period.startsWith("ОТ: ") && period.endsWith(" ДО: --:--:--")) << period.toStdString();
    EXPECT_FALSE(view.findChild<QLabel*>("lbl_time")->text().isEmpty());

    // Touching a filter reads the list again: an order saved since the screen opened shows up.
    add_order("К-6", 10, 0, 0, 0, 5);
    struct Case {
        const char* filter;
        QStringList numbers;
    };
    // Rows are newest first. Unpaid keeps everything not closed, paid keeps only the closed К-4,
    // and all keeps both; К-0 of shift 9 appears under none of them.
    const Case cases[] = {
        {"btn_unpaid", {"К-6", "К-5", "К-3", "К-2", "К-1"}},
        {"btn_paid", {"К-4"}},
        {"btn_all", {"К-6", "К-5", "К-4", "К-3", "К-2", "К-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        view.button(c.filter)->click();
        EXPECT_EQ(numbers(grid), c.numbers);
        // The three filters behave as one exclusive group: after each click only the clicked
        // button is checked.
        for (const char* filter : {"btn_unpaid", "btn_paid", "btn_all"}) {
            EXPECT_EQ(view.button(filter)->isChecked(), QString(filter) == c.filter) << filter;
        }
        // The grid must mirror the model row for row and cell for cell, with TFM_CASH::cells as
        // the single source of each cell's text.
        ASSERT_EQ(grid.rowCount(), screen->rows().size());
        for (int row = 0; row < grid.rowCount(); ++row) {
            const QStringList cells = TFM_CASH::cells(screen->rows()[row]);
            for (int column = 0; column < cells.size(); ++column) {
                EXPECT_EQ(grid.item(row, column)->text(), cells[column]);
            }
        }
    }

    // Each state has a colour of its own across the whole row; the employee cell of the order without
    // employee, and only that cell, is purple.
    const int status = static_cast<int>(TFM_CASH::columns().indexOf("Статус"));
    // The status and employee columns are also looked up by caption, as in numbers.
    const int employee = static_cast<int>(TFM_CASH::columns().indexOf("Сотрудник"));
    const struct {
        const char* number;
        const char* status;
    } states[] = {{"К-1", "Открыт"}, {"К-2", "Распечатан"}, {"К-3", "Предоплата"}, {"К-4", "Оплачен"}};
    // Each state's row colour, as RGB, is collected so that no two states may share one.
    QList<QRgb> seen;
    for (const auto& s : states) {
        SCOPED_TRACE(s.number);
        const int row = row_of(grid, s.number);
        ASSERT_GE(row, 0);
        EXPECT_EQ(grid.item(row, status)->text(), s.status);
        // Column 0 gives the row's colour, and every other column of that row must match it.
        const QColor colour = background(grid, row, 0);
        EXPECT_FALSE(seen.contains(colour.rgb()));
        seen.append(colour.rgb());
        for (int column = 0; column < grid.columnCount(); ++column) {
            EXPECT_EQ(background(grid, row, column), colour) << column;
        }
    }
    // The hue must lie between 270 and 320 degrees; a grey colour, whose hue() is -1, fails this
    // check.
    const QColor purple = cash_no_employee_colour();
    EXPECT_TRUE(purple.hue() >= 270 && purple.hue() <= 320);
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            // Exactly one cell may be purple: the employee cell of К-5; any other purple cell, or
            // a К-5 employee cell of another colour, fails.
            const bool missing = numbers(grid)[row] == "К-5" && column == employee;
            EXPECT_EQ(background(grid, row, column) == purple, missing) << row << "," << column;
        }
    }
}

// Each case sets the registrar configuration before opening a fresh screen, so no state carries
// over from the previous case.
TEST_P(CashViewTest, ButtonsFollowTheModeAndTheRegistrar) {
    struct Case {
        const char* name;
        bool cashier;
        int use_fr;
        int fr_kind;
        QStringList shown;
    };
    // Shown in both modes and with any registrar setting; the cashier list is added only when the
    // screen is opened in cashier mode.
    const QStringList always = {"btn_total_report",  "btn_note",    "btn_show_order",
                                "btn_other_reports", "btn_options", "btn_exit",
                                "btn_unpaid",        "btn_paid",    "btn_all"};
    const QStringList cashier = {"btn_open_change", "btn_close_change", "btn_pay_order", "btn_cash",
                                 "btn_pre_pay"};
    // use_fr 0 hides the report buttons even when fr_kind is 99; use_fr 1 with fr_kind 1 adds only
    // the X report, and with fr_kind 99 adds both X and Z.
    const Case cases[] = {
        {"cashier without registrar", true, 0, 0, always + cashier},
        {"cashier, registrar", true, 1, 1, always + cashier + QStringList{"btn_x_report"}},
        {"cashier, online register", true, 1, 99,
         always + cashier + QStringList{"btn_x_report", "btn_z_report"}},
        {"viewing, online register", false, 1, 99, always + QStringList{"btn_x_report", "btn_z_report"}},
        {"viewing without registrar", false, 0, 99, always},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.use_FR = c.use_fr;
        config.which_fr_use = c.fr_kind;
        std::unique_ptr<TFM_CASH> screen = open_screen(c.cashier);
        TFM_CASH_View view(*screen);
        // Every button named in control_captions must exist with its caption; visibility is tested
        // with isVisibleTo because the view is never shown here.
        for (const auto& [name, caption] : TFM_CASH::control_captions()) {
            SCOPED_TRACE(name.toStdString());
            QPushButton* button = view.findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), caption);
            EXPECT_EQ(button->isVisibleTo(&view), c.shown.contains(name));
            EXPECT_EQ(button->isEnabled(), screen->control(name).enabled);
        }
        // The shift is open: only closing it is offered.
        if (c.cashier) {
            // Open and close are enabled in opposite ways, so their states are checked directly in
            // addition to mirroring the model.
            EXPECT_FALSE(view.button("btn_open_change")->isEnabled());
            EXPECT_TRUE(view.button("btn_close_change")->isEnabled());
        }
    }
}

TEST_P(CashViewTest, TouchesKeysAndExitReachTheScreen) {
    // Declared before the screen, so it is destroyed after the screen and view and stays installed
    // for every press.
    RecordingCashPorts ports;
    std::unique_ptr<TFM_CASH> screen = open_screen(true);
    TFM_CASH_View view(*screen);
    QTableWidget& grid = *view.grid();
    // At least three rows are needed because row 2 is selected below.
    ASSERT_GE(grid.rowCount(), 3);

    // Each button runs its own handler; the newest order is selected on opening.
    const struct {
        const char* button;
        const char* call;
    } presses[] = {
        {"btn_options", "more_options К-5"},    {"btn_show_order", "show_order 6"},
        {"btn_cash", "cash_operations"},        {"btn_note", "edit_note Примечание к смене"},
        {"btn_other_reports", "other_reports"},
    };
    // calls is cleared before each press, so each button must produce exactly one call and nothing
    // else.
    for (const auto& press : presses) {
        ports.calls.clear();
        view.button(press.button)->click();
        EXPECT_EQ(ports.calls, QStringList{press.call}) << press.button;
    }

    // A touched row is the screen's selection, and stays selected when the list is read again.
    grid.setCurrentCell(2, 0);
    EXPECT_EQ(screen->selected_row(), 2);
    const QString number = screen->selected()->visible_id;
    // refresh reads the list again; afterwards the grid's current row, the model's selection and
    // the selected order's number must all still agree.
    screen->refresh();
    EXPECT_EQ(grid.currentRow(), screen->selected_row());
    ASSERT_NE(screen->selected(), nullptr);
    EXPECT_EQ(screen->selected()->visible_id, number);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(grid.currentRow(), {}));

    // Keys reach the bindings by the codes the bindings table keeps.
    QList<int> codes;
    // Each key the view receives is handed to the callback as a number; the list is compared in
    // the order the keys were sent, so a dropped or doubled key fails.
    screen->set_key_bindings([&codes](int key) { codes.append(key); });
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F2}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
    }
    EXPECT_EQ(codes, (QList<int>{13, 27, 45, 46, 113}));

    // The screen's own close (a closed shift, or the key bound to "Выход") closes the window.
    view.show();
    screen->btn_exitClick();
    EXPECT_FALSE(view.isVisible());

    // "Выход" ends the modal screen and the call returns.
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == "TFM_CASH" && window->isVisible()) {
                window->findChild<QPushButton*>("btn_exit")->click();
            }
        }
    });
    // run_cash_screen blocks until the window closes and is expected to return 1 after exit.
    EXPECT_EQ(run_cash_screen(*work, true), 1);
    bool shown = false;
    // No TFM_CASH window may remain visible after the modal call returns.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        shown = shown || (window->objectName() == "TFM_CASH" && window->isVisible());
    }
    EXPECT_FALSE(shown);
}

}  // namespace
