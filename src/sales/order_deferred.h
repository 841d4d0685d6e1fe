#pragma once

#include <QString>
#include <vector>

class TDM_WORK_BASE;
struct sales_order;

// Deferred orders: orders parked as tabs of the sales screen in sales and salon modes, kept in the temp
// tables until they are paid.

// Saves the screen's order as a deferred order when it changed; its id, or 0 when nothing needed saving
// or the save failed. On success the order holds the id and its lines count as stored there.
int save_order_to_temp(TDM_WORK_BASE& work, sales_order& order);

// One tab of the sales screen: a deferred order (id > 0) or a new order (id 0).
struct deferred_tab {
    int order_id = 0;
    QString caption;
};

// "Отложенный счет №" + number + " " + employee name ("НЕ ВЫБРАНО" without one).
QString deferred_tab_caption(TDM_WORK_BASE& work, int order_id, int employee_id);

// The tabs the sales screen opens with: one per deferred order and a "+" tab after them, or a single tab
// for a new order when there is none. The first tab is the active one.
std::vector<deferred_tab> restoreTempOrders(TDM_WORK_BASE& work);

// Deletes a deferred order with its lines in one transaction; a failure leaves both as they were.
void Delete_temp_order(TDM_WORK_BASE& work, int order_id);
