/*
 * Keeps one installed SalesScreenPorts pointer in a function-local static and returns it, or a
 * static default whose requests do nothing. The default's order-note edit still opens the shared
 * text dialog.
 */
#include "sales/tfm_sales_ports.h"

#include "ui/dialogs.h"

std::optional<QString> SalesScreenPorts::edit_order_note(const QString& note) {
    return edit_text({QStringLiteral("Комментарий к счету"), note, false, QStringLiteral("Добавить"),
                      QStringLiteral("Отмена")});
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
