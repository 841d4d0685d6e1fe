/*
 * Keeps a pointer to the installed payment plug-ins and falls back to a built-in set that finds no
 * library. The fallback's terminal payment logs a load error, also shows it for Smart POS, and
 * fails; its loyalty step changes nothing.
 */
#include "payment/payment_plugins.h"

#include "data/diag_log.h"
#include "ui/dialogs.h"

namespace {
// No terminal library is installed: the payment fails as a library that can't be loaded does.
class AbsentPlugins : public PaymentPlugins {
public:
    bool terminal_payment(const QString& entry, double) override {
        const bool smart_pos = entry == kSmartPosTerminalEntry;
        const QString text =
            QString("Ошибка загрузки \"%1\"...\r\n").arg(smart_pos ? "POS_Terminal.dll" : "Senim.dll") +
            "модуль оплаты не установлен";
        diag_log(text);
        // Only the Smart POS entry shows the message to the operator; a Senim failure is only
        // logged.
        if (smart_pos) {
            show_message(text);
        }
        return false;
    }
    void loyalty(order_header_struct&, order_table_type&) override {}
};

PaymentPlugins* installed = nullptr;
}  // namespace

void install_payment_plugins(PaymentPlugins* plugins) {
    installed = plugins;
}

PaymentPlugins& payment_plugins() {
    static AbsentPlugins absent;
    // Installing nullptr brings the built-in fallback back.
    return installed ? *installed : absent;
}
