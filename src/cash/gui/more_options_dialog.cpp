/*
 * Opens "Дополнительные опции" with a ports object of its own. That object answers the employee
 * picker itself from the workplace's employee choice and passes every other request to the ports
 * installed when it was built. The controller, the ports and the view all live on this call's
 * stack for the length of the modal exec.
 */
#include "cash/gui/more_options_dialog.h"

#include "app/tfm_select_employee.h"
#include "cash/tfm_more_options.h"
#include "cash/tfm_more_options_view.h"
#include "sales/tdm_work_base.h"

namespace {
// The picker of this window; everything else goes to the installed screens.
class picker_ports : public more_options_ports {
public:
    // The installed ports are looked up once, here. Ports installed later don't reach this
    // instance.
    explicit picker_ports(TDM_WORK_BASE& work) : work_(work), others_(current_more_options_ports()) {}

    std::optional<more_options_employee> choose_employee() override {
        const std::optional<TFM_SELECT_EMPLOYEE::employee_row> row =
            choose_employee_row(work_.base(), work_.state());
        // Cancelling the picker gives no employee, and the options window gets nothing to apply.
        if (!row) {
            return std::nullopt;
        }
        // Only the chosen row's id and name are passed on.
        return more_options_employee{row->id, row->name};
    }
    void run_sync_now() override { others_.run_sync_now(); }
    void open_return() override { others_.open_return(); }
    void split_order(int order_id) override { others_.split_order(order_id); }
    void move_items(int order_id) override { others_.move_items(order_id); }
    void stop_list() override { others_.stop_list(); }
    void object_design() override { others_.object_design(); }
    void print_labels() override { others_.print_labels(); }

private:
    TDM_WORK_BASE& work_;
    more_options_ports& others_;
};
}  // namespace

void run_more_options(TDM_WORK_BASE& work, const cash_order_row* row, bool cashier_mode, QWidget* parent) {
    picker_ports ports(work);
    TFM_MORE_OPTIONS options(work, row, cashier_mode, ports);
    TFM_MORE_OPTIONS_View view(options, parent);
    view.exec();
}
