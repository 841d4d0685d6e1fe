#pragma once

#include <QString>

#include "sales/order_records.h"

// The plug-ins the payment window reaches: the card terminals offered as extra entries of its type list
// and the loyalty window run before a payment is recorded. The program installs the adapters of the
// libraries it finds; without them a terminal payment fails cleanly and loyalty changes nothing.
class PaymentPlugins {
public:
    virtual ~PaymentPlugins() = default;
    // Takes `amount` through the terminal named by its list entry ("Smart POS Terminal" or "Senim").
    // True when paid; on failure the adapter has told the operator and logged why.
    virtual bool terminal_payment(const QString& entry, double amount) = 0;
    // The loyalty window for the order; it may change the discount and the lines.
    virtual void loyalty(order_header_struct& header, order_table_type& lines) = 0;
};

void install_payment_plugins(PaymentPlugins* plugins);
// The installed adapters, or the built-in ones that find no library.
PaymentPlugins& payment_plugins();

inline const QString kSmartPosTerminalEntry = QStringLiteral("Smart POS Terminal");
inline const QString kSenimEntry = QStringLiteral("Senim");
