#pragma once

#include <QString>
#include <functional>

#include "payment/closing_sequence.h"
#include "sales/order_records.h"
#include "sales/tfm_sales_ports.h"

class TFM_SALES;

// The payment window as the sales screen opens it (`purpose` "pay", `automatic` for a bot's order
// taken without change): true when the header now describes a payment to record.
using sales_pay_window = std::function<bool(TFM_SALES& screen, order_header_struct& header,
                                            order_table_type& lines, const QString& purpose, bool automatic)>;

// Payment on the sales screen: the payment window, the closing sequence and what follows a payment
// (kitchen tickets, guest and paid bills, the customer display, the table). The rest of the screen's
// ports keep their defaults; the program derives its ports from this class to add them.
//
// A payment that does not commit leaves the screen's order exactly as it was before the window
// opened, so the operator can simply press "Оплата" again.
class sales_payment_ports : public SalesScreenPorts {
public:
    sales_payment_ports(sales_pay_window window, fiscal_check_fn fiscal);

    // A new order of the fast-food screen: saved and paid in one transaction.
    bool pay_order(TFM_SALES& screen, double* received, double* change) override;
    // A waiter's printed order settled on the sales screen.
    bool pay_printed_order(TFM_SALES& screen) override;

private:
    // The window and the closing; on any failure the screen's order is put back.
    bool take_payment(TFM_SALES& screen, bool automatic, closing_steps steps, double* received);
    void fast_food_prints(TFM_SALES& screen, int order_id);

    sales_pay_window window_;
    fiscal_check_fn fiscal_;
};

// The paid bill after a committed payment, when the outlet prints it (printorderpay): a failure is
// logged and shown, the payment stands.
void print_paid_bill_after_payment(int order_id);
