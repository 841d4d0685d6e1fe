#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "printing/fiscal_receipt.h"
#include "printing/receipt_columns.h"

// The text a registrar prints around and inside a receipt, as plain functions of the receipt.

// Characters a line on the Shtrih, ATOL and serial-port registrars.
inline constexpr int kRegistrarLineWidth = 32;

// Times as printed on receipts and checks: "dd.MM.yyyy hh:mm:ss".
QString fiscal_time_text(const QDateTime& at);

// "СФОРМИРОВАНО BRISOLA", "Чек №" number and opening time, the outlet's info string.
QStringList receipt_header_lines(const fiscal_receipt& receipt);
// "Сотрудник: ", " " employee, "Клиент: ", " " client; none when the order carries no such data.
QStringList receipt_person_lines(const fiscal_receipt& receipt);

// The goods of the receipt without service and discount.
QStringList receipt_goods_lines(const fiscal_receipt& receipt, int width, const money_text_fn& money_text);
// One charge ("Обслуживание, " or "Скидка, " with its percent): the caption lines and the amount line,
// split so that the caption can be printed wide. Both empty when the percent is not above 0.
struct charge_lines {
    QStringList caption;
    QString amount;
};
charge_lines receipt_service_lines(const fiscal_receipt& receipt, int width, const money_text_fn& money_text);
charge_lines receipt_discount_lines(const fiscal_receipt& receipt, int width,
                                    const money_text_fn& money_text);

// The shares of a mixed payment by class: the outlet's cash type, its card type, every other type.
double cash_shares_sum(const fiscal_receipt& receipt);
double card_shares_sum(const fiscal_receipt& receipt);
double other_shares_sum(const fiscal_receipt& receipt);
// The price a registrar that takes whole units registers: the total less the shares of other types
// (absolute values), rounded half to even.
qint64 whole_receipt_price(const fiscal_receipt& receipt);
// A mixed payment's cash and card registers for such a registrar. Rounded one by one, 850.30 + 850.30
// would give 850 + 850 for a price of 1701, which the device refuses; the card share (or the cash
// share when there is no card share) takes the rounding, so the two always add up to `price`.
struct whole_shares {
    qint64 cash = 0;
    qint64 card = 0;
};
whole_shares whole_mixed_shares(const fiscal_receipt& receipt, qint64 price);
// "Типы оплаты:" then "<type name>=<whole amount>" per share of another type.
QStringList other_share_lines(const fiscal_receipt& receipt);

// The plain check printed instead of a fiscal receipt for a payment the registrar does not register:
// date, goods, totals; the last line ("ИТОГ: ") is the one printed wide.
QStringList non_fiscal_check_lines(const fiscal_receipt& receipt, const QDateTime& now, int width,
                                   const money_text_fn& money_text);

// A bill printed as text on a registrar: kind "post" is the paid bill (adds the sum from the client and
// the change). `web_address` ends the footer "Сформировано ".
QStringList registrar_bill_lines(const fiscal_receipt& receipt, const QString& kind,
                                 const QString& web_address, int width, const money_text_fn& money_text);
QString registrar_footer_line(const QString& web_address);
