/*
 * Builds the text lines a registrar prints for a receipt, a plain check and a text bill, and
 * splits a mixed payment into whole-unit cash and card amounts. Each function reads a const
 * fiscal_receipt. Where only part of a receipt is wanted, a copy has its goods cleared or its
 * charge percents zeroed before it goes to receipt_item_lines. The share sums sort each payment
 * share by comparing its type id with the outlet's cash and card type ids. whole_receipt_price and
 * whole_mixed_shares build on those sums so that a mixed receipt's registered amounts agree with
 * each other.
 */
#include "printing/fiscal_lines.h"

#include <algorithm>
#include <cmath>

#include "sales/money_display.h"

namespace {
const QString kSeparator = QStringLiteral("--------------");

// An empty money_text leaves the plain amount text as it is; otherwise the plain text is handed to
// it to get its final form.
QString money(const money_text_fn& money_text, double amount) {
    const QString text = plain_amount_text(amount);
    return money_text ? money_text(text) : text;
}

// Works on a copy that has no goods and has the other charge's percent at 0, so only this charge
// is left for receipt_item_lines. The last returned line becomes the amount and the lines before
// it become the caption; an empty result leaves both empty.
charge_lines charge(const fiscal_receipt& receipt, bool service, int width, const money_text_fn& money_text) {
    fiscal_receipt only = receipt;
    only.lines.clear();
    if (service) {
        only.discount_percent = 0;
    } else {
        only.service_percent = 0;
    }
    charge_lines result;
    QStringList lines = receipt_item_lines(only, width, money_text);
    if (!lines.isEmpty()) {
        result.amount = lines.takeLast();
        result.caption = lines;
    }
    return result;
}

double shares_where(const fiscal_receipt& receipt, const std::function<bool(int)>& wanted) {
    double sum = 0;
    for (const fiscal_payment_share& share : receipt.shares) {
        if (wanted(share.type_id)) {
            sum += share.amount;
        }
    }
    return sum;
}

bool is_other_type(const fiscal_receipt& receipt, int type_id) {
    return type_id != receipt.cash_type_id && type_id != receipt.card_type_id;
}

QString percent_text(double percent) {
    return plain_amount_text(percent) + "%:";
}

// "ВСЕГО: ", the service and the discount where the order has them, "ИТОГ: ".
QStringList totals_lines(const fiscal_receipt& receipt, const money_text_fn& money_text) {
    QStringList lines{"ВСЕГО: " + money(money_text, receipt.clear_sum)};
    if (receipt.service_percent > 0) {
        lines +=
            "Обслуживание: " + percent_text(receipt.service_percent) + money(money_text, receipt.service_sum);
    }
    if (receipt.discount_percent > 0) {
        lines +=
            "Скидка: " + percent_text(receipt.discount_percent) + money(money_text, receipt.discount_sum);
    }
    lines += "ИТОГ: " + money(money_text, receipt.total);
    return lines;
}
}  // namespace

QString fiscal_time_text(const QDateTime& at) {
    return at.toString("dd.MM.yyyy hh:mm:ss");
}

QStringList receipt_header_lines(const fiscal_receipt& receipt) {
    return {"СФОРМИРОВАНО BRISOLA", "Чек №" + receipt.number + " " + fiscal_time_text(receipt.opened),
            receipt.info_string};
}

QStringList receipt_person_lines(const fiscal_receipt& receipt) {
    // Without unprinted line data the person lines are left out entirely rather than printed
    // blank.
    if (!receipt.has_unprinted_line_data) {
        return {};
    }
    return {"Сотрудник: ", " " + receipt.employee, "Клиент: ", " " + receipt.client};
}

QStringList receipt_goods_lines(const fiscal_receipt& receipt, int width, const money_text_fn& money_text) {
    // Zeroing both percents on the copy keeps service and discount out of the goods lines, since
    // they are printed separately through charge.
    fiscal_receipt goods = receipt;
    goods.service_percent = 0;
    goods.discount_percent = 0;
    return receipt_item_lines(goods, width, money_text);
}

charge_lines receipt_service_lines(const fiscal_receipt& receipt, int width,
                                   const money_text_fn& money_text) {
    return charge(receipt, true, width, money_text);
}

charge_lines receipt_discount_lines(const fiscal_receipt& receipt, int width,
                                    const money_text_fn& money_text) {
    return charge(receipt, false, width, money_text);
}

double cash_shares_sum(const fiscal_receipt& receipt) {
    return shares_where(receipt, [&](int type) { return type == receipt.cash_type_id; });
}

double card_shares_sum(const fiscal_receipt& receipt) {
    // A share whose type equals the cash type is counted only as cash, even when the card type id
    // is the same, so no share lands in both sums.
    return shares_where(
        receipt, [&](int type) { return type == receipt.card_type_id && type != receipt.cash_type_id; });
}

double other_shares_sum(const fiscal_receipt& receipt) {
    return shares_where(receipt, [&](int type) { return is_other_type(receipt, type); });
}

qint64 whole_receipt_price(const fiscal_receipt& receipt) {
    const bool mixed = receipt.payment == fiscal_payment_class::mixed;
    // Absolute values let a negative total still give a positive price. For a mixed payment with a
    // total of 1500 and other shares of 300, the price is whole_units(1200); every other class
    // takes the whole total.
    return whole_units(std::fabs(receipt.total) - (mixed ? std::fabs(other_shares_sum(receipt)) : 0.0));
}

whole_shares whole_mixed_shares(const fiscal_receipt& receipt, qint64 price) {
    const double card = card_shares_sum(receipt);
    // With no card share the whole price goes to cash. Otherwise cash is clamped to 0..price and
    // card gets the rest, so a cash share of 1200 against a price of 1000 gives cash 1000 and card
    // 0.
    if (card == 0) {
        return {price, 0};
    }
    const qint64 cash = std::clamp<qint64>(whole_units(cash_shares_sum(receipt)), 0, price);
    return {cash, price - cash};
}

QStringList other_share_lines(const fiscal_receipt& receipt) {
    // The heading is always present, even when no share is of another type.
    QStringList lines{"Типы оплаты:"};
    for (const fiscal_payment_share& share : receipt.shares) {
        if (is_other_type(receipt, share.type_id)) {
            lines += share.type_name + "=" + QString::number(whole_units(share.amount));
        }
    }
    return lines;
}

QStringList non_fiscal_check_lines(const fiscal_receipt& receipt, const QDateTime& now, int width,
                                   const money_text_fn& money_text) {
    QStringList lines{"Дата: " + fiscal_time_text(now), kSeparator, "Товар", "Цена*Кол-во=Сумма", kSeparator};
    lines += receipt_goods_lines(receipt, width, money_text);
    lines += QString();
    lines += totals_lines(receipt, money_text);
    return lines;
}

QString registrar_footer_line(const QString& web_address) {
    return "Сформировано " + web_address;
}

QStringList registrar_bill_lines(const fiscal_receipt& receipt, const QString& kind,
                                 const QString& web_address, int width, const money_text_fn& money_text) {
    QStringList lines{receipt.outlet_name,
                      kSeparator,
                      "Счет №: " + receipt.number,
                      kSeparator,
                      "Дата: " + fiscal_time_text(receipt.opened),
                      "Сотрудник: ",
                      " " + receipt.employee,
                      "Клиент: ",
                      receipt.client,
                      kSeparator,
                      "Товар",
                      "Цена*Кол-во=Сумма",
                      kSeparator};
    lines += receipt_goods_lines(receipt, width, money_text);
    lines += kSeparator;
    lines += totals_lines(receipt, money_text);
    if (kind == "post") {
        lines += "СУММА ОТ КЛИЕНТА: " + money(money_text, receipt.received);
        // Change is received less total, so 2000 received against 1750 gives 250. Kinds other than
        // "post" print neither line.
        lines += "СДАЧА: " + money(money_text, receipt.received - receipt.total);
    }
    lines += receipt.info_string;
    lines += registrar_footer_line(web_address);
    return lines;
}
