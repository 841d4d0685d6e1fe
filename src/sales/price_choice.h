#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "sales/price_source.h"

struct ap_config_struct;

// One entry of the price choice of a new line.
struct price_choice {
    int price_type_id = 0;  // 0: the item card's own price
    QString type_name;
    double price = 0;
};

// The column titles of the choice and the caption of the item card's price in it.
QStringList price_choice_columns();
extern const char* const kItemCardPriceCaption;

// The item card's price first, then every r_prices_types row of the item with its type's name. A
// failing read is written to the diagnostic list and leaves the card's price alone.
std::vector<price_choice> price_choices(const price_source& source, int item_id, double default_price);

// The outlet lets the operator choose among prices, and there is more than one to choose from.
bool price_choice_needed(const ap_config_struct& config, const std::vector<price_choice>& choices);

// The price a new line of the item gets: chosen by the operator among price_choices() when the choice
// is needed, else the item card's. Nothing when the operator cancelled the choice.
std::optional<price_choice> choose_line_price(const price_source& source, const ap_config_struct& config,
                                              int item_id, double default_price);
