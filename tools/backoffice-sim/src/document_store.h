#pragma once

#include <QSqlDatabase>
#include <QString>

#include "form_fields.h"

// The documents terminals upload to "recieveDoc.php": shifts, paid and open orders, suspicious actions,
// action-log lines, messages for the manager and time-tracking records, kept in bo_ tables of their own.
//
// A document is known by the workplace that sent it, its local id and its creation time; one sent again
// gets the cloud id it got the first time and replaces what was kept of it (an order its header and
// lines). Paid and open orders are one order: an open order that comes back paid keeps its id.
namespace document_store {

// The path the terminals post their documents to.
extern const char* const path;

// Creates the tables when missing; cloud ids of each kind start in a range of their own (shifts at 1501,
// orders at 5001, suspicious actions at 9001, log lines at 20001, messages at 30001, time records at
// 40001), so an id that lands on the wrong kind of row stands out.
bool create_tables(QSqlDatabase db, QString* error);

// Keeps the document of `fields` for workplace `wpid` and answers what the terminal reads back: the
// cloud id ("1501") for a shift, an order, an open order, a message or a time record; the ids of the rows
// in the order received, joined by ";", for suspicious actions and log lines ("9001;9002;9003").
// A document it can't take changes nothing and gets the answer the terminal marks nothing on:
// "empty" for shifts and time records, "err" for orders, "error" for messages and for an unknown type,
// an empty text for suspicious actions and log lines.
QString receive_reply(const QString& account_file, int wpid, const form_fields& fields);

// How many documents of a kind ("d_changes", "d_order", "d_order_online", "z_strange_actions",
// "z_logs", "z_manage_msg", "d_urv_transactions") are kept, whatever their workplace: paid orders for
// "d_order", orders still open for "d_order_online", rows for the batch kinds. -1 for an unknown kind
// or an account that can't be read.
int count(const QString& account_file, const QString& kind);

}  // namespace document_store
