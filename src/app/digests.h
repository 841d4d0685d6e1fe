#pragma once

#include <QSqlDatabase>
#include <QString>

// The digests the back office writes for outlet passwords and employee codes; the two salts are
// deployment values and must equal the back office's.

// Lower-case hex MD5 of the text's UTF-8 bytes.
QString lower_md5_hex(const QString& text);

QString outlet_password_digest(const QString& password, const QString& salt_1);
QString employee_digest(const QString& code, const QString& salt_1, const QString& salt_2);

// The same with the salts of the installed deployment.
QString outlet_password_digest(const QString& password);
QString employee_digest(const QString& code);

// The id (as text) of the first employee whose code digest matches `code`; "0" when none matches or
// the look-up fails (the failure goes to the diagnostic list).
QString get_pwd_emp_result(QSqlDatabase db, const QString& code);
