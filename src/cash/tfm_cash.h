#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <functional>

#include "app/key_bindings.h"
#include "cash/cash_orders.h"
#include "cash/shift.h"
#include "payment/closing_sequence.h"

class TDM_WORK_BASE;
class cash_screen_ports;

// Visibility and availability of one control, by its object name.
struct cash_control {
    bool visible = true;
    bool enabled = true;
};

// The cash screen: the orders of the current shift, paying and prepaying them, opening and closing the
// shift, the registrar's reports, the shift note, and the cash operations, options and reports windows.
// Cashier mode (work mode 2) may change things; viewing mode (the hall administrator, work mode 5) only
// looks. Holds no widgets; TFM_CASH_View renders its state.
//
// Controls (object name, caption): btn_open_change "Открыть смену", btn_close_change "Закрыть смену",
// btn_pay_order "Оплата", btn_cash "Касса", btn_pre_pay "Предоплата", btn_x_report "X-Report",
// btn_z_report "Z-Report", btn_total_report "Итоговый отчет", btn_note "Примечание к смене",
// btn_show_order "Просмотр", btn_other_reports "Другие отчеты", btn_options "Опции", btn_exit "Выход",
// btn_chat "Чат", the filters btn_unpaid "Неоплаченные", btn_paid "Оплаченные", btn_all "Все"; labels
// lbl_employee, lbl_period, lbl_time; the list grid_orders.
class TFM_CASH : public QObject {
    Q_OBJECT
public:
    explicit TFM_CASH(TDM_WORK_BASE& work, QObject* parent = nullptr);
    ~TFM_CASH() override;

    // Activation: lays the buttons out for the mode and the outlet, shows the operator and the shift,
    // selects the unpaid filter and reads the list. `embedded`: the screen sits inside another screen
    // and stays open after a shift is closed.
    void open(bool cashier_mode, bool embedded = false);
    bool cashier_mode() const { return cashier_mode_; }
    // "Выход" was pressed (or the shift was closed): the window closes.
    bool finished() const { return finished_; }

    // --- What the view shows
    const QHash<QString, cash_control>& controls() const { return controls_; }
    cash_control control(const QString& name) const { return controls_.value(name); }
    static const QList<QPair<QString, QString>>& control_captions();
    QString employee_text;  // "Сотрудник: " + operator
    QString period_text;    // the shift period
    QString time_text;      // the clock, "d.M.yyyy hh:mm"
    cash_filter filter() const { return filter_; }
    const QList<cash_order_row>& rows() const { return rows_; }
    int selected_row() const { return selected_; }
    // The selected order, nullptr when the list is empty.
    const cash_order_row* selected() const;
    // The list's column titles, and the cells of one row.
    static QStringList columns();
    static QStringList cells(const cash_order_row& row);

    // --- The list
    void set_filter(cash_filter filter);
    void select_row(int row);
    // Reads the list again with the current filter, keeping the selected order when it is still there.
    void refresh();

    // --- Buttons, by their handler names (the key bindings of "cash_form" call them by these names)
    void btn_open_changeClick();
    void btn_close_changeClick();
    void btn_pay_orderClick();
    void btnPrePayClick();
    void btn_x_reportClick();
    void btn_z_reportClick();
    void btn_total_reportClick();
    void btn_noteClick();
    void btn_show_orderClick();
    void btn_cashClick();
    void btn_other_reportsClick();
    void btn_optionsClick();
    void btn_chatClick();
    void btn_exitClick();
    // Runs the handler named `action`; false when the screen has none of that name.
    bool run_action(const QString& action);
    // A key (its code in the bindings table, virtual_key_code): its "cash_form" binding runs; `run` replaces
    // the binding table (tests).
    void key_pressed(int key);
    void set_key_bindings(std::function<void(int key)> run) { key_bindings_ = std::move(run); }

    // The clock and the list's re-reading; started by open(), stopped when the screen finishes.
    QTimer clock_timer;
    QTimer list_timer;
    void tick_clock();

signals:
    // The state the view shows changed.
    void changed();
    // Only the clock's text changed: the list is not drawn again for it.
    void clock_changed();
    // The window closes.
    void closed();

private:
    cash_screen_ports& ports() const;
    // The handlers by the names the key bindings use.
    key_action_table key_actions();
    // The shift's period and which of open and close is available.
    void show_shift_state();
    void set_control(const QString& name, bool visible, bool enabled = true);
    // Whether the outlet prints the total report when its shift closes: its password is not set.
    bool total_report_on_close();
    // The reports closing the shift takes; `z_report_taken`: the register's day was closed just before.
    close_change_hooks shift_closing_hooks();
    // The bill's printed mark for the loyalty plug-in: 0 unlocks it, 1 locks it again, in a transaction
    // of its own. False with nothing changed.
    bool set_bill_printed(const cash_order_row& row, int printed);
    // Loads the order, asks the payment window and closes the payment; false when it was not paid.
    bool pay_loaded_order(const cash_order_row& row, order_header_struct& header, double* received,
                          const payment_lock& lock);
    // What follows a committed payment: the request, the log, the display, the table and the paid bill.
    void after_payment(const cash_order_row& row, double received, double total);
    void finish();

    TDM_WORK_BASE& work_;
    bool cashier_mode_ = true;
    bool embedded_ = false;
    bool finished_ = false;
    cash_filter filter_ = cash_filter::unpaid;
    QList<cash_order_row> rows_;
    int selected_ = -1;
    QHash<QString, cash_control> controls_;
    std::function<void(int)> key_bindings_;
};
