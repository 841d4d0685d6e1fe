#include <gtest/gtest.h>
#include <QCoreApplication>
#include <cmath>
#include <limits>

#include "data/diag_log.h"
#include "sales/money.h"
#include "sales/money_display.h"

namespace {

struct rounding_case {
    const char* name;
    double (*round)(double);
    double x;
    double expected;
};

// Expected values are written as decimal literals: the nearest double to a whole number of cents is
// also what the roundings' cents / 100 gives, so the comparison is exact.
const rounding_case kRoundings[] = {
    // Ties to even on the exact double; a value whose double lies off the tie rounds the way it lies.
    {"cents: exact tie goes to even (down)", round_to_cents, 0.125, 0.12},
    {"cents: exact negative tie goes to even", round_to_cents, -0.125, -0.12},
    {"cents: exact tie goes to even (up)", round_to_cents, 0.375, 0.38},
    {"cents: 2.675 lies below the tie", round_to_cents, 2.675, 2.67},
    {"cents: 0.135 lies above the tie", round_to_cents, 0.135, 0.14},
    {"cents: 1.005 lies below the tie", round_to_cents, 1.005, 1.0},
    {"cents: product of count and price", round_to_cents, 3 * 0.1, 0.3},

    // Half a cent added before rounding, in extended precision.
    {"money: 1.234 goes up", round_money, 1.234, 1.24},
    {"money: 9.991 goes up", round_money, 9.991, 10.0},
    {"money: 1.11 lies above, goes up", round_money, 1.11, 1.12},
    {"money: 1.23 lies below, stays", round_money, 1.23, 1.23},
    {"money: even cents stay", round_money, 1.50, 1.50},
    {"money: odd cents go up", round_money, 1.25, 1.26},
    {"money: 10 % of 33.33 read back", round_money, 3.33 * 100 / 33.33, 10.0},
    {"money: zero stays", round_money, 0.0, 0.0},

    // Tenths rounded to even, then dropped toward zero.
    {"whole: 12.94", round_discount_whole, 12.94, 12.0},
    {"whole: 12.96", round_discount_whole, 12.96, 13.0},
    {"whole: -16.7 truncates toward zero", round_discount_whole, -16.7, -16.0},
    {"whole: -12.96", round_discount_whole, -12.96, -13.0},
    {"whole: half of 33.33 (166.65 tenths go to 167)", round_discount_whole, 0.5 * 33.33, 16.0},
    {"whole: 12.95 lies below the tie", round_discount_whole, 12.95, 12.0},
};

class Roundings : public ::testing::TestWithParam<rounding_case> {};

TEST_P(Roundings, GiveTheExpectedAmount) {
    const rounding_case& c = GetParam();
    EXPECT_EQ(c.round(c.x), c.expected) << c.name << ": " << c.x;
}

INSTANTIATE_TEST_SUITE_P(Money, Roundings, ::testing::ValuesIn(kRoundings));

struct display_case {
    double amount;
    int round_sale;
    int format_sale;
    const char* base_type;
    const char* expected;
};

const display_case kDisplays[] = {
    // round_sale wins over everything, ties to even.
    {23.5, 1, 1, "mysql", "24"},
    {24.5, 1, 0, "sqlite", "24"},
    {-0.4, 1, 0, "sqlite", "0"},
    // Fixed point on MySQL only: no decimals for whole amounts, two for others, 8 significant digits.
    {100, 0, 1, "mysql", "100"},
    {23.75, 0, 1, "mysql", "23.75"},
    {0.5, 0, 1, "mysql", "0.50"},
    {1234567.891, 0, 1, "mysql", "1234567.90"},
    {-15.1, 0, 1, "mysql", "-15.10"},
    {123456789, 0, 1, "mysql", "1.2345679E+08"},
    // Otherwise as computed.
    {23.75, 0, 1, "sqlite", "23.75"},
    {0.5, 0, 0, "mysql", "0.5"},
    {0.1 + 0.2, 0, 0, "sqlite", "0.3"},
    {100, 0, 0, "sqlite", "100"},
};

class SaleAmountDisplay : public ::testing::TestWithParam<display_case> {};

TEST_P(SaleAmountDisplay, FollowsTheLocalSettings) {
    const display_case& c = GetParam();
    EXPECT_EQ(format_sale_amount(c.amount, c.round_sale, c.format_sale, c.base_type).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Money, SaleAmountDisplay, ::testing::ValuesIn(kDisplays));

TEST(SaleAmountDisplayFailure, IsLoggedAndShownAsComputed) {
    DiagList::instance().clear();
    const QString text = format_sale_amount(std::numeric_limits<double>::quiet_NaN(), 0, 1, "mysql");
    QCoreApplication::processEvents();
    EXPECT_EQ(text, "nan");
    ASSERT_FALSE(DiagList::instance().lines().isEmpty());
    EXPECT_TRUE(
        DiagList::instance().lines().last().contains("Произошла ошибка при форматировании чисел! nan"))
        << DiagList::instance().lines().last().toStdString();
}

}  // namespace
