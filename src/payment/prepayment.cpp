// Prepayment of an open order from the cash screen or the hall plan: the amount is recorded and the
// order stays open until it is paid.
#include <QVariant>

#include "data/dialect.h"
#include "data/tdm_base.h"
#include "payment/closing_sequence.h"
#include "payment/payment_prints.h"
#include "sales/order_loading.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
const QString kLoadFailed = "Произошла непредвиденная ошибка при загрузке шапки счета.";

// Why the order cannot take a prepayment, empty when it can; `error` is set when it could not be read.
QString prepay_refusal(TDM_WORK_BASE& work, int order_id, bool lock, QString* error) {
    if (order_id == 0) {
        return "Выберите счет...";
    }
    const QString sql = QStringLiteral("SELECT closed, printed, sumfromclient FROM d_order WHERE id = ?") +
                        (lock && is_mysql(work.state().base_type) ? " FOR UPDATE" : "");
    QSqlQuery* query = work.run(sql, {order_id}, error);
    if (query == nullptr) {
        return QString();
    }
    if (!query->next()) {
        query->finish();
        return "Выберите счет...";
    }
    const int closed = query->value(0).toInt();
    const int printed = query->value(1).toInt();
    const double prepaid = query->value(2).toDouble();
    query->finish();
    if (closed == 1) {
        return "Счет оплачен!";
    }
    if (printed == 1) {
        return "Счет распетан!";
    }
    // Any amount counts, also one below a whole unit: a second prepayment would add its shares to the
    // first one's.
    if (prepaid > 0) {
        return "Счет предоплачен! Сумма предоплаты \"" + order_number_text(prepaid) + "\"";
    }
    return QString();
}
}  // namespace

bool TDM_WORK_BASE::prePayOrder(int order_id, const prepay_window& pay_window) {
    QString error;
    QString refusal = prepay_refusal(*this, order_id, false, &error);
    if (!error.isEmpty()) {
        show_message(kLoadFailed + " " + error);
        return false;
    }
    if (!refusal.isEmpty()) {
        show_message(refusal);
        return false;
    }
    const payment_lock lock;
    if (!lock.held()) {
        return false;
    }
    order_header_struct header;
    if (!load_order_header(*this, order_id, header, order_target::orders)) {
        show_message(kLoadFailed);
        return false;
    }
    order_table_type lines;
    if (!load_order_lines(*this, order_id, {}, order_target::orders, &lines)) {
        show_message(kLoadFailed);
        return false;
    }
    if (header.id == 0 || !pay_window || !pay_window(header, lines)) {
        return false;
    }

    if (!base_.begin_transaction()) {
        return false;
    }
    // Checked again under the row lock: another terminal may have prepaid or paid the order while the
    // window was open.
    refusal = prepay_refusal(*this, order_id, true, &error);
    if (!error.isEmpty() || !refusal.isEmpty()) {
        roll_back_payment(base_);
        show_message(error.isEmpty() ? refusal : kLoadFailed + " " + error);
        return false;
    }
    if (!pay_order(header, 2)) {
        roll_back_payment(base_);
        return false;
    }
    header.closed = 2;
    if (!check_sum(header.id) || !base_.commit_transaction()) {
        roll_back_payment(base_);
        return false;
    }
    current_payment_prints().printPrepay(header.id);
    return true;
}
