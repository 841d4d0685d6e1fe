/*
 * Parks the sales screen's order in the deferred tables, lists the parked orders as screen tabs
 * and deletes one of them. Saving and deleting each run inside a transaction of the work base's
 * TDM_BASE. A save inserts a new order with all its lines, or, for an order that already has an
 * id, only the lines whose temp_status is still 0. It then marks every line on the screen as
 * stored, so the next save skips them.
 */
#include "sales/order_deferred.h"

#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "sales/order_saving.h"
#include "sales/tdm_work_base.h"

int save_order_to_temp(TDM_WORK_BASE& work, sales_order& order) {
    const bool modified = order.was_modyfied_h || order.was_modyfied_t;
    order_header_struct header = order.order_header;
    // A new order without lines is not stored even when its header changed.
    if (!modified || (header.id == 0 && order.order_table.empty())) {
        return 0;
    }
    TDM_BASE& base = work.base();
    if (!base.begin_transaction()) {
        return 0;
    }
    if (header.id != 0) {
        order_table_type added;
        for (const order_table_struct& line : order.order_table) {
            // Lines read from the deferred tables or saved before carry temp_status 1; only the
            // rest are new.
            if (line.temp_status == 0) {
                added.push_back(line);
            }
        }
        if (work.update_to_base(header, added, order_target::deferred, added.empty() ? 0 : 1) == 0) {
            return 0;
        }
    } else {
        header.id = work.save_to_base(header, order.order_table, order_target::deferred);
        if (header.id == 0) {
            return 0;
        }
    }
    // check_sum runs on the stored id inside the same transaction, before the commit.
    work.check_sum(header.id, order_target::deferred);
    if (!base.commit_transaction()) {
        base.rollback_transaction();
        return 0;
    }
    // Saving the same screen again must not insert these lines a second time.
    order.order_header.id = header.id;
    for (order_table_struct& line : order.order_table) {
        line.temp = 1;
        line.temp_status = 1;
    }
    return header.id;
}

QString deferred_tab_caption(TDM_WORK_BASE& work, int order_id, int employee_id) {
    return "Отложенный счет №" + work.get_id_out_by_id(order_id, order_target::deferred) + " " +
           work.get_value_by_id("name", "s_employee", work.base().dbConnect(), "НЕ ВЫБРАНО", employee_id);
}

std::vector<deferred_tab> restoreTempOrders(TDM_WORK_BASE& work) {
    std::vector<std::pair<int, int>> stored;
    QString error;
    if (QSqlQuery* query = work.run("SELECT id,employeeid FROM d_order_temp", {}, &error)) {
        while (query->next()) {
            stored.emplace_back(query->value(0).toInt(), query->value(1).toInt());
        }
        query->finish();
    } else {
        diag_log("Ошибка при загрузке отложенных счетов " + error);
    }
    // A failed read also lands here, so the screen then opens with a single new order.
    if (stored.empty()) {
        return {deferred_tab{0, "Новый счет"}};
    }
    std::vector<deferred_tab> tabs;
    for (const auto& [id, employee_id] : stored) {
        tabs.push_back({id, deferred_tab_caption(work, id, employee_id)});
    }
    tabs.push_back({0, "+"});
    return tabs;
}

void Delete_temp_order(TDM_WORK_BASE& work, int order_id) {
    TDM_BASE& base = work.base();
    if (!base.begin_transaction()) {
        return;
    }
    QString error = work.write("DELETE FROM t_order_temp WHERE orderid = ?", {order_id});
    // The header row is deleted only after its lines were deleted without error.
    if (error.isEmpty()) {
        error = work.write("DELETE FROM d_order_temp WHERE id = ?", {order_id});
    }
    if (!error.isEmpty() || !base.commit_transaction()) {
        diag_log("Ошибка при удалении отложенного счета #" + QString::number(order_id) + " " + error);
        base.rollback_transaction();
    }
}
