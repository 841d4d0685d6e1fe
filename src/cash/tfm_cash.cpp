/*
 * The cashier's order screen: it lists orders by payment filter, keeps the chosen order across
 * timed re-reads, holds the shown and enabled state of each named button, and runs the shift,
 * payment, report, note and window actions behind those buttons and the bound keys. open must run
 * first: it sets the mode, resets the buttons from the mode and configuration, reads the list and
 * starts the clock and list timers; finish stops both and emits closed. Outside windows and
 * devices go through current_cash_screen_ports, database work through the work base's main
 * connection. Each change a view must show emits changed.
 */
#include "cash/tfm_cash.h"

#include <QSqlQuery>
#include <algorithm>

#include "cash/cash_screen_ports.h"
#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/clock.h"
#include "data/error_log.h"
#include "data/outlet_config.h"
#include "data/strange_actions.h"
#include "data/tdm_base.h"
#include "payment/closing_sequence.h"
#include "payment/sales_payment.h"
#include "sales/order_followups.h"
#include "sales/order_loading.h"
#include "sales/pricing_rights.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
const char* const kChooseOrder = "Выберите счет...";
const char* const kLoadFailed = "Произошла непредвиденная ошибка при загрузке шапки счета.";
const char* const kNoteTitle = "Примечание к смене";

// The refresh intervals are ours: the clock shows minutes, so a second is plenty, and the list is read
// again often enough to show other terminals' orders without loading the database.
constexpr int kClockIntervalMs = 1000;
constexpr int kListIntervalMs = 10000;

// The work modes the screen sets for the sales screen it opens.
constexpr int kCashierMode = 2;
constexpr int kWaiterMode = 3;
constexpr int kViewingMode = 5;

// Fixed two decimals with "." as separator, e.g. 1234.5 gives "1234.50"; used for the customer
// display.
QString money_text(double value) {
    return QString::number(value, 'f', 2);
}

// Runs a bound statement on the main connection; the error text, empty on success.
QString run_statement(TDM_WORK_BASE& work, const QString& sql, const QVariantList& values,
                      QVariant* first_value = nullptr) {
    QSqlQuery query(work.base().dbConnect());
    if (!exec_bound(query, sql, values)) {
        return sql_error_text(query.lastError());
    }
    // Only the first row's first column is read; with no row the value is a null QVariant, which
    // reads as an empty string through toString.
    if (first_value) {
        *first_value = query.next() ? query.value(0) : QVariant();
    }
    return QString();
}
}  // namespace

TFM_CASH::TFM_CASH(TDM_WORK_BASE& work, QObject* parent) : QObject(parent), work_(work) {
    clock_timer.setInterval(kClockIntervalMs);
    list_timer.setInterval(kListIntervalMs);
    connect(&clock_timer, &QTimer::timeout, this, &TFM_CASH::tick_clock);
    connect(&list_timer, &QTimer::timeout, this, &TFM_CASH::refresh);
    // Seeds controls_ with a default entry per button name, so lookups by name find an entry even
    // before open.
    for (const auto& [name, caption] : control_captions()) {
        (void)caption;
        controls_.insert(name, cash_control{});
    }
}

TFM_CASH::~TFM_CASH() = default;

cash_screen_ports& TFM_CASH::ports() const {
    return current_cash_screen_ports();
}

void TFM_CASH::set_control(const QString& name, bool visible, bool enabled) {
    controls_[name] = cash_control{visible, enabled};
}

// The order matters: every button is shown first, then the cashier-only ones follow the mode and
// the registrar and chat ones the configuration, and show_shift_state sets which shift button is
// enabled.
void TFM_CASH::open(bool cashier_mode, bool embedded) {
    cashier_mode_ = cashier_mode;
    embedded_ = embedded;
    finished_ = false;
    const ap_config_struct& config = work_.config();
    for (const auto& [name, caption] : control_captions()) {
        (void)caption;
        set_control(name, true);
    }
    for (const char* name :
         {"btn_open_change", "btn_close_change", "btn_pay_order", "btn_cash", "btn_pre_pay"}) {
        set_control(name, cashier_mode);
    }
    // The X report needs use_FR 1; the Z report needs that and which_fr_use 99 as well.
    set_control("btn_x_report", config.use_FR == 1);
    set_control("btn_z_report", config.use_FR == 1 && config.which_fr_use == 99);
    set_control("btn_chat", config.chat);
    employee_text = "Сотрудник: " + work_.state().emp_name;
    show_shift_state();
    tick_clock();
    // With nothing selected, refresh keeps no earlier order and picks the first row.
    selected_ = -1;
    filter_ = cash_filter::unpaid;
    refresh();
    // The timers start after the first read, so the first timed read comes ten seconds after open.
    clock_timer.start();
    list_timer.start();
}

void TFM_CASH::show_shift_state() {
    period_text = get_shift_period_text(work_.base());
    // Anything but an open shift offers opening; opening itself refuses the unknown state.
    const bool open = work_.base().get_change_status() == 0;
    // Exactly one of the two shift buttons is enabled at a time.
    controls_["btn_open_change"].enabled = !open;
    controls_["btn_close_change"].enabled = open;
}

const QList<QPair<QString, QString>>& TFM_CASH::control_captions() {
    // Built once for the process; the constructor and open use only the names, which are the keys
    // of controls_.
    static const QList<QPair<QString, QString>> captions = {
        {"btn_open_change", "Открыть смену"},
        {"btn_close_change", "Закрыть смену"},
        {"btn_pay_order", "Оплата"},
        {"btn_cash", "Касса"},
        {"btn_pre_pay", "Предоплата"},
        {"btn_x_report", "X-Report"},
        {"btn_z_report", "Z-Report"},
        {"btn_total_report", "Итоговый отчет"},
        {"btn_note", "Примечание к смене"},
        {"btn_show_order", "Просмотр"},
        {"btn_other_reports", "Другие отчеты"},
        {"btn_options", "Опции"},
        {"btn_exit", "Выход"},
        {"btn_chat", "Чат"},
        {"btn_unpaid", "Неоплаченные"},
        {"btn_paid", "Оплаченные"},
        {"btn_all", "Все"},
    };
    return captions;
}

const cash_order_row* TFM_CASH::selected() const {
    // A selection beyond the rows, as after a re-read that returned fewer, reads as none.
    return selected_ >= 0 && selected_ < rows_.size() ? &rows_[selected_] : nullptr;
}

QStringList TFM_CASH::columns() {
    return {"Статус", "Номер", "Оплата", "Стол", "Сумма", "Сотрудник", "Клиент"};
}

// Same order as columns(): status, number, payment, table, sum, employee, client.
QStringList TFM_CASH::cells(const cash_order_row& row) {
    return {row.status,    row.visible_id, row.pay_name,   row.table_name,
            row.total_sum, row.emp_name,   row.client_name};
}

void TFM_CASH::set_filter(cash_filter filter) {
    filter_ = filter;
    refresh();
}

void TFM_CASH::select_row(int row) {
    // Clamped into the list: with 5 rows, 9 selects 4 and -3 selects 0; an empty list selects
    // nothing.
    selected_ = rows_.isEmpty() ? -1 : std::clamp(row, 0, static_cast<int>(rows_.size()) - 1);
    emit changed();
}

void TFM_CASH::refresh() {
    // The order id is kept, not the index, because a re-read may order or filter rows differently;
    // 0 means none to keep.
    const int kept_id = selected() ? selected()->order_id : 0;
    QList<cash_order_row> rows;
    QString error;
    if (!query_order(work_, filter_, &rows, &error)) {
        // The timer reads the list every few seconds: a failure is logged, not shown, and the list kept.
        append_error_log("QSqlError", "Ошибка при чтении списка счетов! " + error);
        emit changed();
        return;
    }
    rows_ = rows;
    // The first row unless the kept order is still listed; an order that drops out of the filter,
    // such as one just paid under "unpaid", moves the selection to the first row.
    selected_ = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (kept_id != 0 && rows_[i].order_id == kept_id) {
            selected_ = i;
            break;
        }
    }
    emit changed();
}

// --- The shift

bool TFM_CASH::total_report_on_close() {
    QVariant password;
    const QString error =
        run_statement(work_, "SELECT pwdReportItogoviyReport FROM s_automated_point WHERE id = ?",
                      {work_.state().idap.load()}, &password);
    if (!error.isEmpty()) {
        // Unknown whether the report is protected: it is not printed unasked.
        append_error_log("QSqlError", "Ошибка при чтении пароля итогового отчета! " + error);
        return false;
    }
    const QString text = password.toString();
    // Printed on close only when no password is set: an empty value or the literal text "Null".
    return text.isEmpty() || text == "Null";
}

close_change_hooks TFM_CASH::shift_closing_hooks() {
    close_change_hooks hooks;
    // The close sequence's z flag chooses the "z_rep" or "x_rep" report code.
    hooks.registrar_report = [this](bool z) { return ports().print_report(z ? "z_rep" : "x_rep"); };
    // Left unset when the report is protected or its password could not be read, so no total
    // report is printed on close.
    if (total_report_on_close()) {
        hooks.total_report = [this] { return ports().print_total_report(); };
    }
    return hooks;
}

void TFM_CASH::btn_open_changeClick() {
    // The buttons are hidden outside cashier mode, but keys reach these actions too, so each
    // cashier action checks the mode again.
    if (!cashier_mode_) {
        return;
    }
    ports().check_cloud();
    open_change(work_);
    // The shift state and list are read again whatever opening did, since the operator may have
    // stopped it part way.
    show_shift_state();
    refresh();
}

void TFM_CASH::btn_close_changeClick() {
    if (!cashier_mode_) {
        return;
    }
    ports().check_cloud();
    const bool closed = close_change(work_, shift_closing_hooks());
    show_shift_state();
    refresh();
    // Only a standalone screen closes after the shift closes, and then the main timer is run once;
    // an embedded one stays open.
    if (closed && !embedded_) {
        finish();
        ports().main_timer_once();
    }
}

void TFM_CASH::btn_z_reportClick() {
    // The online register's day closes with the shift: the shift's refusals come first, then this
    // question, then the register's Z report, and the shift closes only when the register answered "ok".
    close_change_hooks hooks = shift_closing_hooks();
    hooks.question = QStringLiteral("Хотите закрыть смену WEB-Kassa?");
    // The registrar's Z report is taken only on an outlet that uses a fiscal registrar.
    hooks.take_z_report = work_.config().use_FR == 1;
    close_change(work_, hooks);
    show_shift_state();
    refresh();
}

// --- Paying an order

bool TFM_CASH::set_bill_printed(const cash_order_row& row, int printed) {
    TDM_BASE& base = work_.base();
    // No transaction, no change: false is returned without a log entry, as it is on a failed
    // commit.
    if (!base.begin_transaction()) {
        return false;
    }
    const QString error =
        run_statement(work_, "UPDATE d_order SET printed = ? WHERE id = ?", {printed, row.order_id});
    if (!error.isEmpty()) {
        base.rollback_transaction();
        append_error_log("QSqlError", "Ошибка при изменении блокировки счета #" +
                                          QString::number(row.order_id) + "\r\n" + error);
        return false;
    }
    if (!base.commit_transaction()) {
        base.rollback_transaction();
        return false;
    }
    // Only the unlock is a suspicious action: the lock puts the bill back as it was.
    if (printed == 0) {
        add_strange_action(strange_unlock, row.order_id, 0, row.total);
    }
    add_action_log("Счет под номером №" + row.visible_id +
                       (printed == 0 ? " был разблокирован... " : " был заблокирован... ") +
                       work_.state().emp_name,
                   6);
    return true;
}

void TFM_CASH::btn_pay_orderClick() {
    // Viewing mode (5) may not pay even when the screen is in cashier mode.
    if (!cashier_mode_ || work_.state().interface == kViewingMode) {
        return;
    }
    const cash_order_row* chosen = selected();
    if (chosen == nullptr) {
        show_message(kChooseOrder);
        return;
    }
    // A copy, because refresh replaces rows_ and a pointer into it would not survive one.
    const cash_order_row row = *chosen;
    if (row.closed == 1) {
        show_message("Счет оплачен!");
        return;
    }
    // Only an unpaid bill that has been printed, and so is locked (printed 1), can be paid.
    if (row.printed != 1) {
        show_message("Счет не распечатан!");
        return;
    }
    const payment_lock lock;
    // When the lock is not held the press does nothing, and no message is shown here.
    if (!lock.held()) {
        return;
    }
    // A cancelled employee choice or a failed update still goes on to payment; only "no" to the
    // question stops it.
    if (row.employee_id == 0) {
        if (!show_message("За данным счетом сотрудник не закреплен! Хотите выбрать сотрудника?", "dlg")) {
            return;
        }
        if (const std::optional<chosen_employee> employee = ports().choose_employee()) {
            const QString error = run_statement(work_, "UPDATE d_order SET employeeid = ? WHERE id = ?",
                                                {employee->id, row.order_id});
            if (!error.isEmpty()) {
                show_message("Не удалось закрепить сотрудника \"" + employee->name +
                             "\" за выбранным счетом!\r\n" + error);
            }
        }
    }
    // With the loyalty plug-in the bill is unlocked before paying, which also records a suspicious
    // unlock.
    const bool unlock = work_.config().loyalty_plg;
    if (unlock && !set_bill_printed(row, 0)) {
        show_message("Произошла непредвиденная ошибка при разблокировки счета.");
        return;
    }
    double received = 0;
    order_header_struct header;
    if (!pay_loaded_order(row, header, &received, lock)) {
        // The bill was unlocked for the loyalty plug-in only: an order left unpaid is locked again.
        if (unlock) {
            set_bill_printed(row, 1);
        }
        refresh();
        return;
    }
    after_payment(row, received, header.total_sum);
    refresh();
}

bool TFM_CASH::pay_loaded_order(const cash_order_row& row, order_header_struct& header, double* received,
                                const payment_lock& lock) {
    order_table_type lines;
    // Both the header and the lines must load; either failure shows the same message and leaves
    // the order as it was.
    if (!load_order_header(work_, row.order_id, header, order_target::orders) ||
        !load_order_lines(work_, row.order_id, {}, order_target::orders, &lines)) {
        show_message(kLoadFailed);
        return false;
    }
    const bool display = work_.config().displ_b == 1;
    if (display) {
        ports().show_on_display("Сумма к оплате:", money_text(row.total));
    }
    // A cancelled payment window means no closing sequence runs.
    if (!ports().pay_window(work_, header, lines, "pay")) {
        return false;
    }
    closing_sequence closing(work_, ports().fiscal());
    // The lock taken by the caller is handed to the closing sequence, which fills in the amount
    // received.
    return closing.run(header, lines, closing_steps{}, received, &lock);
}

void TFM_CASH::after_payment(const cash_order_row& row, double received, double total) {
    const ap_config_struct& config = work_.config();
    // Status 3 is requested for the order's request; a failure is only logged and the payment
    // stands.
    const QString request = order_followups().set_request_status(row.order_id, 3);
    if (request != "ok") {
        append_error_log("RequestError", "Не удалось установить статус заявки счета #" +
                                             QString::number(row.order_id) + "\r\n" + request);
    }
    add_strange_action(strange_payment, row.order_id, 0, total);
    if (config.displ_b == 1) {
        // Change is never below zero: 5000 received on 4350 shows "Сдача:650.00", 4000 received
        // shows "Сдача:0.00".
        ports().show_on_display("Внесено:" + money_text(received),
                                "Сдача:" + money_text(std::max(0.0, received - total)));
    }
    if (config.useTableDesign == 1) {
        // With table design on, the paid order's link to its table object is removed.
        const QString error =
            run_statement(work_, "DELETE FROM t_object_design_link WHERE orderid = ?", {row.order_id});
        if (!error.isEmpty()) {
            show_message("Ошибка при установке статуса объекту!" + error);
        }
    }
    if (config.printorderpay == 1) {
        print_paid_bill_after_payment(row.order_id);
    }
}

void TFM_CASH::btnPrePayClick() {
    if (!cashier_mode_) {
        return;
    }
    // With no selection, 0 is passed as the order id and prePayOrder decides what to do.
    const int order_id = selected() ? selected()->order_id : 0;
    const bool paid =
        work_.prePayOrder(order_id, [this](order_header_struct& header, order_table_type& lines) {
            return ports().pay_window(work_, header, lines, "prePay");
        });
    if (paid) {
        refresh();
    }
}

// --- Reports

void TFM_CASH::btn_x_reportClick() {
    // Only the right is checked here, while the total report also asks for its password column and
    // names itself in the prompt.
    if (!check_right("view_x_report")) {
        return;
    }
    const QString result = ports().print_report("x_rep");
    if (result != "ok") {
        show_message(result);
    }
}

void TFM_CASH::btn_total_reportClick() {
    // A press while the report still runs finds the button disabled and does nothing.
    if (!controls_.value("btn_total_report").enabled ||
        !check_right("view_total_report", "pwdReportItogoviyReport", "\"Итоговый отчет\"")) {
        return;
    }
    // The report may take a while; a second press meanwhile starts none.
    controls_["btn_total_report"].enabled = false;
    emit changed();
    const QString result = ports().print_report("total");
    controls_["btn_total_report"].enabled = true;
    emit changed();
    if (result != "ok") {
        show_message(result);
    }
}

void TFM_CASH::btn_other_reportsClick() {
    ports().other_reports();
}

// --- The shift note

void TFM_CASH::btn_noteClick() {
    // A change id of 0 means no shift is open, so there is no row to keep a note on.
    const int change_id = work_.base().get_change_id();
    if (change_id == 0) {
        show_message("Смена не открыта!");
        return;
    }
    QVariant note;
    QString error = run_statement(work_, "SELECT note FROM d_changes WHERE id = ?", {change_id}, &note);
    if (!error.isEmpty()) {
        show_message(error);
        return;
    }
    // Nothing means the edit was cancelled and the note is left as it was; an empty text is
    // written as it stands.
    const std::optional<QString> edited = ports().edit_note(kNoteTitle, note.toString());
    if (!edited) {
        return;
    }
    error = run_statement(work_, "UPDATE d_changes SET note = ? WHERE id = ?", {*edited, change_id});
    if (!error.isEmpty()) {
        show_message(error);
    }
}

// --- Other windows

void TFM_CASH::btn_show_orderClick() {
    const cash_order_row* row = selected();
    if (row == nullptr) {
        show_message(kChooseOrder);
        return;
    }
    app_state& state = work_.state();
    // Editing opens the order in waiter mode and then puts cashier mode back; otherwise the mode
    // set for viewing stays after the window closes.
    const bool editing = cashier_mode_ && work_.config().cash_can_change_order == 1;
    state.interface = editing ? kWaiterMode : (cashier_mode_ ? kCashierMode : kViewingMode);
    ports().show_order(row->order_id);
    if (editing) {
        state.interface = kCashierMode;
    }
    refresh();
}

void TFM_CASH::btn_cashClick() {
    if (cashier_mode_) {
        ports().cash_operations();
    }
}

void TFM_CASH::btn_optionsClick() {
    // The selection may be nullptr and is passed on as it is.
    ports().more_options(selected(), cashier_mode_);
    refresh();
}

void TFM_CASH::btn_chatClick() {
    if (controls_.value("btn_chat").visible) {
        ports().open_chat();
    }
}

void TFM_CASH::btn_exitClick() {
    finish();
}

void TFM_CASH::finish() {
    // The timers stop before closed is emitted, so no timed re-read follows the close.
    clock_timer.stop();
    list_timer.stop();
    finished_ = true;
    emit changed();
    emit closed();
}

// --- Keys

key_action_table TFM_CASH::key_actions() {
    // Built anew on each call; the names are those the key bindings refer to, and each lambda
    // calls the same method as the button.
    return {
        {"btn_open_changeClick", [this] { btn_open_changeClick(); }},
        {"btn_close_changeClick", [this] { btn_close_changeClick(); }},
        {"btn_pay_orderClick", [this] { btn_pay_orderClick(); }},
        {"btnPrePayClick", [this] { btnPrePayClick(); }},
        {"btn_x_reportClick", [this] { btn_x_reportClick(); }},
        {"btn_z_reportClick", [this] { btn_z_reportClick(); }},
        {"btn_total_reportClick", [this] { btn_total_reportClick(); }},
        {"btn_noteClick", [this] { btn_noteClick(); }},
        {"btn_show_orderClick", [this] { btn_show_orderClick(); }},
        {"btn_cashClick", [this] { btn_cashClick(); }},
        {"btn_other_reportsClick", [this] { btn_other_reportsClick(); }},
        {"btn_optionsClick", [this] { btn_optionsClick(); }},
        {"btn_chatClick", [this] { btn_chatClick(); }},
        {"btn_exitClick", [this] { btn_exitClick(); }},
    };
}

bool TFM_CASH::run_action(const QString& action) {
    // An unknown name runs nothing and returns false.
    const key_action_table actions = key_actions();
    const auto found = actions.find(action);
    if (found == actions.end()) {
        return false;
    }
    found.value()();
    return true;
}

void TFM_CASH::key_pressed(int key) {
    // A key_bindings_ handler, when set, takes every key in place of the bindings read from the
    // database.
    if (key_bindings_) {
        key_bindings_(key);
        return;
    }
    // The bindings are read for "cash_form" on the main connection and matched against the action
    // table.
    run_key_binding(work_.base().dbConnect(), "cash_form", key, key_actions());
}

void TFM_CASH::tick_clock() {
    // clock_changed is separate from changed, so the tick each second does not redraw the order
    // list.
    time_text = cash_screen_time_text(clock_now());
    emit clock_changed();
}
