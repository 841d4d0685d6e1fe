/*
 * Holds the installed payment_prints, using a default instance when nullptr is installed, and
 * adapts the print module's order and prepayment printing to that interface.
 */
#include "payment/payment_prints.h"

#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "printing/tdm_print.h"

namespace {
payment_prints g_default_prints;
payment_prints* g_prints = &g_default_prints;
}  // namespace

void install_payment_prints(payment_prints* prints) {
    g_prints = prints != nullptr ? prints : &g_default_prints;
}

payment_prints& current_payment_prints() {
    return *g_prints;
}

QString tdm_print_payment_prints::print_ord_pay(int order_id) {
    QString error;
    if (print_.print_ord_pay(order_id, print_.base().dbConnect(), print_.config().print_note_in_order,
                             QString(), &error)) {
        return QStringLiteral("ok");
    }
    // Failure returns the print module's error, or a generic message naming the order when the
    // module gave none; success is the literal "ok".
    return error.isEmpty() ? QStringLiteral("Ошибка печати счета #") + QString::number(order_id) : error;
}

bool tdm_print_payment_prints::printPrepay(int order_id) {
    return print_.printPrepay(order_id, print_.base().dbConnect());
}
