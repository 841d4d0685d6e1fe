#pragma once

#include <QString>
#include <functional>

class QWidget;
class TDM_HTTP;
class TDM_PRINT;
class TDM_WORK_BASE;
class fiscal_registrar;

// "Кассовые операции" for the working operator, shown modally; its money buttons open the cash movement
// window modally. `registrar` is nullptr on a terminal without one, `print` nullptr when vouchers can't be
// printed. The outlet configuration is the working base's. `deposit_top_up` and `cash_report` run the
// client deposit top-up and the cash report; not given, those buttons do nothing.
void run_cash_operations(TDM_WORK_BASE& work, TDM_HTTP& http, fiscal_registrar* registrar, TDM_PRINT* print,
                         QWidget* parent = nullptr, std::function<void()> deposit_top_up = {},
                         std::function<void()> cash_report = {});

// The cash movement window alone ("add" or "take"): its result, 0 when nothing was moved.
int run_add_money(TDM_WORK_BASE& work, TDM_HTTP& http, fiscal_registrar* registrar, TDM_PRINT* print,
                  const QString& kind, QWidget* parent = nullptr);
