/*
 * Tests the text builders for fiscal receipts with no device or database involved. It covers goods
 * and service lines wrapped to a roll width, share sums split by the outlet's cash and card types,
 * the plain check, and the money_text_fn rule that rewrites every amount. The expected lists are
 * compared whole.
 */
#include <gtest/gtest.h>

#include "printing/fiscal_lines.h"

namespace {
// All other fields keep their defaults, so only the lines shape the output.
fiscal_receipt receipt_with(QList<fiscal_receipt_line> lines) {
    fiscal_receipt r;
    r.lines = std::move(lines);
    return r;
}

TEST(FiscalLinesTest, GoodsAndChargesFillTheRollWidth) {
    struct row {
        const char* name;
        fiscal_receipt receipt;
        QStringList goods;
        QStringList service;
        QString service_amount;
    };
    // With the "1) " prefix the first row holds 29 characters of the name, so the name wraps onto
    // a second row.
    fiscal_receipt long_name =
        receipt_with({{"Салат из свежих овощей с сыром фета и оливками", 350, 1, 350}});
    fiscal_receipt charged = receipt_with({{"Чай", 12.5, 2, 25}});
    // A service percent of 10 adds the caption "Обслуживание, 10%" and its own amount line "1 x
    // 2.5 … 2.5", right-aligned like the goods.
    charged.service_percent = 10;
    charged.service_sum = 2.5;
    const std::vector<row> rows{
        {"a long name wraps at 32",
         long_name,
         {"1) Салат из свежих овощей с сыро", "м фета и оливками", "1 x 350                      350"},
         {},
         QString()},
        {"fractions and service",
         charged,
         {"1) Чай", "2 x 12.5                      25"},
         {"Обслуживание, 10%"},
         "1 x 2.5                      2.5"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(receipt_goods_lines(r.receipt, kRegistrarLineWidth, {}), r.goods);
        const charge_lines service = receipt_service_lines(r.receipt, kRegistrarLineWidth, {});
        EXPECT_EQ(service.caption, r.service);
        EXPECT_EQ(service.amount, r.service_amount);
        // Every goods line must fit kRegistrarLineWidth, including the wrapped rows and the
        // right-aligned count lines.
        for (const QString& line : r.goods) {
            EXPECT_LE(line.size(), kRegistrarLineWidth);
        }
    }
}

TEST(FiscalLinesTest, SharesAreSplitByTheOutletsCashAndCardTypes) {
    fiscal_receipt r;
    r.cash_type_id = 1;
    r.card_type_id = 2;
    // Type 1 appears twice, so cash is 300 + 50 = 350, card is 200, and the other types give 99.5
    // + 0.5 = 100.
    r.shares = {{1, "Наличные", 300},
                {2, "Карта", 200},
                {7, "Сертификат", 99.5},
                {8, "Бонусы", 0.5},
                {1, "Наличные", 50}};
    EXPECT_EQ(cash_shares_sum(r), 350);
    EXPECT_EQ(card_shares_sum(r), 200);
    EXPECT_EQ(other_shares_sum(r), 100);
    // Whole units, halves to even.
    EXPECT_EQ(other_share_lines(r), (QStringList{"Типы оплаты:", "Сертификат=100", "Бонусы=0"}));
}

TEST(FiscalLinesTest, PlainCheckShowsChargesOnlyWhenTheyApply) {
    fiscal_receipt r = receipt_with({{"Суп", 100, 1, 100}});
    r.clear_sum = 100;
    r.total = 90;
    r.discount_percent = 10;
    r.discount_sum = 10;
    // Width 32 with no money rule. The discount line appears because a discount is set, and no
    // service line appears because service is zero. ВСЕГО shows clear_sum 100 and ИТОГ shows the
    // total 90.
    const QStringList lines = non_fiscal_check_lines(r, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)), 32, {});
    EXPECT_EQ(lines, (QStringList{"Дата: 05.03.2024 09:07:02", "--------------", "Товар", "Цена*Кол-во=Сумма",
                                  "--------------", "1) Суп", "1 x 100                      100", "",
                                  "ВСЕГО: 100", "Скидка: 10%:10", "ИТОГ: 90"}));
}

TEST(FiscalLinesTest, MoneyTextRuleAppliesToEveryAmount) {
    fiscal_receipt r = receipt_with({{"Суп", 99.5, 1, 99.5}});
    // The rule rounds each amount text with qRound, so 99.5 becomes 100 in both the price and the
    // sum.
    const money_text_fn whole = [](const QString& text) { return QString::number(qRound(text.toDouble())); };
    EXPECT_EQ(receipt_goods_lines(r, 32, whole), (QStringList{"1) Суп", "1 x 100                      100"}));
}
}  // namespace
