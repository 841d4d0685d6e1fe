#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the simulator takes from a deployment file: the two employee-code salts (they must equal the
// terminal's) and the [demo] section that names the demo account's logins, password and codes.
struct sim_deployment {
    QString employee_salt_1;
    QString employee_salt_2;
    QString account;                    // [demo] account
    QString workplace_password;         // [demo] workplace_password
    QStringList workplaces;             // [demo] workplaces
    QMap<int, QString> employee_codes;  // role code -> personal code, from [demo] employee_codes

    // False with `error` when the file is unreadable or a value the demo account needs is missing.
    static bool read(const QString& file, sim_deployment* out, QString* error);
};
