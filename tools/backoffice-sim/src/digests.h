#pragma once

#include <QByteArray>
#include <QString>

// The employee-code digest the back office writes into s_employee.password and the terminal recomputes
// from a typed code: d1 = md5(code), d2 = md5(salt1 + d1), d3 = md5(d2), result = lower(salt2 + d3),
// every md5 as lower-case hex.
QString employee_code_digest(const QString& code, const QString& salt_1, const QString& salt_2);

// Workplace passwords are kept as salted PBKDF2-HMAC-SHA256 ("pbkdf2-sha256$<rounds>$<salt>$<hash>").
QString workplace_password_digest(const QString& password);
bool workplace_password_matches(const QString& password, const QString& digest);

// Hex text of `bytes` random bytes from OpenSSL's generator; empty when the generator fails.
QString random_hex(int bytes);
