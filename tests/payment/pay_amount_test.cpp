#include <gtest/gtest.h>

#include "payment/tfm_pay_form.h"
#include "support/qt_printers.h"
#include "ui/tfm_key_board.h"

namespace {

// The amount field after typing `keys` one by one into an empty field.
QString typed(const QString& keys) {
    QString text;
    for (const QChar key : keys) {
        if (pay_amount_accepts(text, key)) {
            if (key == kBackspace) {
                text.chop(1);
            } else {
                text.append(key);
            }
        }
    }
    return text;
}

TEST(PayAmountField, TakesDigitsAndOneSeparatorUpToElevenCharacters) {
    const struct {
        QString keys;
        QString field;
    } cases[] = {
        {"12,5", "12,5"},
        {"12.5", "12.5"},
        {"12.5.", "12.5"},  // a second separator is refused
        {"12,5.", "12,5"},
        {",5", "5"},         // no separator in an empty field
        {"1a-2 e3", "123"},  // only digits and separators
        {"12345678901234", "12345678901"},
        {"1234567890.12", "1234567890."},
        {QString("12345678901") + kBackspace + "9", "12345678909"},  // Backspace works at the limit
        {QString("1.") + kBackspace + ",5", "1,5"},                  // an erased separator may come again
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed(c.keys), c.field) << c.keys.toStdString();
    }
}

TEST(PayAmountField, ChangeIsTheRoundedExcessOrZero) {
    const struct {
        QString amount;
        double due;
        QString change;
    } cases[] = {
        {"100", 100, "0"},      {"99.99", 100, "0"},  // short of the amount due
        {"", 100, "0"},         {"150", 123.45, "26.55"}, {"12,5", 10, "2.5"},
        {"12.5", 10, "2.5"},    {"10", 9.875, "0.12"},  // both sides round half a cent to the even cent: 9.88
        {"10.125", 10, "0.12"},                         // 10.12
        {"10.375", 10, "0.38"},                         // 10.38
        {"abc", 1, "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pay_change_text(c.amount, c.due), c.change) << c.amount.toStdString() << " - " << c.due;
    }
}

TEST(PayAmountField, AmountDueShowsTwoDecimalsWhenHalvingLeavesARemainder) {
    const struct {
        double due;
        QString text;
    } cases[] = {{1000, "1000"}, {999, "999.00"}, {12.5, "12.50"}, {12.34, "12.34"}, {0, "0"}, {-4, "-4"}};
    for (const auto& c : cases) {
        EXPECT_EQ(pay_due_text(c.due), c.text) << c.due;
    }
}

}  // namespace
