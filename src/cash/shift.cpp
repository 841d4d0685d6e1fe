// Opening and closing the outlet's cash shift (d_changes).
#include "cash/shift.h"

#include <QSqlQuery>
#include <QStringList>

#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/clock.h"
#include "data/error_log.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
const char* const kAlreadyOpen = "Смена уже открыта!";
const char* const kAlreadyClosed = "Смена уже закрыта!";
const char* const kRetryOpen = "Повторите попытку открытия смены!";
const char* const kRetryClose = "Повторите попытку закрытия смены!";
const char* const kUnpaid = "Нельзя закрыть смену, если есть неоплаченные счета! ";

// Runs a bound statement on the main connection; the error text, empty on success. `affected` takes the
// number of rows changed, `rows` the first column of every row returned.
QString run_statement(TDM_WORK_BASE& work, const QString& sql, const QVariantList& values,
                      int* affected = nullptr, QStringList* rows = nullptr) {
    QSqlQuery query(work.base().dbConnect());
    if (!exec_bound(query, sql, values)) {
        return sql_error_text(query.lastError());
    }
    if (affected) {
        *affected = query.numRowsAffected();
    }
    while (rows && query.next()) {
        rows->append(query.value(0).toString());
    }
    return QString();
}

// The visible numbers of the shift's orders that have no employee, oldest first.
QString orders_without_employee(TDM_WORK_BASE& work, int change_id, QStringList* numbers) {
    return run_statement(
        work, "SELECT idout FROM d_order WHERE changeid = ? AND COALESCE(employeeid, 0) = 0 ORDER BY id",
        {change_id}, nullptr, numbers);
}

// The refusal for orders without an employee, with the help box that tells how to set one.
void tell_orders_without_employee(const QStringList& numbers) {
    const QString text = "В смене есть счета без сотрудников!\r\nНомера счетов № " + numbers.join(", ");
    const QString help =
        "HELP: Для того, чтобы установить сотрудников к счетам:\r\n1) Зайти в интерфейс кассира;\r\n2) "
        "Нажать "
        "на кнопку \"Все\";\r\n3) Выбрать счет, у которого нет сотрудника (счета фиолетового цвета);\r\n4) "
        "Нажать на кнопку \"Опции\" и выбрать функцию сменить сотрудника.";
    show_message(text, help);
}

void fail_close(TDM_WORK_BASE& work, const QString& error) {
    work.base().rollback_transaction();
    append_error_log("QSqlError", "Ошибка запроса при закрытии смены! " + error);
    show_message("Ошибка при закрытии смены! " + error);
}

// Marks the shift closed and frees the hall objects in one transaction. False when nothing was closed;
// the operator has been told why.
bool close_in_transaction(TDM_WORK_BASE& work, int change_id) {
    TDM_BASE& base = work.base();
    if (!base.begin_transaction()) {
        return false;
    }
    int closed = 0;
    // The sender uploads a shift again when its cloud id is cleared.
    QString error = run_statement(
        work, "UPDATE d_changes SET dtclosed = NOW(), closed = 1, idlink = NULL WHERE id = ? AND closed = 0",
        {change_id}, &closed);
    if (!error.isEmpty()) {
        fail_close(work, error);
        return false;
    }
    if (closed != 1) {
        // Another workplace closed it (or moved it out of the open state) since it was read.
        base.rollback_transaction();
        show_message(kRetryClose);
        return false;
    }
    // Read again under the write lock: an order may have been saved without an employee meanwhile.
    QStringList numbers;
    if (!(error = orders_without_employee(work, change_id, &numbers)).isEmpty()) {
        fail_close(work, error);
        return false;
    }
    if (!numbers.isEmpty()) {
        base.rollback_transaction();
        tell_orders_without_employee(numbers);
        return false;
    }
    if (!(error = run_statement(work, "DELETE FROM t_object_design_link", {})).isEmpty()) {
        fail_close(work, error);
        return false;
    }
    if (!base.commit_transaction()) {
        base.rollback_transaction();
        return false;
    }
    return true;
}
}  // namespace

bool open_change(TDM_WORK_BASE& work) {
    TDM_BASE& base = work.base();
    const int status = base.get_change_status();
    if (status == 0) {
        show_message(kAlreadyOpen);
        return false;
    }
    if (status != 1) {
        show_message(kRetryOpen);
        return false;
    }
    if (!show_message("Хотите открыть смену?", "dlg")) {
        return false;
    }
    app_state& state = work.state();
    const QString error =
        run_statement(work,
                      "INSERT INTO d_changes (dtopen, employeeid, idautomated_point, idworkplace, closed) "
                      "VALUES (NOW(), ?, ?, ?, 0)",
                      {state.emp_id, state.idap.load(), state.wpid.load()});
    if (!error.isEmpty()) {
        append_error_log("QSqlError", "Ошибка запроса при открытии смены! " + error);
        return false;
    }
    add_action_log("Открытие смены - " + state.emp_name, 13);
    work.addNewManageMsg("Открытие смены - " + state.emp_name + " - " + format_date_time(clock_now()));
    return true;
}

bool close_change(TDM_WORK_BASE& work, const close_change_hooks& hooks) {
    TDM_BASE& base = work.base();
    const int status = base.get_change_status();
    if (status == 1) {
        show_message(kAlreadyClosed);
        return false;
    }
    // Every refusal comes before the question and the Z report, so that no registrar day is closed for a
    // shift that then stays open.
    if (status != 0) {
        show_message(kRetryClose);
        return false;
    }
    if (work.check_open_order()) {
        show_message(kUnpaid);
        return false;
    }
    const int change_id = base.get_change_id();
    QStringList numbers;
    const QString error = orders_without_employee(work, change_id, &numbers);
    if (!error.isEmpty()) {
        append_error_log("QSqlError", "Ошибка запроса при закрытии смены! " + error);
        show_message("Ошибка при закрытии смены! " + error);
        return false;
    }
    if (!numbers.isEmpty()) {
        tell_orders_without_employee(numbers);
        return false;
    }
    if (!show_message(hooks.question, "dlg")) {
        return false;
    }
    const ap_config_struct& config = work.config();
    if (hooks.take_z_report.value_or(config.use_FR == 1 && config.zreportonclose == 1)) {
        const QString result = hooks.registrar_report ? hooks.registrar_report(true) : QString();
        if (result != "ok") {
            show_message("Ошибка печати Z-Отчета! " + result);
            return false;
        }
    }
    if (!close_in_transaction(work, change_id)) {
        return false;
    }
    const QString name = work.state().emp_name;
    add_action_log("Закрытие смены - " + name, 14);
    work.addNewManageMsg("Закрытие смены - " + name + " - " + format_date_time(clock_now()));
    if (hooks.total_report) {
        const QString printed = hooks.total_report();
        if (printed != "ok") {
            show_message("Не удалось распечатать \"Итоговый отчет\"!" +
                         (printed.isEmpty() ? QString() : "\r\n" + printed));
        }
    }
    return true;
}
