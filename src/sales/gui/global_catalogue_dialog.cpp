/*
 * Opens the global catalogue for a barcode: the controller is opened on the barcode first, and the
 * dialog runs only when that succeeds.
 */
#include "sales/gui/global_catalogue_dialog.h"

#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_strihform.h"
#include "sales/tfm_strihform_view.h"

bool run_global_catalogue(TDM_HTTP& http, QSqlDatabase db, const QString& base_type, const QString& barcode,
                          QWidget* parent) {
    TFM_STRIHFORM controller(http, db, base_type);
    if (!controller.open(barcode)) {
        return false;
    }
    return run_strihform_dialog(controller, parent);
}

bool run_global_catalogue(TDM_WORK_BASE& work, TDM_HTTP& http, const QString& barcode, QWidget* parent) {
    return run_global_catalogue(http, work.base().dbConnect(), work.state().base_type, barcode, parent);
}
