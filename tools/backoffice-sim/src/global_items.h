#pragma once

#include <QString>

#include "form_fields.h"

// The cloud's global catalogue of goods known by barcode, shared by every account, and the creation of
// an item from it in the account. Replies are records separated by the two characters backslash and
// "n" (not a line break) with fields separated by "~"; a refusal is the one record "false~<reason>".
namespace global_items {

// The catalogue's goods with this barcode, one record "name~price" each.
QString find_reply(const QString& barcode);

// Creates the item ("mainShtrih", "name", "price") in the account's s_items and answers its new row, one
// record "column~value" per column that has a value.
QString add_reply(const QString& account_file, const form_fields& fields);

}  // namespace global_items
