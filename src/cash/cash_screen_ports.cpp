/*
 * Keeps one process-wide pointer to the installed ports. Lookups fall back to a static default
 * whose requests do nothing, so callers always get a usable object.
 */
#include "cash/cash_screen_ports.h"

#include "ui/dialogs.h"

std::optional<QString> cash_screen_ports::edit_note(const QString& title, const QString& note) {
    // The default note editing goes to the shared text dialog.
    return edit_text({title, note});
}

namespace {
cash_screen_ports*& installed() {
    static cash_screen_ports* ports = nullptr;
    return ports;
}
}  // namespace

void install_cash_screen_ports(cash_screen_ports* ports) {
    installed() = ports;
}

cash_screen_ports& current_cash_screen_ports() {
    static cash_screen_ports none;
    cash_screen_ports* ports = installed();
    return ports ? *ports : none;
}
