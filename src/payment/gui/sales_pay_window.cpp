/*
 * Adapts show_pay_form to the sales screen's payment-window callback. The lambda holds `http` by
 * reference, so `http` must outlive the callback.
 */
#include "payment/gui/sales_pay_window.h"

#include "payment/gui/pay_form_dialog.h"
#include "sales/tfm_sales.h"

sales_pay_window widget_sales_pay_window(TDM_HTTP& http) {
    return [&http](TFM_SALES& screen, order_header_struct& header, order_table_type& lines,
                   const QString& purpose, bool automatic) {
        return show_pay_form(screen.work(), http, header, lines, purpose, automatic);
    };
}
