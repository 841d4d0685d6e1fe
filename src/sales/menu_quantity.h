#pragma once

#include <QString>
#include <optional>

struct ap_config_struct;

// The quantity of a new line and the stock check before it is added.

// Quantities above this are typing errors.
inline constexpr double kMaxLineQuantity = 1000000;

// What an answer of the keypad that is no number means.
enum class keypad_failure { ends_action, counts_as_one };

// Asks "Введите количество" (decimals for weighed items). The answer is read with "." as the decimal
// separator; nothing when it ends the action.
std::optional<double> ask_line_quantity(bool decimals, keypad_failure on_failure);

// Whether a quantity may go on a line: above 0 and not above kMaxLineQuantity.
bool line_quantity_allowed(double quantity);

// How the stock question names the item: the menu quotes it, the barcode path does not.
enum class item_naming { quoted, bare };

// With the outlet warning about stock, a non-service item whose stock is below what the order already
// holds plus `quantity` is refused (selling below zero forbidden) or needs the operator's "yes".
bool stock_allows(const QString& name, double stock, double in_order, double quantity, bool service,
                  const ap_config_struct& config, item_naming naming);
