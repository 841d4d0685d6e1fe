/*
 * Saves the screen's order from its button. A stored order gets its header and new lines updated;
 * a new order is inserted with all its lines. Both happen in a transaction opened here. With
 * printing asked for, the order is also marked printed and its sums are checked before one commit.
 * Only after commit does the screen's header take the stored values and its lines become saved.
 * Then the follow-ups run (table status, kitchen ticket, bill), and their failures are only
 * reported.
 */
#include "sales/order_saving.h"

#include "data/error_log.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/order_followups.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
bool confirm_missing_items(const order_table_type& lines) {
    for (const order_table_struct& line : lines) {
        // pos_id + 1 is shown as the row number. Any refusal stops the save before anything is
        // written.
        if (line.item_id == 0 && !show_message("НЕСУЩЕСТВУЮЩАЯ НОМЕНКЛАТУРНАЯ ПОЗИЦИЯ. НОМЕР СТРОКИ " +
                                                   QString::number(line.pos_id + 1) + ". ПРОДОЛЖИТЬ?",
                                               "dlg")) {
            return false;
        }
    }
    return true;
}

order_table_type new_lines_of(const order_table_type& lines) {
    order_table_type result;
    for (const order_table_struct& line : lines) {
        // Status 0 marks a line not yet in t_order.
        if (line.status == 0) {
            result.push_back(line);
        }
    }
    return result;
}

// Printing comes after the commit: a failure is reported, the save stands.
void print_after_save(const QString& result, const QString& message, int order_id) {
    // "ok" is the follow-ups' success result; anything else is logged and shown.
    if (result == "ok") {
        return;
    }
    append_error_log("PrintError", message + " #" + QString::number(order_id));
    show_message(message);
}

void print_kitchen_ticket(int order_id) {
    print_after_save(order_followups().print_sub_ord(order_id, "sub"),
                     "Счет был сохранен, но произошла ошибка при печати подзаказника!", order_id);
}
}  // namespace

// Called only after a commit, so a line is marked saved only once it is stored.
void set_old_flag(order_table_type& lines) {
    for (order_table_struct& line : lines) {
        if (line.status == 0) {
            line.status = 1;
        }
    }
}

bool save_order_of_btn(TDM_WORK_BASE& work, sales_order& order, int print_flag) {
    if (!confirm_missing_items(order.order_table)) {
        return false;
    }
    TDM_BASE& base = work.base();
    const int mode = work.state().interface;
    const ap_config_struct& config = work.config();
    order_header_struct header = order.order_header;
    bool modified = order.was_modyfied_h || order.was_modyfied_t;
    if (mode == 11 && header.id == 0 && header.object_id != 0) {
        modified = true;  // a tariffed object's order exists from the start of its session
    }

    bool written = false;
    // A stored, unmodified order opens no transaction here.
    if (header.id != 0) {
        if (modified) {
            if (!base.begin_transaction()) {
                return false;
            }
            // Only lines not yet stored are passed. When just the header changed the list is empty
            // and the last argument is 0.
            const order_table_type added =
                order.was_modyfied_t ? new_lines_of(order.order_table) : order_table_type{};
            if (work.update_to_base(header, added, order_target::orders, order.was_modyfied_t ? 1 : 0) == 0) {
                return false;
            }
            written = true;
        }
    } else if (modified && (mode == 11 || !order.order_table.empty())) {
        if (!base.begin_transaction()) {
            return false;
        }
        // The new id is returned, with 0 meaning failure.
        header.id = work.save_to_base(header, order.order_table, order_target::orders);
        if (header.id == 0) {
            return false;
        }
        written = true;
    }

    if (print_flag == 1) {
        if (header.id == 0) {
            // Nothing stored, nothing to print.
            if (written) {
                base.rollback_transaction();
            }
            return false;
        }
        // With nothing written, a transaction is opened just for the printed mark.
        if (!written && !base.begin_transaction()) {
            return false;
        }
        const bool marked = work.set_printed_order(header.id, base.dbConnect());
        // Marking, checking and committing run in this order. Any failure rolls back the whole
        // transaction, including the save made above. Only a failed mark gets its own message
        // here.
        if (!marked || !work.check_sum(header.id) || !base.commit_transaction()) {
            base.rollback_transaction();
            if (!marked) {
                show_message("Ошибка сохранения счета при печати! ");
            }
            return false;
        }
        // The in-memory order is changed only after the commit succeeded.
        header.printed = 1;
        order.order_header = header;
        set_old_flag(order.order_table);
        const QString cleared = order_followups().clear_tariff_session_end(header.id);
        if (cleared != "ok") {
            show_message("Ошибка при удалении флага об окончании сессии тарифа... " + cleared);
        }
        if (config.printsubord == 1) {
            print_kitchen_ticket(header.id);
        }
        if (config.printorder == 1) {
            print_after_save(order_followups().print_order(header.id),
                             "Счет был сохранен, но произошла ошибка при печати счета!", header.id);
        }
        return true;
    }

    // Nothing written and no printing: there is nothing to commit, so the save counts as done.
    if (!written) {
        return true;
    }
    if (!base.commit_transaction()) {
        base.rollback_transaction();
        return false;
    }
    order.order_header = header;
    set_old_flag(order.order_table);
    // The table status is set only with table design on, and never in role 11.
    if (config.useTableDesign == 1 && mode != 11) {
        const QString status = order_followups().set_table_status(header.object_id);
        if (status != "ok") {
            show_message("Ошибка при установке статуса для стола! " + status);
        }
    }
    if (config.printsubord == 1) {
        print_kitchen_ticket(header.id);
    }
    return true;
}
