#pragma once

#include "clients/client_records.h"
#include "sales/order_records.h"

struct ap_config_struct;

// Cafe roles (waiter, hall administrator, tariffed objects) and fast-food roles (sales, salon) differ
// in which discounts and service a discount kind allows.
bool is_cafe_mode(int interface);
bool is_fast_food_mode(int interface);

// A discount kind chosen for the order (with its client): its percent when the kind allows discounts in
// this role's group (else no discount and no fixed sum), its service percent when it allows service
// (-1 = the outlet's; else none), its per-item and fixed-sum flags; a certificate kind without a fixed
// sum becomes a fixed sum of the certificate's value. Both old percents become -1, so every line follows
// the new percents.
void apply_discount_kind(order_header_struct& header, const discount_struct& kind, int interface,
                         const ap_config_struct& config);

// A table or object chosen for the order: its own service percent when it has one (not negative), else
// the outlet's.
void apply_object_service(order_header_struct& header, int object_service_percent,
                          const ap_config_struct& config);
