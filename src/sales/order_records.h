#pragma once

#include <QString>
#include <vector>

struct app_state;
struct ap_config_struct;

// The order as a working screen holds it in memory. Plain value types: the persistence operations take
// copies. Every number starts at 0 and every text empty, as on a freshly opened screen.

// One payment-type share chosen at payment.
struct pay_type_sum {
    int id_pay = 0;  // s_types_of_payment.id
    double sum_pay = 0;
    double cash_pay = 0;
};
using arr_pay_type = std::vector<pay_type_sum>;

// One element of a combo line.
struct complex_array {
    int pos_id = 0;
    int item_id = 0;
    int parent_id = 0;
    int division_id = 0;  // stored as t_order.printerid
    int printed = 0;
    QString item_name;
    QString prot_item_name;
    double count = 0;
    double price = 0;
    double sum = 0;
    int new_service = 0;
    int service_percent = 0;
    double service_sum = 0;
    int new_discount = 0;
    int discount_percent = 0;
    double discount_sum = 0;
    double sale_sum = 0;
    int status = 0;
    int weight = 0;
    QString note;
    int complex = 0;
    int group_id = 0;  // the combo group the element was chosen from
    int measure_id = 0;
};
using complex_array_type = std::vector<complex_array>;

// One order line, kept in display order.
struct order_table_struct {
    int pos_id = 0;   // t_order.id of the stored row (of one of its rows when grouped); menu cell id when new
    int item_id = 0;  // 0: the item no longer exists
    int parent_id = 0;
    int parent_itemid_combo = 0;
    int division_id = 0;  // stored as t_order.printerid
    int printed = 0;      // kitchen ticket printed
    QString item_name;    // display name: name plus combo contents, note and unit in brackets
    QString prot_item_name;
    double count = 0;
    double price = 0;
    double sum = 0;
    int new_service = 0;  // 1: service_percent set by hand, overrides the order's
    int service_percent = 0;
    double service_sum = 0;
    int new_discount = 0;  // 1: discount_percent set by hand
    int discount_percent = 0;
    double discount_sum = 0;
    int old_discount = 0;
    int old_service = 0;
    double sale_sum = 0;  // sum - discount_sum + service_sum
    int status = 0;       // 0 not yet in t_order (editable), 1 saved with exactly these values
    int temp = 0;         // 1: read from t_order_temp
    int temp_status = 0;  // 1 from t_order_temp, -1 from t_order, 0 added on screen
    int weight = 0;       // 1: weighed item
    QString note;
    int complex = 0;  // 1: combo with elements in complex_array
    int certificate_id = 0;
    complex_array_type complex_array;
    int source_return_table_pos_id = 0;
    int gift_level_id = 0;
    double remain_count = 0;  // cached stock of the item when the line was added
    int isservice = 0;
    int tarif_id = 0;
    int object_id = 0;
    int measure_id = 0;  // 0: the item's own unit
    int coocked = 0;     // cooking state; negative on a new line: the id of the refused line it cancels
};
using order_table_type = std::vector<order_table_struct>;

// The order header.
struct order_header_struct {
    int id = 0;  // d_order.id (d_order_temp.id when deferred); 0 while only in memory
    int parent_id = 0;
    int change_id = 0;
    int employee_id = 0;
    int payment_id = 0;
    int discount_id = 0;
    int type_price_id = 0;
    int use_position_discount = 0;
    int use_sum_discount = 0;
    double sum_value = 0;
    int use_certificates = 0;
    int certificate_id = 0;
    double certificate_sum = 0;
    int t_certificate_id = 0;
    int client_id = 0;
    int object_id = 0;
    int guest_count = 0;
    int printed = 0;  // 1: guest bill printed, order locked
    int closed = 0;   // 1: paid
    int service_percent = 0;
    int discount_percent = 0;
    int old_discount = 0;  // -1 none recorded, -2 a line discount was set by hand
    int old_service = 0;
    double service_sum = 0;
    double discount_sum = 0;
    double total_sum = 0;
    double sum_from_client = 0;
    int idap = 0;
    int wpid = 0;
    QString note;
    int gift_count = 0;
    arr_pay_type payTypes;
};

// New-order defaults for the operator and role in `state`, the outlet in `config` and the shift
// `change_id`. The service percent is kept as it stands in roles other than 3, 4 and 11; the old
// percents are not touched. The screen empties its own lines and modified flags.
void reset_order_header(order_header_struct& header, const app_state& state, const ap_config_struct& config,
                        int change_id);
