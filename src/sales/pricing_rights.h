#pragma once

#include <QString>

// Operator rights and outlet passwords, as the price and discount operations ask for them. The shell
// installs the real checks; until something is installed every check refuses, so nothing guarded
// happens by accident.
class OperatorRights {
public:
    virtual ~OperatorRights() = default;
    // May the working employee do the operation guarded by `right` (a t_employee_front_rights column)?
    // Without a rights row the outlet password `password_name` is asked with `title`.
    virtual bool check_right(const QString& right, const QString& password_name, const QString& title) = 0;
    // Asks for and checks the outlet password `password_name`, showing `title` in the prompt.
    virtual bool get_pwd_result(const QString& password_name, const QString& title) = 0;
};

// nullptr installs the refusing default.
void install_operator_rights(OperatorRights* rights);
OperatorRights& operator_rights();

bool check_right(const QString& right, const QString& password_name = QString(),
                 const QString& title = QString());
bool get_pwd_result(const QString& password_name, const QString& title);
