/*
 * Loads the simulator's settings from an INI deployment file into a sim_deployment. *out is
 * replaced only after every check has passed. Salts, account and password are read as plain
 * strings, the two lists through list_value, and each employee_codes entry is parsed as
 * "role:code". A bad entry stops the read at once. Otherwise every missing required value is
 * gathered and named in one error.
 */
#include "sim_deployment.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// An INI value with commas comes back as a list; the demo lists are read either way.
QStringList list_value(const QSettings& ini, const QString& key) {
    const QVariant value = ini.value(key);
    // "a, b,,c" gives "a", "b" and "c": blank entries are dropped and the rest trimmed.
    QStringList items =
        value.typeId() == QMetaType::QStringList ? value.toStringList() : value.toString().split(',');
    QStringList cleaned;
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty()) {
            cleaned.append(item.trimmed());
        }
    }
    return cleaned;
}

}  // namespace

bool sim_deployment::read(const QString& file, sim_deployment* out, QString* error) {
    if (!QFileInfo(file).isReadable()) {
        *error = "cannot read the deployment file " + file;
        return false;
    }
    const QSettings ini(file, QSettings::IniFormat);
    sim_deployment values;
    values.employee_salt_1 = ini.value("security/employee_salt_1").toString();
    values.employee_salt_2 = ini.value("security/employee_salt_2").toString();
    values.account = ini.value("demo/account").toString().trimmed();
    values.workplace_password = ini.value("demo/workplace_password").toString();
    values.workplaces = list_value(ini, "demo/workplaces");
    for (const QString& pair : list_value(ini, "demo/employee_codes")) {
        const QStringList parts = pair.split(':');
        bool role_ok = false;
        // parts.value(0) stays in range even for an empty entry; "3:1234" gives role 3 and code
        // "1234", while "3" or "3:1:2" fail the size check.
        const int role = parts.value(0).trimmed().toInt(&role_ok);
        if (parts.size() != 2 || !role_ok || parts[1].trimmed().isEmpty()) {
            *error = "bad [demo] employee_codes entry \"" + pair + "\"";
            return false;
        }
        // A repeated role keeps its last code.
        values.employee_codes.insert(role, parts[1].trimmed());
    }
    // employee_codes is not in this list, so a file without codes still reads.
    const QStringList missing = [&] {
        QStringList names;
        if (values.employee_salt_1.isEmpty())
            names << "security/employee_salt_1";
        if (values.employee_salt_2.isEmpty())
            names << "security/employee_salt_2";
        if (values.account.isEmpty())
            names << "demo/account";
        if (values.workplace_password.isEmpty())
            names << "demo/workplace_password";
        if (values.workplaces.isEmpty())
            names << "demo/workplaces";
        return names;
    }();
    if (!missing.isEmpty()) {
        *error = "the deployment file " + file + " has no " + missing.join(", ");
        return false;
    }
    *out = values;
    return true;
}
