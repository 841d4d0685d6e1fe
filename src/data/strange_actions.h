#pragma once

#include <QString>

// Suspicious actions: changes to orders after they were unlocked, kept in z_strange_actions of the main
// database for the back office.
enum strange_action_kind : int {
    strange_unlock = 1,
    strange_refuse = 2,
    strange_discount = 3,
    strange_service = 4,
    strange_client_change = 5,
    strange_item_added = 6,
    strange_item_removed = 7,
    strange_bill_print = 8,
    strange_payment = 9,
    strange_order_return = 10,
    strange_database_change = 11,
};

// The text written to `descr` for a kind; empty outside 1-11.
QString strange_action_name(int kind);

// Records one action over dbConnect with the current shift and the working employee. Kinds above 1 are
// recorded only for orders that were unlocked before (a kind-1 row exists); a change of database is
// always recorded. A failure is shown to the operator and the caller carries on; false then, so a caller
// that records the action inside its own transaction can roll it back.
bool add_strange_action(int kind, qint64 order_id, qint64 item_id, double order_value);
