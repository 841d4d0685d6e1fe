#pragma once

struct cash_order_row;
class QWidget;
class TDM_WORK_BASE;

// "Дополнительные опции" for the cash screen's selected order (`row`, nullptr without one), shown
// modally until "Закрыть". Its employee picker is the workplace's employee choice; the other screens it
// opens are those of the installed more_options_ports.
void run_more_options(TDM_WORK_BASE& work, const cash_order_row* row, bool cashier_mode, QWidget* parent);
