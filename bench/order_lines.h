#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// One order line as the sales screen writes it to t_order. Text values are kept in both forms so that
// neither insert path pays for a conversion the other does not.
struct order_line {
    QString dt;
    QByteArray dt_utf8;
    qint64 orderid = 0;
    qint64 parentid = 0;
    qint64 itemid = 0;
    QString note;  // null for most lines
    QByteArray note_utf8;
    int printerid = 0;
    double price = 0;
    double sum = 0;
    double quantity = 0;
    double discountsum = 0;
    double salesum = 0;
    int printed = 0;
};

// The columns written, in the order of order_line_values().
const QStringList& order_line_columns();

// The line's values in column order; a line without a note gives a null text value.
QVariantList order_line_values(const order_line& line);

// `count` lines of orders of a few lines each, the same on every call.
std::vector<order_line> make_order_lines(int count);
