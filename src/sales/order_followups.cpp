/*
 * Keeps one process-wide pointer to the installed follow-up handler in a function-local static. It
 * hands out that handler, or a built-in one that answers "ok" to every request. The installer
 * keeps ownership and must keep the object alive while it stays installed.
 */
#include "sales/order_followups.h"

namespace {
class NoFollowUps : public OrderFollowUps {
public:
    QString print_sub_ord(int, const QString&) override { return QStringLiteral("ok"); }
    QString print_order(int) override { return QStringLiteral("ok"); }
    QString set_table_status(int) override { return QStringLiteral("ok"); }
    QString clear_tariff_session_end(int) override { return QStringLiteral("ok"); }
    QString set_request_status(int, int) override { return QStringLiteral("ok"); }
};

OrderFollowUps*& installed() {
    static OrderFollowUps* followups = nullptr;
    return followups;
}
}  // namespace

void install_order_followups(OrderFollowUps* followups) {
    installed() = followups;
}

OrderFollowUps& order_followups() {
    static NoFollowUps none;
    OrderFollowUps* followups = installed();
    return followups ? *followups : none;
}
