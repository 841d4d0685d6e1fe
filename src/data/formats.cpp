/*
 * Supplies fixed display formats and locale-independent number parsing; current_formats never
 * changes after construction.
 */
#include "data/formats.h"

#include <QLocale>

const format_settings& current_formats() {
    static const format_settings formats;
    return formats;
}

void set_format_settings() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
}

double str_to_float_any(const QString& text, bool* ok) {
    QString normalised = text.trimmed();
    // Every comma becomes a dot, so "1,5" parses as 1.5, while "1.234,5" becomes "1.234.5", fails
    // and gives 0.
    normalised.replace(',', '.');
    bool parsed = false;
    const double value = QLocale::c().toDouble(normalised, &parsed);
    if (ok) {
        *ok = parsed;
    }
    return parsed ? value : 0.0;
}

QString format_short_date(const QDate& date) { return date.toString(current_formats().short_date); }

QString format_long_date(const QDate& date) {
    // Russian month names in the genitive, as in "5 марта 2024 г."; quoted text is literal.
    QString format = current_formats().long_date;
    // Qt marks literal text with single quotes, so "г." turns into 'г.' and is printed as it
    // stands.
    format.replace('"', '\'');
    return QLocale(QLocale::Russian, QLocale::Russia).toString(date, format);
}

QString format_date_time(const QDateTime& at) {
    return at.toString(current_formats().short_date + ' ' + current_formats().long_time);
}
