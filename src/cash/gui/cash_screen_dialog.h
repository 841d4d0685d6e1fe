#pragma once

class QWidget;
class TDM_WORK_BASE;

// Opens the cash screen, in cashier mode (work mode 2) or viewing mode (work mode 5), as a modal
// full-screen window and returns when it closes ("Выход", or the shift was closed): 1 then, 0 when
// another cash screen is already open and nothing happened.
int run_cash_screen(TDM_WORK_BASE& work, bool cashier_mode, QWidget* parent = nullptr);
