/*
 * Runs the operations of the options window on the order selected on the cash screen. The
 * constructor copies that order and builds the button visibility map from control_captions, then
 * hides the buttons this outlet or mode does not offer. Handlers of hideable buttons first check
 * offered, and every handler but btn_closeClick checks its operator right. Those that depend on
 * the order read its current state through read_selected and read_order before acting, and
 * afterwards call reload, which refreshes the copy, sets order_changed_ and emits changed for the
 * view. Other screens are reached only through the more_options_ports object bound at
 * construction.
 */
#include "cash/tfm_more_options.h"

#include <QSqlQuery>

#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/settings_store.h"
#include "data/strange_actions.h"
#include "data/tdm_base.h"
#include "sales/pricing_rights.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// Messages shared by several handlers.
const char* const kChooseOrder = "Выберите счет...";
const char* const kOrderClosed = "Счет закрыт...";
const char* const kOrderPrinted = "Счет распечатан...";
const char* const kUnlockFailed = "Не удалось разблокировать счет!";
const char* const kEmployeeRefused =
    "Сменить сотрудника можно только у незаблокированного или нераспечатанного счета!";

// Retail shops and salons have no locked bills, tables or stop list.
bool outlet_without_hall() {
    // An unset pointType reads as 0, so such an outlet keeps every hall button.
    const int point_type = read_setting_int("pointType", 0);
    return point_type == 3 || point_type == 4;
}

// Any nonzero flag counts as "Да", not only 1.
QString yes_no(int flag) {
    return flag != 0 ? QStringLiteral("Да") : QStringLiteral("Нет");
}

// A function-local static, so the pointer is null until something is installed;
// install_more_options_ports writes it and current_more_options_ports reads it.
more_options_ports*& installed() {
    static more_options_ports* ports = nullptr;
    return ports;
}
}  // namespace

void install_more_options_ports(more_options_ports* ports) {
    installed() = ports;
}

more_options_ports& current_more_options_ports() {
    // This fallback has do-nothing methods and a picker that returns nullopt. Because ports_ is a
    // reference bound at construction, installing other ports later does not change an options
    // window that already exists.
    static more_options_ports none;
    more_options_ports* ports = installed();
    return ports ? *ports : none;
}

// Without a row, order_ keeps its defaults and has_order_ stays false for the object's whole life,
// so every order read reports missing.
TFM_MORE_OPTIONS::TFM_MORE_OPTIONS(TDM_WORK_BASE& work, const cash_order_row* row, bool cashier_mode,
                                   more_options_ports& ports, QObject* parent)
    : QObject(parent), work_(work), ports_(ports), cashier_mode_(cashier_mode), has_order_(row != nullptr) {
    if (row) {
        order_ = *row;
    }
    // Every name gets an explicit visible entry first, so controls() lists every button and the
    // lines below only switch some off.
    for (const auto& [name, caption] : control_captions()) {
        (void)caption;
        controls_[name] = more_options_control{};
    }
    if (outlet_without_hall()) {
        for (const char* name :
             {"btn_unblock", "btn_div_order", "btn_stop_list", "btn_move_items", "btn_object_design"}) {
            controls_[name].visible = false;
        }
    }
    // Viewing mode only looks: it never takes money back.
    controls_["btn_return"].visible = cashier_mode_;
}

// The single list of names and captions, in display order. The view builds one button per entry
// and finds each handler by the same name in its own table, so a new button needs an entry in
// both.
const QList<QPair<QString, QString>>& TFM_MORE_OPTIONS::control_captions() {
    static const QList<QPair<QString, QString>> captions = {
        {"btn_unblock", "Разблокировать счет"},
        {"btn_return", "Возврат"},
        {"btn_div_order", "Разбить счет"},
        {"btn_change_employee", "Сменить сотрудника"},
        {"btn_stop_list", "Стоп лист"},
        {"btn_move_items", "Перенос блюд"},
        {"btn_object_design", "Дизайнер столов"},
        {"btn_print_label", "Печать этикеток"},
        {"btn_close", "Закрыть"},
    };
    return captions;
}

// Closed is tested first, so an order that is both printed and paid shows "Оплачен".
QString TFM_MORE_OPTIONS::status_text() const {
    if (!has_order_) {
        return QString();
    }
    if (order_.closed != 0) {
        return QStringLiteral("Оплачен");
    }
    return order_.printed != 0 ? QStringLiteral("Распечатан") : QStringLiteral("Открыт");
}

// Without an order this returns a single line. The view creates its value labels from the first
// call and never adds rows later.
QList<QPair<QString, QString>> TFM_MORE_OPTIONS::info_lines() const {
    if (!has_order_) {
        return {{"Счет:", "Не выбран"}};
    }
    return {
        {"Номер счета:", order_.visible_id},
        {"Распечатан:", yes_no(order_.printed)},
        {"Закрыт:", yes_no(order_.closed)},
        {"Сотрудник:", order_.emp_name},
        {"Клиент:", order_.client_name},
        {"Стол:", order_.table_name.isEmpty() ? QStringLiteral("Не выбран") : order_.table_name},
        {"Тип оплаты:", order_.pay_name},
        {"Сумма:", order_.total_sum},
        {"Статус:", status_text()},
    };
}

// Reads the stored state by order_.order_id, apart from the copy in order_; a NULL employeeid
// comes back as 0. A query error is logged and shown here, so callers just return on failed. No
// row gives missing without any message.
TFM_MORE_OPTIONS::lookup TFM_MORE_OPTIONS::read_order(stored_order* order) {
    if (!has_order_) {
        return lookup::missing;
    }
    QSqlQuery query(work_.base().dbConnect());
    if (!exec_bound(
            query,
            "SELECT printed, closed, COALESCE(employeeid, 0), totalsum, idout FROM d_order WHERE id = ?",
            {order_.order_id})) {
        const QString error = sql_error_text(query.lastError());
        diag_log("Ошибка при чтении счета для дополнительных опций " + error);
        show_message(error);
        return lookup::failed;
    }
    if (!query.next()) {
        return lookup::missing;
    }
    order->printed = query.value(0).toInt();
    order->closed = query.value(1).toInt();
    order->employee_id = query.value(2).toInt();
    order->total = query.value(3).toDouble();
    order->number = query.value(4).toString();
    return lookup::found;
}

// Only missing shows missing_text, because failed was already reported by read_order; either way
// the operator sees one message.
bool TFM_MORE_OPTIONS::read_selected(stored_order* order, const QString& missing_text) {
    const lookup found = read_order(order);
    if (found == lookup::missing) {
        show_message(missing_text);
    }
    return found == lookup::found;
}

// order_changed_ is set before the read, so the cash screen reloads its list even when this read
// fails. On failure the copy stays as it was and changed is still emitted.
void TFM_MORE_OPTIONS::reload() {
    order_changed_ = true;
    QSqlQuery query(work_.base().dbConnect());
    if (!exec_bound(
            query,
            "SELECT o.printed, o.closed, COALESCE(o.employeeid, 0), o.totalsum, e.name FROM d_order o "
            "LEFT JOIN s_employee e ON e.id = o.employeeid WHERE o.id = ?",
            {order_.order_id}) ||
        !query.next()) {
        emit changed();
        return;
    }
    order_.printed = query.value(0).toInt();
    order_.closed = query.value(1).toInt();
    order_.employee_id = query.value(2).toInt();
    // The shown sum text is rebuilt only when the amount differs. For example, a stored 1500
    // against a copy holding 1200 becomes "1500"; otherwise the text taken from the cash screen's
    // row is kept.
    if (order_.total != query.value(3).toDouble()) {
        order_.total = query.value(3).toDouble();
        order_.total_sum = QString::number(order_.total);
    }
    // With no employee the name is cleared, whatever the LEFT JOIN returned.
    order_.emp_name = order_.employee_id != 0 ? query.value(4).toString() : QString();
    order_.status = status_text();
    emit changed();
}

// Returns true only when exactly one row was unlocked, the strange-action record was added and the
// commit succeeded. The record carries the total read before the transaction began.
bool TFM_MORE_OPTIONS::unlock_in_transaction(const stored_order& order) {
    TDM_BASE& base = work_.base();
    if (!base.begin_transaction()) {
        return false;
    }
    // The open-order copy in the cloud is sent again (idlink_online cleared). The state is checked again
    // under the write lock: another workplace may have paid the order since it was read.
    QSqlQuery query(base.dbConnect());
    const bool updated = exec_bound(query,
                                    "UPDATE d_order SET printed = 0, idlink_online = NULL "
                                    "WHERE id = ? AND printed <> 0 AND closed = 0",
                                    {order_.order_id});
    if (!updated) {
        diag_log("Ошибка при разблокировке счета " + sql_error_text(query.lastError()));
    }
    // Later changes of the order are watched only after this record exists, so it is kept with the
    // unlock or not at all.
    if (!updated || query.numRowsAffected() != 1 ||
        !add_strange_action(strange_unlock, order_.order_id, 0, order.total) || !base.commit_transaction()) {
        // This is reached also when the update and record succeeded but the commit failed.
        base.rollback_transaction();
        return false;
    }
    return true;
}

// Checks run in this order: offered, right, then the stored state (closed, then not printed). The
// WHERE clause of the update repeats the state test, so a change between this read and the update
// ends in kUnlockFailed.
void TFM_MORE_OPTIONS::btn_unblockClick() {
    if (!offered("btn_unblock") || !check_right("can_unblock_order", "pwdorderunlock", "\"Разблокировку\"")) {
        return;
    }
    stored_order order;
    if (!read_selected(&order, kChooseOrder)) {
        return;
    }
    if (order.closed != 0) {
        show_message(kOrderClosed);
        return;
    }
    if (order.printed == 0) {
        show_message("Счет не заблокирован...");
        return;
    }
    if (!unlock_in_transaction(order)) {
        show_message(kUnlockFailed);
        return;
    }
    reload();
    // The number logged and shown is idout as read from the database, not the cash list's
    // visible_id.
    add_action_log("Счет под номером №" + order.number + " был разблокирован... " + work_.state().emp_name,
                   6);
    show_message("Счет под номером №" + order.number + " был разблокирован!");
}

// Needs no selected order. Synchronisation runs only if the operator confirms the dialog, but the
// return opens in either case only when get_change_status reports 0.
void TFM_MORE_OPTIONS::btn_returnClick() {
    if (!offered("btn_return") || !check_right("can_return", "pwdreturn", "\"Возврат\"")) {
        return;
    }
    // The return screen looks orders up among the uploaded ones.
    if (show_message("Внимание! Будет проведена синхронизация данных", "dlg")) {
        ports_.run_sync_now();
        show_message("Дождитесь окончания синхронизации...", QString(), true, false, QString(), 3000);
    }
    if (work_.base().get_change_status() != 0) {
        show_message("Смена не открыта!");
        return;
    }
    ports_.open_return();
    // The return may change what the cash screen lists, so the list is read again; the selected
    // order's details are not reloaded here.
    order_changed_ = true;
}

// Printed is checked before closed here, so an order that is printed and paid reports
// kOrderPrinted. btn_move_itemsClick tests them the other way round and reports kOrderClosed for
// the same order.
void TFM_MORE_OPTIONS::btn_div_orderClick() {
    if (!offered("btn_div_order") || !check_right("can_div_order", "pwdDivide", "\"Разбиение\"")) {
        return;
    }
    stored_order order;
    if (!read_selected(&order, kChooseOrder)) {
        return;
    }
    if (order.printed != 0) {
        show_message(kOrderPrinted);
        return;
    }
    if (order.closed != 0) {
        show_message(kOrderClosed);
        return;
    }
    // split_order returns when its screen closes, so reload then reads the order as the split left
    // it.
    ports_.split_order(order_.order_id);
    reload();
}

// This button is never hidden, so only the right is checked. Examples: employee 5 on a printed
// order is refused; employee 0 on a paid order is allowed.
void TFM_MORE_OPTIONS::btn_change_employeeClick() {
    if (!check_right("can_change_employee")) {
        return;
    }
    stored_order order;
    if (!read_selected(&order, kChooseOrder)) {
        return;
    }
    // An order without an employee may always get one, printed or paid: its shift cannot close without.
    if (order.employee_id != 0 && (order.printed != 0 || order.closed != 0)) {
        show_message(kEmployeeRefused);
        return;
    }
    // Cancel, or the default ports, ends the handler silently.
    const std::optional<more_options_employee> chosen = ports_.choose_employee();
    if (!chosen) {
        return;
    }
    // The same rule once more in the statement, in case the order was printed or paid meanwhile.
    QSqlQuery query(work_.base().dbConnect());
    if (!exec_bound(query,
                    "UPDATE d_order SET employeeid = ?, idlink_online = NULL WHERE id = ? AND "
                    "(COALESCE(employeeid, 0) = 0 OR (printed = 0 AND closed = 0))",
                    {chosen->id, order_.order_id})) {
        const QString error = sql_error_text(query.lastError());
        diag_log("Ошибка при смене сотрудника у счета " + error);
        show_message("Ошибка при смене сотрудника у счета! " + error);
        return;
    }
    // MariaDB counts a row that already held these values as unchanged, so the order itself tells
    // whether it now has the chosen employee.
    stored_order after;
    // Worked case: choosing the employee the order already has affects 0 rows, and the re-read
    // then finds employee_id equal to chosen->id, so it counts as success.
    if (query.numRowsAffected() != 1 &&
        (read_order(&after) != lookup::found || after.employee_id != chosen->id)) {
        show_message(kEmployeeRefused);
        reload();
        return;
    }
    reload();
    show_message("Сотрудник у счета был успешно изменен!");
}

// The stop list and the table designer do not touch the order; they need only the button offered
// and the right.
void TFM_MORE_OPTIONS::btn_stop_listClick() {
    if (offered("btn_stop_list") && check_right("can_stop_list", "pwdStopList", "\"Стоп-лист\"")) {
        ports_.stop_list();
    }
}

void TFM_MORE_OPTIONS::btn_move_itemsClick() {
    if (!offered("btn_move_items") || !check_right("can_move_items")) {
        return;
    }
    stored_order order;
    // Closed is tested before printed, so a printed and paid order reports kOrderClosed.
    if (!read_selected(&order, "Нет доступных счетов для переноса столов...")) {
        return;
    }
    if (order.closed != 0) {
        show_message(kOrderClosed);
        return;
    }
    if (order.printed != 0) {
        show_message(kOrderPrinted);
        return;
    }
    ports_.move_items(order_.order_id);
    reload();
}

void TFM_MORE_OPTIONS::btn_object_designClick() {
    if (offered("btn_object_design") && check_right("can_object_design")) {
        ports_.object_design();
    }
}

// Never hidden, and it needs no order.
void TFM_MORE_OPTIONS::btn_print_labelClick() {
    if (check_right("can_print_label")) {
        ports_.print_labels();
    }
}

// Closes nothing by itself: the view accepts the dialog on closed, and finished_ lets a later
// reject of the view pass straight through.
void TFM_MORE_OPTIONS::btn_closeClick() {
    finished_ = true;
    emit closed();
}
