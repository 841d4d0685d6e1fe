#pragma once

#include <QString>
#include <optional>

#include "sales/menu_query.h"
#include "sales/menu_records.h"
#include "sales/order_records.h"

struct ap_config_struct;

// What the combo picker hands back: the chosen elements, the combo's price and quantity.
struct combo_pick {
    complex_array_type elements;
    double price = 0;
    double quantity = 0;
};

// What the menu and the lookups ask of the screen that holds the order. The screen adds the line
// itself (pricing, recalculation, redrawing, the customer display); the combo picker and the
// certificate dialog belong to other screens and refuse until those are installed.
class menu_order_port {
public:
    virtual ~menu_order_port() = default;

    virtual const order_header_struct& order_header() const = 0;
    virtual const order_table_type& order_lines() const = 0;

    // A menu cell becomes a line (the screen's add_to_order_table); false when the screen refused it.
    virtual bool add_to_order_table(const menu_struct& cell, const complex_array_type& elements,
                                    const QString& unit_name, int unit_id, int certificate_instance,
                                    double price, double quantity) = 0;
    // An item found by barcode, code or PLU becomes a line as it was found.
    virtual void add_found_line(const menu_struct& item, double quantity, double price) = 0;

    // The combo picker; nothing when it was cancelled.
    virtual std::optional<combo_pick> pick_combo(const menu_struct& cell) {
        (void)cell;
        return std::nullopt;
    }
    // The certificate dialog in sale mode: the certificate instance sold; nothing when cancelled.
    virtual std::optional<int> sell_certificate(const menu_struct& cell) {
        (void)cell;
        return std::nullopt;
    }
};

// What the menu's decisions read besides the order: the database, the outlet and the working role.
struct menu_context {
    menu_source source;
    const ap_config_struct* config = nullptr;
    int interface = 0;
};

// The quantity of the item the order's lines already hold (refusals count negative).
double get_remain_count_in_order_table(const order_table_type& lines, int item_id);
// Whether a line of the order sells a certificate.
bool order_has_certificate(const order_table_type& lines);
