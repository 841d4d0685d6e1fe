#pragma once

#include <QString>

#include "form_fields.h"

// Cash put into or taken out of a workplace's cash desk, kept as documents in bo_cash_documents.
namespace cash_documents {

// The table, made with the account and on an older account database the first time it is needed.
extern const char* const create_table;

// Keeps the document of `fields` ("doc_type" "add" or "take", "value" a JSON object of string members
// employee_id, organization_id, clientid, cash_id, amount, note, type_inout) for workplace `wpid`:
// "ok\n<number>", the numbers counting up from 1. A document the back office can't take is answered
// with "Ошибка: " and the reason: an unknown kind, a value that is not such an object, an amount that
// is not a number above zero, a cash desk other than the workplace's.
QString add_reply(const QString& account_file, int wpid, const form_fields& fields);

}  // namespace cash_documents
