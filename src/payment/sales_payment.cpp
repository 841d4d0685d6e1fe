#include "payment/sales_payment.h"

#include <algorithm>

#include "data/error_log.h"
#include "data/outlet_config.h"
#include "payment/payment_prints.h"
#include "sales/order_followups.h"
#include "sales/order_saving.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"
#include "ui/dialogs.h"

namespace {
// A print after the commit: the failure goes to the error log with the order's id and to the operator.
void report_print_failure(const QString& result, const QString& logged, const QString& shown, int order_id) {
    append_error_log("PrintError", logged + " #" + QString::number(order_id) + "\r\n" + result);
    show_message(shown + "\r\n" + result);
}

// The display's amounts carry two decimals; change is never shown below zero.
void show_received_and_change(double received, double total) {
    sales_screen_ports().show_on_display("Внесено:" + QString::number(received, 'f', 2),
                                         "Сдача:" + QString::number(std::max(0.0, received - total), 'f', 2));
}
}  // namespace

void print_paid_bill_after_payment(int order_id) {
    const QString result = current_payment_prints().print_ord_pay(order_id);
    if (result != "ok") {
        report_print_failure(result, "Счет был сохранен, но произошла ошибка при печати счета об оплате!",
                             "Счет был сохранен! Но произошла ошибка при печати счета об оплате!", order_id);
    }
}

sales_payment_ports::sales_payment_ports(sales_pay_window window, fiscal_check_fn fiscal)
    : window_(std::move(window)), fiscal_(std::move(fiscal)) {}

bool sales_payment_ports::take_payment(TFM_SALES& screen, bool automatic, closing_steps steps,
                                       double* received) {
    const payment_lock lock;
    if (!lock.held() || !window_) {
        return false;
    }
    const order_header_struct header_before = screen.order_header;
    const order_table_type lines_before = screen.order_table;
    closing_steps run_steps = steps;
    if (steps.save_order && screen.order_source() == order_target::deferred && header_before.id != 0) {
        // A parked order's id names its parked row, not a stored order: it is paid as a new order.
        run_steps.parked_id = header_before.id;
        screen.order_header.id = 0;
    }
    bool order_saved = false;
    if (window_(screen, screen.order_header, screen.order_table, QStringLiteral("pay"), automatic)) {
        closing_sequence closing(screen.work(), fiscal_);
        if (closing.run(screen.order_header, screen.order_table, run_steps, received, &lock)) {
            return true;
        }
        order_saved = closing.order_saved();
    }
    // The screen gets its order back as it was. Only an order whose receipt may have been printed stays
    // stored (for the payment's recovery): the screen then keeps its id and counts its lines as stored,
    // so paying again pays that order, and only lines added since are written then.
    const int stored_id = screen.order_header.id;
    screen.order_header = header_before;
    screen.order_table = lines_before;
    if (order_saved) {
        screen.order_header.id = stored_id;
        set_old_flag(screen.order_table);
        screen.was_modyfied_h = false;
        screen.was_modyfied_t = false;
    }
    return false;
}

bool sales_payment_ports::pay_order(TFM_SALES& screen, double* received, double* change) {
    double handed_over = 0;
    if (!take_payment(screen, screen.is_bot, closing_steps{true, true}, &handed_over)) {
        return false;
    }
    const int order_id = screen.order_header.id;
    if (received != nullptr) {
        *received = handed_over;
    }
    if (change != nullptr) {
        *change = std::max(0.0, handed_over - screen.order_header.total_sum);
    }
    const int mode = screen.work().state().interface;
    if (mode == 4 || mode == 6) {
        fast_food_prints(screen, order_id);
    }
    return true;
}

void sales_payment_ports::fast_food_prints(TFM_SALES& screen, int order_id) {
    const ap_config_struct& config = screen.work().config();
    if (config.printsubordinfastfood == 1) {
        const QString result = order_followups().print_sub_ord(order_id, "sub");
        if (result != "ok") {
            report_print_failure(result, "Счет был сохранен, но произошла ошибка при печати подзаказника!",
                                 "Счет был сохранен! Но произошла ошибка при печати подзаказника!", order_id);
        }
    }
    if (config.printorder == 1) {
        const QString result = order_followups().print_order(order_id);
        if (result != "ok") {
            report_print_failure(result, "Счет был сохранен, но произошла ошибка при печати счета на оплату!",
                                 "Счет был сохранен, но произошла ошибка при печати счета на оплату!",
                                 order_id);
            // The screen closes once the payment's own follow-up is done.
            screen.cur_modal_result = kSalesBillPrinted;
        }
    }
    if (config.printorderpay == 1) {
        print_paid_bill_after_payment(order_id);
    }
}

bool sales_payment_ports::pay_printed_order(TFM_SALES& screen) {
    double received = 0;
    if (!take_payment(screen, false, closing_steps{false, true}, &received)) {
        return false;
    }
    const order_header_struct& header = screen.order_header;
    const ap_config_struct& config = screen.work().config();
    if (config.displ_b == 1) {
        show_received_and_change(received, header.total_sum);
    }
    if (config.useTableDesign == 1) {
        const QString status = order_followups().set_table_status(header.object_id);
        if (status != "ok") {
            show_message("Ошибка при установке статуса объекту!" + status);
        }
    }
    if (config.printorderpay == 1) {
        print_paid_bill_after_payment(header.id);
    }
    return true;
}
