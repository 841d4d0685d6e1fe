/*
 * Turns a chosen discount kind, or a chosen table or object, into the percents stored on the order
 * header. apply_discount_kind uses the interface value to pick which of the kind's flags apply,
 * the cafe ones or the fast-food ones. It copies the kind's certificate and fixed-sum fields, then
 * zeroes whatever that group does not allow. apply_object_service replaces only the service
 * percent. Both fall back on the outlet's service percent from the config.
 */
#include "sales/discounts.h"

#include "data/outlet_config.h"

// Only interface values 3, 5 and 11 count as cafe here.
bool is_cafe_mode(int interface) {
    return interface == 3 || interface == 5 || interface == 11;
}

bool is_fast_food_mode(int interface) {
    return interface == 4 || interface == 6;
}

void apply_discount_kind(order_header_struct& header, const discount_struct& kind, int interface,
                         const ap_config_struct& config) {
    const bool cafe = is_cafe_mode(interface);
    const bool fast_food = is_fast_food_mode(interface);
    // An interface in neither group, for example 0, gets no discount and no service, whatever the
    // kind's flags are.
    const bool discounts =
        (cafe && kind.usediscountsincafe == 1) || (fast_food && kind.usediscountsinfastfood == 1);
    const bool service =
        (cafe && kind.useserviceincafe == 1) || (fast_food && kind.useserviceinfastfood == 1);

    header.discount_id = kind.discount_id;
    header.use_position_discount = kind.usePositionDiscount;
    header.use_certificates = kind.usecertificates;
    header.certificate_id = kind.certificateid;
    header.certificate_sum = kind.certificate_sum;
    header.use_sum_discount = kind.usesumdiscount;
    header.sum_value = kind.sumvalue;
    // This runs before the discounts check, so a certificate's fixed sum is cleared too when the
    // role group allows no discounts.
    if (kind.usecertificates == 1 && kind.usesumdiscount != 1) {
        header.use_sum_discount = 1;
        header.sum_value = kind.certificate_sum;
    }
    if (discounts) {
        header.discount_percent = kind.percentvalue;
    } else {
        header.discount_percent = 0;
        header.use_sum_discount = 0;
        header.sum_value = 0;
    }
    if (service) {
        // Example: servicepercent -1 with an outlet service of 10 gives 10, while 0 gives no
        // service even where service is allowed.
        header.service_percent = kind.servicepercent == -1 ? config.service_percent : kind.servicepercent;
    } else {
        header.service_percent = 0;
    }
    header.old_discount = -1;
    header.old_service = -1;
}

void apply_object_service(order_header_struct& header, int object_service_percent,
                          const ap_config_struct& config) {
    header.service_percent = object_service_percent >= 0 ? object_service_percent : config.service_percent;
}
