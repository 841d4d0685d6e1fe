/*
 * Runs the cash screen as a blocking, application-modal full-screen window. A file-level flag
 * stops a second one from starting while the first is open.
 */
#include "cash/gui/cash_screen_dialog.h"

#include <QEventLoop>

#include "app/window_mode_view.h"
#include "cash/tfm_cash.h"
#include "cash/tfm_cash_view.h"

namespace {
// The screen is modal: a second one is never stacked on the first.
bool g_cash_screen_open = false;
}  // namespace

int run_cash_screen(TDM_WORK_BASE& work, bool cashier_mode, QWidget* parent) {
    if (g_cash_screen_open) {
        return 0;
    }
    g_cash_screen_open = true;
    TFM_CASH controller(work);
    TFM_CASH_View view(controller, parent);
    view.setWindowModality(Qt::ApplicationModal);
    // open may finish the screen at once. Then no window is framed or shown, and the call returns
    // 1 straight away.
    controller.open(cashier_mode);
    if (!controller.finished()) {
        QEventLoop loop;
        // Queued, so the loop quits only after the emitting code has returned to the event loop.
        QObject::connect(&controller, &TFM_CASH::closed, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        apply_window_mode(&view);
        loop.exec();
    }
    view.hide();
    g_cash_screen_open = false;
    return 1;
}
