/*
 * Handles a scanned or typed code from the sales screen. item_bar_code refuses text with special
 * characters, recognises weight and count labels through parse_weight_label, and looks items up
 * through lookup_items. When several items match, the operator picks one. add_found then applies
 * the stop list and sends combos and certificates to add_menu_item. Other items get a quantity, a
 * stock check and a price before the port adds the line. The unit-variant helpers stand apart:
 * they read an item's s_shtrih rows without a barcode and offer them in a row choice.
 */
#include "sales/item_lookup.h"

#include <QSqlQuery>
#include <cmath>

#include "data/bound_query.h"
#include "data/error_log.h"
#include "data/outlet_config.h"
#include "sales/menu_click.h"
#include "sales/menu_quantity.h"
#include "sales/money_display.h"
#include "sales/price_choice.h"
#include "sales/price_types.h"
#include "ui/dialogs.h"

namespace {
const QString kSpecialCharacters = "\\/!@#$%^&*";
// The exact label length; text of any other length is looked up as an ordinary barcode or code.
constexpr int kLabelLength = 13;

// Empty text does not count as all digits, so an empty amount gives no quantity.
bool all_digits(const QString& text) {
    for (const QChar c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.isEmpty();
}

// The price of a found item: the operator's choice among the price types when the outlet offers one,
// else the order's price type's, else the price found. Nothing when the choice was cancelled.
std::optional<double> found_item_price(const menu_struct& item, const menu_context& context,
                                       const order_header_struct& header) {
    const price_source prices = context.source.prices();
    // The price choice is shown only when the outlet enables it and price_choice_needed agrees for
    // these choices. Otherwise the price comes from the order's price type.
    if (context.config->choose_price_type_front == 1) {
        const std::vector<price_choice> choices = price_choices(prices, item.item_id, item.price);
        if (price_choice_needed(*context.config, choices)) {
            row_choice_request request;
            request.columns = price_choice_columns();
            for (const price_choice& choice : choices) {
                request.rows.append({plain_amount_text(choice.price), choice.type_name});
            }
            const std::optional<int> row = choose_row(request);
            // A cancelled or out-of-range row gives no price, and add_found then adds nothing.
            if (!row || *row < 0 || *row >= static_cast<int>(choices.size())) {
                return std::nullopt;
            }
            return choices[*row].price;
        }
    }
    // Price type id 0 keeps the price the lookup found. Any other id asks item_type_price, passing
    // the found price along.
    if (header.type_price_id == 0) {
        return item.price;
    }
    return item_type_price(prices, header.type_price_id, item.item_id, item.price);
}

// The quantity of a found item; nothing when the action ends.
std::optional<double> found_item_quantity(const menu_struct& item, const std::optional<weight_label>& label,
                                          const QString& label_text, const ap_config_struct& config) {
    // A label's amount is used as it stands: no keypad is shown and askCount is ignored. An
    // unreadable amount is logged, shown to the operator and ends the action.
    if (label) {
        const std::optional<double> amount = weight_label_quantity(*label);
        if (!amount) {
            const QString message = "Ошибка при считывании штрих-кода для супермаркета " + label_text;
            append_error_log("ConvertError", message);
            show_message(message);
        }
        return amount;
    }
    std::optional<double> quantity = 1;
    if (config.askCount == 1) {
        // With askCount the keypad is shown for every item, and a failing keypad counts as 1
        // instead of ending the action.
        quantity = ask_line_quantity(item.weight == 1, keypad_failure::counts_as_one);
    } else if (item.weight == 1) {
        // A weight nobody typed is never guessed.
        quantity = ask_line_quantity(true, keypad_failure::ends_action);
    }
    // Only asked or default quantities meet this limit, since label amounts return earlier.
    if (quantity && *quantity > kMaxLineQuantity) {
        return std::nullopt;
    }
    return quantity;
}

bool add_found(const menu_struct& item, const std::optional<weight_label>& label, const QString& text,
               const menu_context& context, menu_order_port& port) {
    if (item.in_stop_list == 1) {
        show_message("Товар находится в стоп-листе!");
        return false;
    }
    // These items go through add_menu_item with a copy of the found row, so their quantity, stock
    // and price follow the menu-touch rules.
    if (item.complex == 1 || item.certificate == 1 || order_has_certificate(port.order_lines())) {
        menu_struct cell = item;
        return add_menu_item(cell, context, port);
    }
    const std::optional<double> quantity = found_item_quantity(item, label, text, *context.config);
    // A zero or negative quantity adds nothing; a counted label with amount 00000 gives 0 and
    // stops here.
    if (!quantity || *quantity <= 0) {
        return false;
    }
    // stock_allows gets the quantity already in the order for this item alongside the new one,
    // plus the service flag.
    if (!stock_allows(item.name, item.remain_count,
                      get_remain_count_in_order_table(port.order_lines(), item.item_id), *quantity,
                      item.isservice == 1, *context.config, item_naming::bare)) {
        return false;
    }
    // The price is chosen last, so cancelling the price choice leaves the order unchanged even
    // after the quantity was asked and the stock checked.
    const std::optional<double> price = found_item_price(item, context, port.order_header());
    if (!price) {
        return false;
    }
    port.add_found_line(item, *quantity, *price);
    return true;
}
}  // namespace

bool has_special_characters(const QString& text) {
    for (const QChar c : text) {
        if (kSpecialCharacters.contains(c)) {
            return true;
        }
    }
    return false;
}

std::optional<weight_label> parse_weight_label(const QString& text, const QString& prefix_w,
                                               const QString& prefix_c) {
    if (text.size() != kLabelLength) {
        return std::nullopt;
    }
    // Example with prefix_w "21": "2100125012505" gives weighed true, code "125" from "00125" and
    // amount "01250"; the last character is ignored. When both prefixes are equal, the label
    // counts as weighed.
    const QString prefix = text.left(2);
    if (prefix != prefix_w && prefix != prefix_c) {
        return std::nullopt;
    }
    weight_label label;
    label.weighed = prefix == prefix_w;
    label.code = text.mid(2, 5);
    // Leading zeros are stripped but one character always remains, so "00000" becomes "0".
    while (label.code.size() > 1 && label.code.startsWith('0')) {
        label.code.remove(0, 1);
    }
    label.amount = text.mid(7, 5);
    return label;
}

std::optional<double> weight_label_quantity(const weight_label& label) {
    if (!all_digits(label.amount)) {
        return std::nullopt;
    }
    if (!label.weighed) {
        return label.amount.toDouble();
    }
    // A weighed amount gets its point after two digits: "12345" becomes "12.345", which is 12.345.
    return (label.amount.left(2) + "." + label.amount.mid(2)).toDouble();
}

bool get_item_specifications(const menu_source& source, int item_id, std::vector<unit_variant>* variants) {
    // The vector is cleared first, so a failed query leaves it empty.
    variants->clear();
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    if (!exec_bound(query,
                    "SELECT s.measureid, u.name, s.price FROM s_shtrih s JOIN s_units_of_measurement u "
                    "ON u.id = s.measureid WHERE s.itemid = ? AND (s.shtrih IS NULL OR s.shtrih = '') "
                    "ORDER BY s.id",
                    {item_id})) {
        append_error_log("QSqlError",
                         "Ошибка при выборе единиц измерения товара... " + sql_error_text(query.lastError()));
        return false;
    }
    while (query.next()) {
        // Rows arrive ordered by s_shtrih.id, which fixes the order of the rows in
        // choose_unit_variant.
        variants->push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()});
    }
    return !variants->empty();
}

std::optional<unit_variant> choose_unit_variant(const std::vector<unit_variant>& variants) {
    row_choice_request request;
    request.columns = {"Ед. Изм", "Цена"};
    for (const unit_variant& variant : variants) {
        request.rows.append({variant.unit_name, plain_amount_text(variant.price)});
    }
    const std::optional<int> row = choose_row(request);
    if (!row || *row < 0 || *row >= static_cast<int>(variants.size())) {
        return std::nullopt;
    }
    return variants[*row];
}

barcode_result item_bar_code(const QString& text, const QString& kind, const menu_context& context,
                             menu_order_port& port) {
    const QString typed = text.trimmed();
    // Blank or whitespace-only text counts as not found, with no message.
    if (typed.isEmpty()) {
        return barcode_result::not_found;
    }
    if (has_special_characters(typed)) {
        show_message("В штрихкоде \"" + typed +
                     "\", присутствуют специальные символы! Проверьте правильность штрих-кода!");
        return barcode_result::refused;
    }
    const ap_config_struct& config = *context.config;
    const std::optional<weight_label> label = parse_weight_label(typed, config.prefix_w, config.prefix_c);
    // Any kind other than "code" is looked up as a barcode.
    lookup_key key = kind == "code" ? lookup_key::code : lookup_key::barcode;
    QString value = typed;
    if (label) {
        // A label overrides the kind: its code part is searched as a PLU or an item code, never as
        // a barcode.
        key = config.search_by_plu == 1 ? lookup_key::plu : lookup_key::code;
        value = label->code;
    }
    menu_store_type rows;
    QString error;
    // A failing lookup is logged and returned as not_found, the same answer as an item nobody has.
    if (!lookup_items(context.source, key, value, &rows, &error)) {
        append_error_log("QSqlError", "Ошибка при поиске товара по штрих-коду! " + error);
        return barcode_result::not_found;
    }
    if (rows.empty()) {
        // The text "0" finds nothing without telling the operator.
        if (typed != "0") {
            show_message("\"" + typed + "\" - товар НЕ найден!");
        }
        return barcode_result::not_found;
    }
    size_t chosen = 0;
    if (rows.size() > 1) {
        row_choice_request request;
        request.columns = {"Товар", "Цена"};
        for (const menu_struct& row : rows) {
            request.rows.append({row.name, plain_amount_text(row.price)});
        }
        const std::optional<int> row = choose_row(request);
        if (!row || *row < 0 || *row >= static_cast<int>(rows.size())) {
            // A cancelled choice still returns found, not not_found, although no line was added.
            return barcode_result::found;
        }
        chosen = static_cast<size_t>(*row);
    }
    // add_found's result is dropped: found is returned whether or not a line was added.
    add_found(rows[chosen], label, typed, context, port);
    return barcode_result::found;
}
