#pragma once

#include <QString>

// What saving and printing an order asks of other modules: the guest bill and the kitchen tickets, the
// status of the table on the hall plan, the end-of-session mark of a tariffed object and the status of
// a delivery request made into this order. Each answers "ok" or an error text. The modules that own
// these install their implementation; until then every request does nothing and answers "ok".
class OrderFollowUps {
public:
    virtual ~OrderFollowUps() = default;
    // Kitchen tickets of the order's unprinted lines ("sub"), or refusal tickets ("refuse").
    virtual QString print_sub_ord(int order_id, const QString& kind) = 0;
    // The guest bill.
    virtual QString print_order(int order_id) = 0;
    // The table's state on the hall plan after its order was saved.
    virtual QString set_table_status(int object_id) = 0;
    // Forgets that the tariffed session of the order's object has ended.
    virtual QString clear_tariff_session_end(int order_id) = 0;
    // The status of the request the order was made from (none: nothing to do).
    virtual QString set_request_status(int order_id, int status) = 0;
};

// nullptr installs the default that does nothing.
void install_order_followups(OrderFollowUps* followups);
OrderFollowUps& order_followups();
