#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/app_state.h"
#include "sales/pricing_rights.h"

class TDM_BASE;

// The employee's rights (t_employee_front_rights) and the outlet passwords (s_automated_point) as the
// guarded operations ask for them.
class EmployeeRights : public OperatorRights {
public:
    EmployeeRights(TDM_BASE& base, app_state& state) : base_(base), state_(state) {}

    // A rights row decides alone; without one the outlet password is asked when one is named, else the
    // operation goes ahead.
    bool check_right(const QString& right, const QString& password_name, const QString& title) override;
    // Asks for the outlet password on the keypad and compares its digest; an outlet without that
    // password lets the operation go ahead, except for the passwords that must be set.
    bool get_pwd_result(const QString& password_name, const QString& title) override;

private:
    TDM_BASE& base_;
    app_state& state_;
};

// Known names only: both end up as column names in SQL.
bool is_right_name(const QString& right);
bool is_outlet_password_name(const QString& password_name);

// The message shown when a password that must be set is missing; empty for every other name.
QString missing_password_message(const QString& password_name);

// Installs rights checks over `base` and `state` for the price, discount and other guarded operations;
// they live as long as the program.
void install_employee_rights(TDM_BASE& base, app_state& state);
