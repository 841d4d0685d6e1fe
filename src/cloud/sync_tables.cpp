/*
 * Builds the two ordered lists of tables asked for in a change request. Both start with the same
 * shared head. The tails differ: the first-run tail lacks chat, s_clients, r_client_sum and
 * s_pictures, and puts the shared tail tables in a different order.
 */
#include "cloud/sync_tables.h"

namespace {
// Builds a new list on each call. It is called only from the two static initialisers below.
QStringList common_head() {
    return {"s_automated_point",
            "s_employee",
            "t_employee_interface",
            "t_employee_workplace",
            "s_interfaces",
            "s_objects",
            "s_location",
            "s_printers",
            "s_subdivision",
            "s_types_of_payment",
            "s_menu",
            "s_note",
            "s_discount",
            "t_discount_ap",
            "t_discount_items",
            "s_combo_groups",
            "s_combo_items",
            "s_certificates",
            "r_prices_types",
            "s_prices_types",
            "s_prices_types_link",
            "s_time_price",
            "t_time_price_ap",
            "t_time_price_items",
            "s_shtrih",
            "s_type_inout",
            "s_items_plu",
            "s_warehouse",
            "s_giftlevels",
            "s_gifts",
            "s_pointurv",
            "s_tarifs",
            "t_tarifs",
            "t_object_tarif",
            "s_units_of_measurement",
            "s_request_status",
            "t_employee_item_service",
            "t_employee_front_rights"};
}
}  // namespace

const QStringList& first_sync_tables() {
    // The list is built once, on the first call, and C++ makes that initialisation thread-safe.
    // The returned reference stays valid for the rest of the program.
    static const QStringList tables =
        common_head() + QStringList{"s_organizations", "d_receipt",          "t_receipt",   "t_discount_time",
                                    "s_email_report",  "df_request",         "tf_request",  "d_balance_total",
                                    "s_items",         "t_discount_clients", "t_menu_items"};
    return tables;
}

// The same one-time construction as above, for iterations after the first.
const QStringList& sync_tables() {
    static const QStringList tables =
        common_head() +
        QStringList{"t_discount_time",    "s_email_report",  "df_request",   "tf_request",      "s_items",
                    "t_discount_clients", "s_organizations", "d_receipt",    "t_receipt",       "chat",
                    "s_clients",          "r_client_sum",    "t_menu_items", "d_balance_total", "s_pictures"};
    return tables;
}
