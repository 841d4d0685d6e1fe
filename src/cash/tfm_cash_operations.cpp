/*
 * Reads the workplace's cash desk once in open() and sets the button flags from it, then each
 * click handler checks its button's enabled flag and, where given, the named right before calling
 * the runner injected from outside. The view renders the flags on changed and closes on done. With
 * no runner set, the matching button does nothing.
 */
#include "cash/tfm_cash_operations.h"

#include "cash/tfm_add_money.h"
#include "data/app_state.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "sales/pricing_rights.h"
#include "ui/dialogs.h"

TFM_CASH_OPERATIONS::TFM_CASH_OPERATIONS(TDM_BASE& base, app_state& state, QObject* parent)
    : QObject(parent), base_(base), state_(state) {}

void TFM_CASH_OPERATIONS::open() {
    QString error;
    if (!read_workplace_cash_desk(base_.dbConnect(), state_.wpid.load(), &cash_id_, &error)) {
        // Unreadable counts as no cash desk: nothing is moved without knowing where to.
        diag_log("Ошибка при получении кассы рабочего места " + error);
        // A failed read is treated like a workplace with no desk, so the money and report buttons
        // are disabled.
        cash_id_ = 0;
    }
    const bool has_cash_desk = cash_id_ != 0;
    btn_add_money.enabled = has_cash_desk;
    btn_take_money.enabled = has_cash_desk;
    btn_cash_report.enabled = has_cash_desk;
    // The deposit top-up does not need a cash desk, so it stays enabled in both cases.
    btn_deposit.enabled = true;
    // This is emitted before the warning, so the view shows the new button states first.
    emit changed();
    if (!has_cash_desk) {
        show_message(kNoCashDeskWarning);
    }
}

void TFM_CASH_OPERATIONS::run_money(const QString& kind, const QString& right) {
    // The right is checked before the runner is, and the runner's int result is discarded.
    if (!check_right(right) || !money_runner_) {
        return;
    }
    money_runner_(kind);
}

void TFM_CASH_OPERATIONS::btn_add_moneyClick() {
    // Checking enabled again covers calls that do not come through the view's disabled button.
    if (btn_add_money.enabled) {
        run_money("add", "can_add_money");
    }
}

void TFM_CASH_OPERATIONS::btn_take_moneyClick() {
    if (btn_take_money.enabled) {
        run_money("take", "can_take_money");
    }
}

void TFM_CASH_OPERATIONS::btn_depositClick() {
    if (deposit_runner_) {
        deposit_runner_();
    }
}

void TFM_CASH_OPERATIONS::btn_cash_reportClick() {
    if (btn_cash_report.enabled && check_right("view_report_cash") && cash_report_runner_) {
        cash_report_runner_();
    }
}

void TFM_CASH_OPERATIONS::btn_closeClick() {
    // The finished flag means done is emitted at most once, whether the close comes from Закрыть
    // or from the window frame.
    if (!finished_) {
        finished_ = true;
        emit done();
    }
}
