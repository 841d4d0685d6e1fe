/*
 * Runs the payment window for an order and returns the form's result. The form is opened first.
 * Its window, and any split-payment window it asks for, are shown modally only when the form has
 * not already finished on opening. The second overload builds a cloud deposit source from the
 * work's database connection and delegates to the first.
 */
#include "payment/gui/pay_form_dialog.h"

#include "data/tdm_base.h"
#include "payment/deposit_lookup.h"
#include "payment/tfm_divide_pay_view.h"
#include "payment/tfm_pay_form_view.h"
#include "sales/tdm_work_base.h"

bool show_pay_form(TDM_WORK_BASE& work, DepositSource& deposits, order_header_struct& header,
                   order_table_type& lines, const QString& purpose, bool automatic, QWidget* parent) {
    TFM_PAY_FORM form(work, deposits);
    form.set_divide_pay_runner([parent](TFM_DIVIDE_PAY& divide) {
        TFM_DIVIDE_PAY_View view(divide, parent);
        if (!divide.finished()) {
            view.exec();
        }
    });
    form.open(header, lines, purpose, automatic);
    if (!form.finished()) {
        TFM_PAY_FORM_View view(form, parent);
        view.exec();
    }
    return form.result();
}

bool show_pay_form(TDM_WORK_BASE& work, TDM_HTTP& http, order_header_struct& header, order_table_type& lines,
                   const QString& purpose, bool automatic, QWidget* parent) {
    CloudDepositSource deposits(http, work.base().dbConnect());
    return show_pay_form(work, deposits, header, lines, purpose, automatic, parent);
}
