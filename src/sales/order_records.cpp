/*
 * Resets an in-memory order header to new-order defaults for a shift. The service percent and the
 * two old percents are kept across the reset, and the role then decides whether the outlet's
 * service percent replaces the kept one.
 */
#include "sales/order_records.h"

#include <algorithm>

#include "data/app_state.h"
#include "data/outlet_config.h"

void reset_order_header(order_header_struct& header, const app_state& state, const ap_config_struct& config,
                        int change_id) {
    // Saved before the assignment below wipes every field.
    const int kept_service = header.service_percent;
    const int kept_old_discount = header.old_discount;
    const int kept_old_service = header.old_service;
    header = order_header_struct{};
    header.change_id = change_id;
    header.employee_id = state.emp_id;
    header.client_id = config.cash_client_id;
    header.guest_count = 1;
    // A negative configured price type becomes 0.
    header.type_price_id = std::max(config.sell_price_id, 0);
    header.idap = state.idap.load();
    header.wpid = state.wpid.load();
    header.old_discount = kept_old_discount;
    header.old_service = kept_old_service;
    // Roles 3 and 11 always take the outlet's percent. Role 4 takes it only with
    // use_service_percent 1 and gets 0 otherwise. Role 6 also clears the employee.
    switch (state.interface) {
        case 3:
        case 11:
            header.service_percent = config.service_percent;
            break;
        case 4:
            header.service_percent = config.use_service_percent == 1 ? config.service_percent : 0;
            break;
        case 6:
            header.employee_id = 0;
            header.service_percent = kept_service;
            break;
        default:
            header.service_percent = kept_service;
            break;
    }
}
