#pragma once

#include <QString>

// Client deposits held in the account (d_balance_total.deposit).
namespace client_deposits {

// The client's deposit balance as a decimal number with "." ("0" when the client has none); "error" for a
// client id that is not a number or an account that can't be read.
QString balance_reply(const QString& account_file, const QString& client_id);

}  // namespace client_deposits
