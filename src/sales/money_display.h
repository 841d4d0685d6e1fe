#pragma once

#include <QString>

// An amount as computed: up to 15 significant digits, no trailing zeros ("23.75", "100").
QString plain_amount_text(double amount);

// The order total and line sums as the sales screen shows them. With the local setting "round_sale"
// = 1 the amount is rounded to a whole number (ties to even); otherwise, with "format_sale" = 1 on the
// MySQL dialect, it is shown in fixed-point form to 8 significant digits, with no decimals for a whole
// amount and two for any other; otherwise as computed. An amount that cannot be formatted is written to
// the diagnostic list and shown as computed.
QString format_sale_amount(double amount, int round_sale, int format_sale, const QString& base_type);
