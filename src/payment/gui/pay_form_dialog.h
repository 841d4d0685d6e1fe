#pragma once

#include <QString>

#include "sales/order_records.h"

class DepositSource;
class QWidget;
class TDM_HTTP;
class TDM_WORK_BASE;

// The payment window for the order: true when the header now describes a payment to record (its
// payment_id, sum_from_client and payTypes are set in place). `purpose` is "pay" or "prePay"; with
// `automatic` the payment is taken without change and no window is shown.
bool show_pay_form(TDM_WORK_BASE& work, DepositSource& deposits, order_header_struct& header,
                   order_table_type& lines, const QString& purpose, bool automatic,
                   QWidget* parent = nullptr);
// The same with deposits read from the cloud through `http`.
bool show_pay_form(TDM_WORK_BASE& work, TDM_HTTP& http, order_header_struct& header, order_table_type& lines,
                   const QString& purpose, bool automatic, QWidget* parent = nullptr);
