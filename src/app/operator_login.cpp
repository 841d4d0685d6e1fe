/*
 * Turns a code typed on the main screen into work. Service codes act on the screen directly. An
 * employee's code is checked for the system-user flag, the workplace and the roles, and the roles
 * found are either opened at once or offered on the role panel. roles_ is filled by
 * choose_employee and read by open_role_at, open_Interface and work_in_role, so a panel choice
 * refers to the last employee checked. Database failures travel as query_failed from run until
 * checkPassword or record_statistic logs them.
 */
#include "app/operator_login.h"

#include <QSqlQuery>
#include <optional>

#include "app/digests.h"
#include "app/navigation.h"
#include "app/sessions.h"
#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/c_base.h"
#include "data/clock.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "data/tdm_base.h"
#include "ui/dialogs.h"

namespace {
const char* const kNotUserHelp =
    "HELP: Для установки этой опции нужно:\r\n1) Зайти в личный кабинет;\r\n2) На рабочем столе выбрать "
    "справочник \"Сотрудники\";\r\n3) Выбрать нужного сотрудника и на вкладке \"Основное\" включить опцию "
    "\"пользователь системы\".";
const char* const kWorkplaceHelp =
    "HELP: Чтобы сотрудник мог работать на этом рабочем месте нужно:\r\n1) Зайти в личный кабинет;\r\n2) На "
    "рабочем столе выбрать справочник \"Сотрудники\";\r\n3) Выбрать нужного сотрудника и на вкладке "
    "\"Доступы\" в разделе \"Рабочие места\", указать те рабочие места на которых может работать сотрудник.";
const char* const kNoRolesHelp =
    "HELP: Чтобы сотрудник мог работать ему нужно установить интерфейсы для этого нужно:\r\n1) Зайти в "
    "личный кабинет;\r\n2) На рабочем столе выбрать справочник \"Сотрудники\";\r\n3) Выбрать нужного "
    "сотрудника и на вкладке \"Доступы\" в разделе \"Интерфейсы\", указать те интерфейсы, в которых должен "
    "работать этот сотрудник.";

// A statement that failed: the caller writes its text to the diagnostic list.
struct query_failed {
    QString text;
};

// Throws instead of returning false so that a chain of checks stops at the first statement that
// fails.
QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    if (!exec_bound(query, sql, values)) {
        throw query_failed{sql_error_text(query.lastError())};
    }
    return query;
}

// The query goes out of scope on return, so no statement is left positioned on a row.
bool has_row(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery query = run(db, sql, values);
    return query.next();
}

// Roles that may open a screen while the shift is closed: they do not sell.
bool works_without_shift(int interface_code) {
    return interface_code == 2 || interface_code == 14 || interface_code == 18;
}
}  // namespace

// Lays out the buttons two per row at half the template width, and an odd last button takes the
// full width. Example: 3 roles, width 400 and height 50 give a panel height of (1+1)*50 = 100 and
// the buttons (0,0,200,50), (200,0,200,50) and (0,50,400,50). A count of zero or less gives the
// default layout.
role_panel_layout construct_interface(int role_count, int template_width, int button_height) {
    role_panel_layout layout;
    if (role_count <= 0) {
        return layout;
    }
    layout.panel_height = (role_count % 2 == 1 ? role_count / 2 + 1 : role_count / 2) * button_height;
    const int half = template_width / 2;
    for (int index = 0; index < role_count; ++index) {
        const bool last_alone = index == role_count - 1 && role_count % 2 == 1;
        layout.buttons.append(QRect(last_alone ? 0 : (index % 2) * half, (index / 2) * button_height,
                                    last_alone ? template_width : half, button_height));
    }
    return layout;
}

// Codes not listed give an empty caption, and work_in_role then falls back to the name stored in
// s_interfaces.
QString interface_caption(int interface_code) {
    switch (interface_code) {
        case 2:
            return QStringLiteral("Кассир");
        case 3:
            return QStringLiteral("Официант");
        case 4:
            return QStringLiteral("Режим продаж");
        case 5:
            return QStringLiteral("Администратор зала");
        case 6:
            return QStringLiteral("Салон");
        case 7:
            return QStringLiteral("Регистрация чеков");
        case 8:
            return QStringLiteral("Повар");
        case 11:
            return QStringLiteral("Тарификаторы");
        case 12:
            return QStringLiteral("Заявки");
        case 14:
            return QStringLiteral("Фасофка");
        case 18:
            return QStringLiteral("Склад");
        default:
            return QString();
    }
}

OperatorLogin::OperatorLogin(TDM_BASE& base, app_state& state, ap_config_struct& config,
                             MainScreenPort& screen)
    : base_(base), state_(state), config_(config), screen_(screen) {}

// The order matters: an empty code is ignored, service codes work even when the outlet's data is
// missing, and only after that is an employee looked up. True means the code was accepted, not
// that a role screen opened.
bool OperatorLogin::checkPassword(const QString& code) {
    if (code.isEmpty()) {
        return true;
    }
    if (check_service_codes(code)) {
        return true;
    }
    if (state_.outlet_data_missing) {
        ask_for_synchronisation();
        return false;
    }
    try {
        return choose_employee(code);
    } catch (const query_failed& failed) {
        diag_log("Ошибка выполнения запроса " + failed.text);
        return false;
    }
}

// The diagnostic code is checked first, so if both codes are set to the same value only the
// diagnostic list toggles.
bool OperatorLogin::check_service_codes(const QString& code) {
    // An empty deployment value switches the service code off.
    const QString diag_code = deployment().value("security/service_code_1");
    const QString settings_code = deployment().value("security/service_code_2");
    if (!diag_code.isEmpty() && code == diag_code) {
        screen_.toggle_diag_list();
        return true;
    }
    if (!settings_code.isEmpty() && code == settings_code) {
        screen_.press_settings();
        return true;
    }
    return false;
}

// While a synchronisation is running, its tick is started now and nothing is reset. Otherwise both
// stored versions are set to -1 before the operator is asked to synchronise again.
void OperatorLogin::ask_for_synchronisation() {
    if (state_.sync_running) {
        screen_.run_sync_timer_tick();
        show_message("Программа пытается сделать синхронизацию повторно, ожидайте!");
        return;
    }
    set_option("base_script_version", "-1", base_.dbConnect());
    set_option("base_version", "-1", base_.dbConnect());
    show_message("Пожалуйста выполните синхронизацию еще раз...");
}

bool OperatorLogin::choose_employee(const QString& code) {
    const QSqlDatabase db = base_.dbConnect();
    // The id is bound exactly as returned; any code without a matching s_employee row gets the
    // wrong-password message.
    const QString employee_id = get_pwd_emp_result(db, code);
    QSqlQuery employee =
        run(db, "SELECT id, name, mark_deleted, isuser FROM s_employee WHERE id = ?", {employee_id});
    if (!employee.next()) {
        show_message("Не верный пароль!\n\rВоспользуйтесь паролем одного из созданых пользователей",
                     QString(), true, false, "4", 2500);
        return false;
    }
    // Read before finish(), which releases the row this value comes from.
    const bool is_user = employee.value(3).toInt() != 0;
    // A statement left on a row keeps its read transaction open on SQLite: the role screen opened below
    // would read an old snapshot of the database and fail to write once another connection (the
    // synchronisation, the print server) has written.
    employee.finish();
    // Each check stops with its own message, so an employee missing several settings hears only
    // about the first: the system-user flag, then the workplace, then the roles.
    if (!is_user) {
        show_message("У сотрудника не включена опция \"пользователь системы\"!", kNotUserHelp);
        return false;
    }
    if (!has_row(db, "SELECT id FROM t_employee_workplace WHERE employeeid = ? AND wpid = ?",
                 {employee_id, state_.wpid.load()})) {
        show_message("Сотрудник не может работать на данном рабочем месте!", kWorkplaceHelp);
        return false;
    }
    // Interface codes 0 and 1 are not counted as roles, neither here nor in the list below.
    if (!has_row(db,
                 "SELECT ei.id FROM t_employee_interface ei JOIN s_interfaces si ON si.id = ei.rollid "
                 "WHERE ei.employeeid = ? AND si.value > 1",
                 {employee_id})) {
        show_message("Сотрудник не может работать, так как у него не выбраны интерфейсы!", kNoRolesHelp);
        return false;
    }
    // DISTINCT and the ordering by code give one panel entry per role, in ascending code order.
    QSqlQuery roles = run(db,
                          "SELECT DISTINCT si.value, si.name, e.id, e.name FROM t_employee_interface ei "
                          "JOIN s_interfaces si ON si.id = ei.rollid "
                          "JOIN t_employee_workplace ew ON ew.employeeid = ei.employeeid "
                          "JOIN s_employee e ON e.id = ei.employeeid "
                          "WHERE ei.employeeid = ? AND si.value > 1 AND ew.wpid = ? ORDER BY si.value",
                          {employee_id, state_.wpid.load()});
    roles_.clear();
    while (roles.next()) {
        roles_.append(role_entry{roles.value(0).toInt(), roles.value(1).toString(), roles.value(2).toInt(),
                                 roles.value(3).toString()});
    }
    // Finished for the same reason as the employee query, before any role screen can open.
    roles.finish();
    // A single role opens at once; with several, the operator picks on the panel; with none,
    // nothing opens.
    if (roles_.size() == 1) {
        open_Interface(roles_.front().interface_code);
    } else if (roles_.size() > 1) {
        screen_.show_role_panel(roles_);
    }
    return true;
}

// Positions are 1-based: position 2 opens roles_[1], and 0 or any position past the end is
// refused.
bool OperatorLogin::open_role_at(int position) {
    if (position < 1 || position > roles_.size()) {
        return false;
    }
    return open_Interface(roles_.at(position - 1).interface_code);
}

void OperatorLogin::close_role_panel() {
    screen_.hide_role_panel();
    screen_.show_code_pad();
}

// Returns true on every path, including a closed shift and a busy session; the guard below resets
// the state on each of them.
bool OperatorLogin::open_Interface(int interface_code) {
    set_format_settings();
    screen_.hide_role_panel();
    // Whatever happens in the role screen, the terminal returns to the code pad with nobody working.
    struct back_to_code_pad {
        app_state& state;
        MainScreenPort& screen;
        ~back_to_code_pad() {
            state.emp_id = 0;
            state.emp_name.clear();
            state.interface = 0;
            screen.show_code_pad();
        }
    } guard{state_, screen_};

    // A code that is not in roles_ still opens with the first role's employee. With roles_ empty
    // no employee is set, but the interface code is stored either way.
    const role_entry* chosen = nullptr;
    for (const role_entry& role : roles_) {
        if (role.interface_code == interface_code) {
            chosen = &role;
            break;
        }
    }
    if (!chosen && !roles_.isEmpty()) {
        chosen = &roles_.front();
    }
    if (chosen) {
        state_.emp_id = chosen->employee_id;
        state_.emp_name = chosen->employee_name;
    }
    state_.interface = interface_code;

    // A non-zero shift status counts as a closed shift; codes 2, 14 and 18 may go on anyway.
    if (base_.get_change_status() != 0 && !works_without_shift(interface_code)) {
        show_message("Смена не открыта!");
        return true;
    }
    // A busy session stops the entry before work_in_role creates a new one.
    if (check_status_employee_session(base_.dbConnect(), state_)) {
        show_message("Сессия данного сотрудника занята!");
        return true;
    }
    work_in_role(interface_code);
    return true;
}

// The session is ended by end_session's destructor, so it is killed whether the working screen
// returns or throws.
void OperatorLogin::work_in_role(int interface_code) {
    create_employee_session(base_.dbConnect(), state_);
    struct end_session {
        TDM_BASE& base;
        app_state& state;
        ~end_session() { kill_employee_session(base.dbConnect(), state); }
    } session{base_, state_};

    QString caption = interface_caption(interface_code);
    if (caption.isEmpty()) {
        // If several roles match, the loop keeps the last matching name.
        for (const role_entry& role : roles_) {
            if (role.interface_code == interface_code) {
                caption = role.interface_name;
            }
        }
    }
    // Statistics are written before the entry is logged and the screen opens; a failure there is
    // only logged.
    record_statistic(interface_code, caption);
    add_action_log(caption + " : Вход - " + state_.emp_name, 15);
    // The screen's result is not used. Once it returns, the exit is logged with 16, where the
    // entry used 15.
    navigation().show_working_screen(interface_code);
    const QString exit_text = interface_code == 6 ? caption + " : Выход- " : caption + " : Выход - ";
    add_action_log(exit_text + state_.emp_name, 16);
}

// Keeps one row per interface code: an existing row only gets its lastaction updated, and a new
// code is inserted with its caption. The time is formatted for the database dialect named in
// state_.base_type.
void OperatorLogin::record_statistic(int interface_code, const QString& caption) {
    const QSqlDatabase db = base_.dbConnect();
    const QString now = dialect_datetime(state_.base_type, clock_now());
    try {
        if (has_row(db, "SELECT id FROM p_interface_statistic WHERE interface = ?", {interface_code})) {
            run(db, "UPDATE p_interface_statistic SET lastaction = ? WHERE interface = ?",
                {now, interface_code});
        } else {
            run(db,
                "INSERT INTO p_interface_statistic (interface_name, interface, lastaction) VALUES (?, ?, ?)",
                {caption, interface_code, now});
        }
    } catch (const query_failed& failed) {
        diag_log("Ошибка при формировании статистики интерфейсов... " + failed.text);
    }
}
