/*
 * Checks employee rights and outlet passwords against the database for the guarded operations.
 * Fixed name lists gate every right and password name before it is formatted into a query as a
 * column name. check_right reads the employee's row in t_employee_front_rights and, when there is
 * none, falls back to get_pwd_result, which reads the outlet's password column in
 * s_automated_point, asks for the password on the keypad and compares digests.
 * install_employee_rights keeps one instance for the life of the program and registers it.
 */
#include "app/rights.h"

#include <QSqlQuery>
#include <QStringList>
#include <memory>

#include "app/digests.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"

namespace {
// Shown as the help text under a missing-password message; it tells the operator where the outlet
// passwords are set.
const char* const kSetPasswordHelp =
    "HELP: Для установки пароля нужно: \r\n1) Зайти в \"Личный кабинет\"; \r\n2) На рабочем столе зайти в "
    "справочник \"Торговые точки\" и выбрать нужную торговую точку;\r\n3) Перейти на вкладку пароли и "
    "установить нужный пароль.";

// The columns of t_employee_front_rights that check_right may query; the function-local static
// builds the list once, on first use.
const QStringList& right_names() {
    static const QStringList names = {"can_add_client",       "can_add_money",         "can_take_money",
                                      "can_change_employee",  "can_change_note",       "can_delete_row",
                                      "can_refuse_row",       "can_discount",          "can_service",
                                      "can_view_client",      "can_div_order",         "can_move_items",
                                      "can_object_design",    "can_print_label",       "can_return",
                                      "can_stop_list",        "can_unblock_order",     "view_x_report",
                                      "view_total_report",    "view_report_cash",      "view_akt",
                                      "view_material_report", "view_remainder_report", "view_refuse_report",
                                      "view_return_report",   "view_salon_report"};
    return names;
}

// The columns of s_automated_point that get_pwd_result may query.
const QStringList& password_names() {
    static const QStringList names = {"pwdexit",
                                      "pwdDeleteFromOrder",
                                      "pwdrefuse",
                                      "pwdDiscount",
                                      "pwdservicepercent",
                                      "pwdclient",
                                      "pwdDivide",
                                      "pwdreturn",
                                      "pwdStopList",
                                      "pwdorderunlock",
                                      "pwdReportItogoviyReport",
                                      "pwdReportAktReal",
                                      "pwdReportMaterial",
                                      "pwdReportRemains",
                                      "pwdChangePrice"};
    return names;
}
}  // namespace

bool is_right_name(const QString& right) {
    return right_names().contains(right);
}

bool is_outlet_password_name(const QString& password_name) {
    return password_names().contains(password_name);
}

// Only these six names have a message; any other name yields an empty string, which get_pwd_result
// takes as leave to go ahead.
QString missing_password_message(const QString& password_name) {
    static const QList<QPair<QString, QString>> messages = {
        {"pwdorderunlock", "Для разблокировки счета необходимо установить пароль!"},
        {"pwdrefuse", "Для отказа позиции в счете необходимо установить пароль!"},
        {"pwdDiscount", "Для скидки необходимо установить пароль!"},
        {"pwdreturn", "Для возврата необходимо установить пароль!"},
        {"pwdReportRemains", "Для просмотра отчета об \"остатках\", необходимо установить пароль!"},
        {"pwdReportMaterial",
         "Для просмотра отчета \"материальная ведомость\", необходимо установить пароль!"},
    };
    for (const auto& [name, message] : messages) {
        if (name == password_name) {
            return message;
        }
    }
    return QString();
}

bool EmployeeRights::get_pwd_result(const QString& password_name, const QString& title) {
    if (!is_outlet_password_name(password_name)) {
        diag_log("Неизвестный пароль торговой точки: " + password_name);
        return false;
    }
    QSqlQuery query(base_.dbConnect());
    // A column name cannot be bound as a parameter, so it is formatted into the text; only names
    // that passed the check above get there, while the outlet id is bound.
    if (!exec_bound(query, QString("SELECT %1 FROM s_automated_point WHERE id = ?").arg(password_name),
                    {state_.idap.load()})) {
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return false;
    }
    // An outlet without a row is handled like an outlet whose password is unset.
    const QString stored = query.next() ? query.value(0).toString() : QString();
    // A stored text of "Null" counts as unset, as does an empty value; an empty keypad entry is
    // refused without comparing digests.
    if (!stored.isEmpty() && stored != "Null") {
        const QString typed = ask_keypad(QString(), true, "Введите пароль для " + title);
        return !typed.isEmpty() && outlet_password_digest(typed) == stored;
    }
    // Password unset: pwdDiscount has a message, so the operator is told to set it and the
    // operation is refused; pwdexit has none, so the operation goes ahead.
    const QString message = missing_password_message(password_name);
    if (message.isEmpty()) {
        return true;
    }
    show_message(message, kSetPasswordHelp);
    return false;
}

bool EmployeeRights::check_right(const QString& right, const QString& password_name, const QString& title) {
    if (!is_right_name(right)) {
        diag_log("Неизвестное право сотрудника: " + right);
        return false;
    }
    QSqlQuery query(base_.dbConnect());
    if (!exec_bound(query, QString("SELECT %1 FROM t_employee_front_rights WHERE empid = ?").arg(right),
                    {state_.emp_id})) {
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return false;
    }
    // Only the first row is read: a value above zero grants, zero or less refuses with a message
    // and never falls back to a password.
    if (query.next()) {
        if (query.value(0).toInt() > 0) {
            return true;
        }
        show_message("Нет прав!");
        return false;
    }
    // No rights row: a named password or a title sends the check to the outlet password; with
    // neither, the operation is allowed.
    if (!password_name.isEmpty() || !title.isEmpty()) {
        return get_pwd_result(password_name, title);
    }
    return true;
}

void install_employee_rights(TDM_BASE& base, app_state& state) {
    // The static owner keeps the instance alive after this function returns, since only a raw
    // pointer is handed on.
    static std::unique_ptr<EmployeeRights> installed;
    installed = std::make_unique<EmployeeRights>(base, state);
    install_operator_rights(installed.get());
}
