#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What a fiscal receipt is made of, read from a paid order: the registrar layer prints from this and
// never reads the database itself.
struct fiscal_receipt_line {
    QString name;
    double price = 0;
    double count = 0;
    double sum = 0;
};

// A payment made of shares: each share's payment type and amount.
struct fiscal_payment_share {
    int type_id = 0;
    QString type_name;
    double amount = 0;
};

enum class fiscal_payment_class { cash, card, other, mixed };

struct fiscal_receipt {
    int order_id = 0;
    QString number;        // the visible number
    QDateTime opened;      // the order's opening time
    QString info_string;   // the outlet's text under the header
    QString outlet_name;   // the outlet's name for print (bills printed as text on a registrar)
    QString employee;
    QString client;
    bool has_unprinted_line_data = false;  // employee and client lines are printed
    double total = 0;       // the order's total
    double clear_sum = 0;   // before discount and service
    double received = 0;    // the sum from the client
    double discount_percent = 0;
    double discount_sum = 0;
    double service_percent = 0;
    double service_sum = 0;
    fiscal_payment_class payment = fiscal_payment_class::cash;
    QList<fiscal_payment_share> shares;  // for a payment made of shares
    int cash_type_id = 0;                // the outlet's cash and card payment types
    int card_type_id = 0;
    QList<fiscal_receipt_line> lines;
};
