#pragma once

#include <QString>

#include "sales/order_records.h"
#include "sales/order_tables.h"

class TDM_WORK_BASE;

// What the sales screen shows of a loaded order's header.
struct order_header_view {
    QString caption;  // "Счет №" + number + " от " + creation time
    QString employee_name;
    QString client_name;
    QString table_name;  // "Нет" without a table
    QString discount_text;
    QString service_text;
    QString guest_count_text;
    QString total_text;
};

// Reads the stored header into `header` (the price type, gift count and old percents stay as they are;
// the payment shares are emptied). With `view` also the texts the screen shows. False when there is no
// such order or it cannot be read.
bool load_order_header(TDM_WORK_BASE& work, int order_id, order_header_struct& header, order_target source,
                       order_header_view* view = nullptr);

// Reads the stored lines of an order, rows of the same item, price, note, unit, combo contents and unit
// discount and service taken together as one line (so a reduction nets out against what it reduces), in
// the order they were first written; `extra` unsaved lines follow. False when the lines cannot be read.
bool load_order_lines(TDM_WORK_BASE& work, int order_id, const order_table_type& extra, order_target source,
                      order_table_type* lines);
