/*
 * Adds the item behind a touched menu cell to the order through a menu_order_port. add_menu_item
 * first refuses when the order already sells a certificate. It then sends combos to the port's
 * combo picker and certificates to the certificate dialog. Plain items go through the unit
 * variants, the quantity prompt, the quantity bound and the stock check before the port adds the
 * line. Every refusal returns false, most of them after a message.
 */
#include "sales/menu_click.h"

#include <cmath>

#include "data/outlet_config.h"
#include "sales/item_lookup.h"
#include "sales/menu_quantity.h"
#include "ui/dialogs.h"

namespace {
// Returns false both when the picker is cancelled (the port's default picker always is) and when
// it hands back a quantity of 0 or below. The line then takes the picker's price and quantity, not
// the cell's.
bool add_combo(const menu_struct& cell, menu_order_port& port) {
    const std::optional<combo_pick> pick = port.pick_combo(cell);
    if (!pick) {
        return false;
    }
    if (pick->quantity <= 0) {
        show_message("Нельзя добавить нулевое количество товара!");
        return false;
    }
    return port.add_to_order_table(cell, pick->elements, QString(), 0, 0, pick->price, pick->quantity);
}

bool add_certificate(const menu_struct& cell, int interface, menu_order_port& port) {
    // Certificates sell only in interfaces 4 and 6 and only on an empty order, so a certificate
    // line always stands alone.
    if (interface != 4 && interface != 6) {
        show_message("Сертификат нельзя продать в текущем интерфейсе...");
        return false;
    }
    if (!port.order_lines().empty()) {
        show_message("Нельзя продать сертификат если в счете имеются другие позиции...");
        return false;
    }
    const std::optional<int> instance = port.sell_certificate(cell);
    if (!instance) {
        return false;
    }
    // The line carries the instance from the dialog, the cell's own price and a quantity of 1.
    return port.add_to_order_table(cell, {}, QString(), 0, *instance, cell.price, 1);
}
}  // namespace

bool add_menu_item(menu_struct& cell, const menu_context& context, menu_order_port& port) {
    const ap_config_struct& config = *context.config;
    // This is checked before anything else, so once a certificate line is in the order no cell of
    // any kind can be added.
    if (order_has_certificate(port.order_lines())) {
        show_message("В счете можно продать только один сертификат...");
        return false;
    }
    if (cell.complex == 1) {
        return add_combo(cell, port);
    }
    if (cell.certificate == 1) {
        return add_certificate(cell, context.interface, port);
    }

    QString unit_name;
    int unit_id = 0;
    double price = cell.price;
    std::vector<unit_variant> variants;
    // has_specification is set on the cell in menu_store even when no variant is then chosen; in
    // that case the unit and price stay the cell's.
    if (get_item_specifications(context.source, cell.item_id, &variants)) {
        cell.has_specification = 1;
        if (const std::optional<unit_variant> variant = choose_unit_variant(variants)) {
            unit_id = variant->measure_id;
            unit_name = variant->unit_name;
            // The variant's price is rounded to a whole number with the current rounding mode, so
            // 10.6 becomes 11.
            price = std::nearbyint(variant->price);
            cell.measure_id = unit_id;
        }
    }

    double quantity = 1;
    // Weighed items always ask, allowing decimals; other items ask only when askCount is 1. An
    // answer that is no number ends the action.
    if (config.askCount == 1 || cell.weight == 1) {
        const std::optional<double> asked = ask_line_quantity(cell.weight == 1, keypad_failure::ends_action);
        if (!asked) {
            return false;
        }
        quantity = *asked;
    }
    if (!line_quantity_allowed(quantity)) {
        return false;
    }
    // The stock check counts what the order already holds of the same item_id. Example: a stock of
    // 5, with 4 already on the order and 2 more wanted, fails because 5 < 6.
    if (!stock_allows(cell.name, cell.remain_count,
                      get_remain_count_in_order_table(port.order_lines(), cell.item_id), quantity,
                      cell.isservice == 1, config, item_naming::quoted)) {
        return false;
    }
    return port.add_to_order_table(cell, {}, unit_name, unit_id, 0, price, quantity);
}
