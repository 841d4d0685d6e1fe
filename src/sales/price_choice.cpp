/*
 * Builds the prices a new order line can take and, when the outlet allows it, lets the operator
 * pick one. price_choices puts the item card's price first and the item's typed prices after it,
 * in row order. choose_line_price shows them as rows of a choice and maps the picked row back into
 * that list by index.
 */
#include "sales/price_choice.h"

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "sales/money_display.h"
#include "ui/dialogs.h"

const char* const kItemCardPriceCaption = "[Карточка товара]";

QStringList price_choice_columns() {
    return {"Цена", "Тип цены"};
}

std::vector<price_choice> price_choices(const price_source& source, int item_id, double default_price) {
    // The card's price is entry 0 and stays in the list when the read fails. Through the LEFT
    // JOIN, a row whose type is missing from s_prices_types gets an empty name.
    std::vector<price_choice> choices{{0, kItemCardPriceCaption, default_price}};
    QSqlQuery query(source.db);
    query.setForwardOnly(true);
    if (!exec_bound(query,
                    "SELECT r.pricetypeid, t.name, r.price FROM r_prices_types r "
                    "LEFT JOIN s_prices_types t ON t.id = r.pricetypeid WHERE r.itemid = ? ORDER BY r.id",
                    {item_id})) {
        diag_log("Ошибка при выборе цен товара по типам цен... " + sql_error_text(query.lastError()));
        return choices;
    }
    while (query.next()) {
        choices.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toDouble()});
    }
    return choices;
}

// The card's price is always first, so two or more entries mean the item has at least one typed
// price.
bool price_choice_needed(const ap_config_struct& config, const std::vector<price_choice>& choices) {
    return config.choose_price_type_front == 1 && choices.size() >= 2;
}

std::optional<price_choice> choose_line_price(const price_source& source, const ap_config_struct& config,
                                              int item_id, double default_price) {
    const price_choice card{0, kItemCardPriceCaption, default_price};
    // This is checked before the query, so outlets without the choice read nothing.
    if (config.choose_price_type_front != 1) {
        return card;
    }
    const std::vector<price_choice> choices = price_choices(source, item_id, default_price);
    if (!price_choice_needed(config, choices)) {
        return card;
    }
    row_choice_request request;
    request.columns = price_choice_columns();
    for (const price_choice& choice : choices) {
        request.rows.append({plain_amount_text(choice.price), choice.type_name});
    }
    const std::optional<int> row = choose_row(request);
    // A cancelled choice, or a row outside the list, gives nothing.
    if (!row || *row < 0 || *row >= static_cast<int>(choices.size())) {
        return std::nullopt;
    }
    return choices[*row];
}
