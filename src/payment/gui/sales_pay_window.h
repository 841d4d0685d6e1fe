#pragma once

#include "payment/sales_payment.h"

class TDM_HTTP;

// The payment window of the program for the sales screen's payments, deposits read through `http`.
sales_pay_window widget_sales_pay_window(TDM_HTTP& http);
