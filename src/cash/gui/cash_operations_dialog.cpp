/*
 * Runs "Кассовые операции" and its cash movement window, both modally. run_cash_operations gives
 * the controller the movement runner and the deposit and report callbacks, opens it, then blocks
 * in the view. Each money button goes back through run_add_money, which builds the terminal's
 * cloud ports and returns the window's result.
 */
#include "cash/gui/cash_operations_dialog.h"

#include "cash/tfm_add_money_view.h"
#include "cash/tfm_cash_operations_view.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"

int run_add_money(TDM_WORK_BASE& work, TDM_HTTP& http, fiscal_registrar* registrar, TDM_PRINT* print,
                  const QString& kind, QWidget* parent) {
    add_money_cloud_ports ports(http, work.base().dbConnect(), registrar, print);
    TFM_ADD_MONEY form(work.base(), work.state(), work.config(), ports, kind);
    // A refused open shows no window and reports no movement. Open is refused without a shift, a
    // connection or a login, or when the articles can't be read.
    if (!form.open()) {
        return TFM_ADD_MONEY::kNoMovement;
    }
    TFM_ADD_MONEY_View view(form, parent);
    view.exec();
    return form.result();
}

void run_cash_operations(TDM_WORK_BASE& work, TDM_HTTP& http, fiscal_registrar* registrar, TDM_PRINT* print,
                         QWidget* parent, std::function<void()> deposit_top_up,
                         std::function<void()> cash_report) {
    TFM_CASH_OPERATIONS operations(work.base(), work.state());
    // Captures work and http by reference. This holds only while the runner lives inside this
    // call, which view.exec keeps open.
    operations.set_money_runner([&work, &http, registrar, print, parent](const QString& kind) {
        return run_add_money(work, http, registrar, print, kind, parent);
    });
    operations.set_deposit_runner(std::move(deposit_top_up));
    operations.set_cash_report_runner(std::move(cash_report));
    TFM_CASH_OPERATIONS_View view(operations, parent);
    operations.open();
    view.exec();
}
