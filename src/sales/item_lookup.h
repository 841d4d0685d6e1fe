#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "sales/menu_order_port.h"
#include "sales/menu_records.h"

// Finding items by a scanned or typed barcode, item code or PLU, and their unit variants.

// Whether the text holds one of the characters no barcode has: \ / ! @ # $ % ^ & *
bool has_special_characters(const QString& text);

// A label of weighed or counted goods: 13 characters starting with the outlet's weight prefix
// ("prefix_w") or count prefix ("prefix_c"), then five digits of the item's code, five of the amount and
// a check digit (not verified).
struct weight_label {
    QString code;          // the code without its leading zeros
    QString amount;        // the five amount characters as printed
    bool weighed = false;  // kilograms with three decimals; otherwise a count of pieces
};
std::optional<weight_label> parse_weight_label(const QString& text, const QString& prefix_w,
                                               const QString& prefix_c);
// The amount of the label (01250 weighed is 1.25 kg, 00003 counted is 3); nothing when it is no number.
std::optional<double> weight_label_quantity(const weight_label& label);

// The unit variants of an item: its s_shtrih rows without a barcode, with their units. False when it has
// none (or they could not be read; written to the error log).
bool get_item_specifications(const menu_source& source, int item_id, std::vector<unit_variant>* variants);
// The row choice "Ед. Изм" / "Цена" among them; nothing when cancelled.
std::optional<unit_variant> choose_unit_variant(const std::vector<unit_variant>& variants);

enum class barcode_result {
    refused,    // the text cannot be a barcode
    not_found,  // no item has it (the global catalogue may be offered)
    found,      // one or more items have it, whether or not a line was added
};

// Looks the text up as kind "barcode" (main or extra barcode) or "code" (item code); a weight or count
// label is looked up by its code (as a PLU with "search_by_plu"). No item: the operator is told; one
// item: it is added; several: the operator picks one. A found item on the stop list is refused; its
// quantity is the label's, or asked, or 1; the stock is checked; its price is chosen among the price
// types or is the order's price type's. Combos and certificates, and any item while the order sells a
// certificate, take the way of a menu touch instead, whose rules they need.
barcode_result item_bar_code(const QString& text, const QString& kind, const menu_context& context,
                             menu_order_port& port);
