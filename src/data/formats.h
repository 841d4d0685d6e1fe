#pragma once

#include <QDateTime>
#include <QString>

// Process-wide display formats of dates, times and numbers.
struct format_settings {
    QChar date_separator = '.';
    QChar time_separator = ':';
    QChar decimal_separator = '.';
    QString short_date = "dd.MM.yyyy";
    QString long_date = "d MMMM yyyy \"г.\"";
    QString short_time = "H:mm";
    QString long_time = "H:mm:ss";
};

const format_settings& current_formats();
// Restores the formats above and makes number conversions use "." whatever the system locale says.
void set_format_settings();

// "," and "." both count as the decimal separator. Unparsable text gives 0 with *ok = false.
double str_to_float_any(const QString& text, bool* ok = nullptr);

QString format_short_date(const QDate& date);
QString format_long_date(const QDate& date);
// Short date and long time, as dates are written into logs and texts.
QString format_date_time(const QDateTime& at);
