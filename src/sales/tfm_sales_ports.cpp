#include "sales/tfm_sales_ports.h"

#include "ui/dialogs.h"

std::optional<QString> SalesScreenPorts::edit_order_note(const QString& note) {
    // The keyboard cannot tell "Отмена" from an empty text: an empty answer keeps the note.
    const QString typed = ask_text("Комментарий к счету");
    if (typed.isEmpty()) {
        return std::nullopt;
    }
    (void)note;
    return typed;
}

namespace {
SalesScreenPorts*& installed() {
    static SalesScreenPorts* ports = nullptr;
    return ports;
}
}  // namespace

void install_sales_screen_ports(SalesScreenPorts* ports) {
    installed() = ports;
}

SalesScreenPorts& sales_screen_ports() {
    static SalesScreenPorts none;
    SalesScreenPorts* ports = installed();
    return ports ? *ports : none;
}
