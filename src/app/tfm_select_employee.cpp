/*
 * Builds the employee list for a workplace with one parameterised query, adding a role filter when
 * role codes are given, and records which row is chosen. load must run before the rows mean
 * anything. btn_selectClick and btn_cancelClick end the choice and emit done. choose_employee_row
 * uses the picker only as a list source, shows the rows through choose_row and maps the chosen
 * index back to a row.
 */
#include "app/tfm_select_employee.h"

#include "app/key_bindings.h"

#include <QSqlQuery>
#include <QStringList>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"

TFM_SELECT_EMPLOYEE::TFM_SELECT_EMPLOYEE(TDM_BASE& base, app_state& state, QList<int> role_ids,
                                         QObject* parent)
    : QObject(parent), base_(base), state_(state), role_ids_(std::move(role_ids)) {}

bool TFM_SELECT_EMPLOYEE::load() {
    // The placeholder row with id 0 is always first and survives a failed query, so every list has
    // at least one row.
    rows_ = {employee_row{0, QStringLiteral("БЕЗ СОТРУДНИКА")}};
    current_ = 0;
    QString sql =
        "SELECT e.id, e.name FROM s_employee e WHERE e.isuser = 1 AND e.mark_deleted = 0 "
        "AND EXISTS (SELECT 1 FROM t_employee_workplace ew WHERE ew.employeeid = e.id AND ew.wpid = ?)";
    QVariantList values = {state_.wpid.load()};
    // An empty role list means no role filter at all, not "no employees".
    if (!role_ids_.isEmpty()) {
        QStringList marks;
        // One placeholder per role, in the same order as the values. Roles {3, 5} give "IN (?, ?)"
        // with the values [wpid, 3, 5].
        for (const int role : role_ids_) {
            marks << "?";
            values << role;
        }
        // A role is named by its code (s_interfaces.value), as the code pad reads it; rollid is the
        // role's row in s_interfaces.
        sql += QString(
                   " AND EXISTS (SELECT 1 FROM t_employee_interface ei JOIN s_interfaces si ON si.id = ei.rollid "
                   "WHERE ei.employeeid = e.id AND si.value IN (%1))")
                   .arg(marks.join(", "));
    }
    // Sorting by id after name keeps employees with equal names in a fixed order.
    sql += " ORDER BY e.name, e.id";
    QSqlQuery query(base_.dbConnect());
    if (!exec_bound(query, sql, values)) {
        diag_log("Ошибка выполнения запроса " + sql_error_text(query.lastError()));
        return false;
    }
    while (query.next()) {
        rows_.append(employee_row{query.value(0).toInt(), query.value(1).toString()});
    }
    return true;
}

void TFM_SELECT_EMPLOYEE::btn_selectClick() {
    // highlight stores any number unchecked, so an out-of-range row ends nothing and emits
    // nothing.
    if (current_ < 0 || current_ >= rows_.size()) {
        return;
    }
    chosen_ = true;
    chosen_id_ = rows_.at(current_).id;
    chosen_name_ = rows_.at(current_).name;
    finished_ = true;
    emit done(true);
}

void TFM_SELECT_EMPLOYEE::btn_cancelClick() {
    chosen_ = false;
    finished_ = true;
    emit done(false);
}

void TFM_SELECT_EMPLOYEE::key_pressed(int key) {
    // A set hook replaces the table lookup entirely.
    if (key_bindings_) {
        key_bindings_(key);
        return;
    }
    run_key_binding(base_.dbConnect(), "employee_form", virtual_key_code(key),
                    {{"btn_select_employeeClick", [this] { btn_selectClick(); }},
                     {"btn_closeClick", [this] { btn_cancelClick(); }}});
}

std::optional<TFM_SELECT_EMPLOYEE::employee_row> choose_employee_row(TDM_BASE& base, app_state& state,
                                                                     QList<int> role_ids) {
    // The picker's own select and cancel state is unused here; only its rows are shown.
    TFM_SELECT_EMPLOYEE picker(base, state, std::move(role_ids));
    if (!picker.load()) {
        return std::nullopt;
    }
    row_choice_request request;
    request.caption = picker.caption();
    request.columns = QStringList{QStringLiteral("Сотрудник")};
    for (const TFM_SELECT_EMPLOYEE::employee_row& row : picker.rows()) {
        request.rows.append(QStringList{row.name});
    }
    request.accept_caption = QStringLiteral("Выбрать");
    // Keys run the picker's "employee_form" bindings and go no further.
    QSqlDatabase db = base.dbConnect();
    // The connection is captured by value, so the handler does not depend on the picker or the
    // base after this function returns.
    request.on_key = [db](int key) {
        row_choice_key outcome = row_choice_key::taken;
        const QString action =
            run_key_binding(db, "employee_form", virtual_key_code(key),
                            {{"btn_select_employeeClick", [&outcome] { outcome = row_choice_key::accept; }},
                             {"btn_closeClick", [&outcome] { outcome = row_choice_key::cancel; }}});
        // Arrows still move through the list when no binding takes them.
        const bool moves = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                           key == Qt::Key_PageDown;
        // An unbound arrow passes to the list so it can move. Any other key is taken, or becomes
        // accept or cancel when its binding sets outcome.
        return action.isEmpty() && moves ? row_choice_key::pass : outcome;
    };
    const std::optional<int> chosen = choose_row(request);
    // The request rows were built from picker.rows() in the same order, so a valid index maps
    // straight back to an employee.
    if (!chosen || *chosen < 0 || *chosen >= picker.rows().size()) {
        return std::nullopt;
    }
    return picker.rows().at(*chosen);
}
