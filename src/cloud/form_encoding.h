#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Cloud requests carry their fields as lines "name=value". Each line is one field whatever its value
// holds: the name ends at the first "=", and the value is percent-encoded as UTF-8, so a line break,
// "&" or "=" inside a value can never add or override a field.
QByteArray encode_form(const QStringList& lines);

// One field line.
inline QString form_line(const QString& name, const QString& value) {
    return name + "=" + value;
}
