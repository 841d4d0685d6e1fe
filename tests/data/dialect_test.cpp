/*
 * Table tests for SQL date literals in the MySQL and SQLite forms, choosing the dialect from a
 * base-type string, parsing decimals written with a comma or a point, and the Russian short, long
 * and date-time display forms.
 */
#include <gtest/gtest.h>

#include "data/dialect.h"
#include "data/formats.h"
#include "support/qt_printers.h"

namespace {
// A fixed moment with single-digit month, day, hour, minute and second, so every zero-padding rule
// is visible.
const QDateTime kMoment(QDate(2024, 3, 5), QTime(9, 7, 2));

struct literal_case {
    QString (*format)(const QDateTime&);
    QDateTime at;
    const char* expected;
};

TEST(DateLiterals, FormsOfBothDialects) {
    // MySQL separates with dots and SQLite with dashes. The date-only forms give a 00:00:00 time,
    // a three-digit year is padded to four digits, and an invalid QDateTime gives an empty string.
    const literal_case cases[] = {
        {mysql_datetime, kMoment, "2024.03.05 09:07:02"},
        {sqlite_datetime, kMoment, "2024-03-05 09:07:02"},
        {mysql_date, kMoment, "2024.03.05 00:00:00"},
        {sqlite_date, kMoment, "2024-03-05 00:00:00"},
        {sqlite_datetime, QDateTime(QDate(987, 1, 2), QTime(0, 0, 0)), "0987-01-02 00:00:00"},
        {mysql_datetime, QDateTime(), ""},
        {sqlite_date, QDateTime(), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.at).toStdString(), c.expected);
    }
}

TEST(DateLiterals, DialectIsChosenByBaseType) {
    EXPECT_EQ(dialect_datetime("mysql", kMoment), "2024.03.05 09:07:02");
    // The spelling "mariaDB" also gets the MySQL form.
    EXPECT_EQ(dialect_datetime("mariaDB", kMoment), "2024.03.05 09:07:02");
    EXPECT_EQ(dialect_datetime("sqlite", kMoment), "2024-03-05 09:07:02");
    EXPECT_EQ(sql_begin_transaction("mysql"), "START TRANSACTION");
    // SQLite's begin uses IMMEDIATE.
    EXPECT_EQ(sql_begin_transaction("sqlite"), "BEGIN IMMEDIATE TRANSACTION");
}

TEST(NumberFormats, CommaAndPointAreBothDecimalSeparators) {
    struct {
        const char* text;
        double value;
        bool ok;
    } const cases[] = {{"12,5", 12.5, true}, {"12.5", 12.5, true}, {" -0,25 ", -0.25, true},
                       {"1 000", 0.0, false}, {"", 0.0, false},    {"abc", 0.0, false}};
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_DOUBLE_EQ(str_to_float_any(c.text, &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST(DateFormats, ShortAndLongDates) {
    EXPECT_EQ(format_short_date(kMoment.date()), "05.03.2024");
    EXPECT_EQ(format_long_date(kMoment.date()), "5 марта 2024 г.");
    // The date keeps its leading zeros while the hour in the date-time form does not: 9:07:02.
    EXPECT_EQ(format_date_time(kMoment), "05.03.2024 9:07:02");
}
}  // namespace
