/*
 * Holds a mixed payment: the amount due is split into one share per payment type the outlet
 * offers, and the operator enters an amount for the selected type and adds it to that type's
 * share. open() resets everything and reads the types; it must run before the click handlers,
 * which act on the current type and emit changed() so the view can read the text getters again.
 * Adding takes any excess over the due amount off the current share. Pay or Cancel ends the
 * session once through finish(), which emits done().
 */
#include "payment/tfm_divide_pay.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/tdm_base.h"
#include "payment/cumulative_pay_type.h"
#include "payment/deposit_lookup.h"
#include "sales/money.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"

namespace {
// Only the outlet's cash and card types, and its deposit type when the order may use it.
const char* const kTypesQuery =
    "SELECT tp.id, tp.name AS pay_type_name FROM s_types_of_payment tp, s_automated_point ap "
    "WHERE ap.id = ? AND tp.mark_deleted <> 1 AND "
    "((tp.id IN (ap.cashid, ap.slipid) AND tp.id <> COALESCE(ap.cumulativeTypePay, -1)) OR "
    "(? = 1 AND tp.id = ap.cumulativeTypePay)) ORDER BY tp.id";
}  // namespace

// deposits is held by reference and must outlive the form.
TFM_DIVIDE_PAY::TFM_DIVIDE_PAY(TDM_WORK_BASE& work, DepositSource& deposits, int discount_id, int client_id,
                               QObject* parent)
    : QObject(parent), work_(work), deposits_(deposits), discount_id_(discount_id), client_id_(client_id) {}

// due_ starts as both the total and the remaining amount. shares_ is rebuilt after read_types with
// one zero share per type, so its indices match types_.
void TFM_DIVIDE_PAY::open(double due) {
    due_ = due;
    remaining_ = due;
    change_ = 0;
    edt_sum.clear();
    notice_.clear();
    amount_locked_ = false;
    warning_shown_ = false;
    finished_ = false;
    accepted_ = false;
    read_types();
    shares_.clear();
    for (const pay_type& type : types_) {
        shares_.push_back({type.id, 0, 0});
    }
    // -1 when no type was read; every handler except Pay and Cancel then returns without effect.
    current_ = types_.isEmpty() ? -1 : 0;
    emit changed();
}

void TFM_DIVIDE_PAY::read_types() {
    types_.clear();
    QSqlDatabase db = work_.base().dbConnect();
    const int mode = work_.state().interface;
    QString error;
    // The deposit type is offered only when deposit_allowed permits it for this discount and
    // interface, but its id is always read so select_type can recognise it.
    const bool with_deposit = deposit_allowed(db, discount_id_, mode, {2, 4}, &error);
    deposit_type_ = get_cumulative_pay_type(db, work_.state().idap.load());
    QSqlQuery query(db);
    // On a query failure types_ stays empty, so open() leaves no current type.
    if (!exec_bound(query, kTypesQuery, {work_.state().idap.load(), with_deposit ? 1 : 0})) {
        diag_log("Ошибка при загрузке видов оплат смешанной оплаты " + sql_error_text(query.lastError()));
        return;
    }
    while (query.next()) {
        types_.append({query.value(0).toInt(), query.value(1).toString()});
    }
}

// Unrounded sum of all shares; the callers round it to cents.
double TFM_DIVIDE_PAY::total() const {
    double sum = 0;
    for (const pay_type_sum& share : shares_) {
        sum += share.sum_pay;
    }
    return sum;
}

QString TFM_DIVIDE_PAY::total_text() const {
    return "Всего: " + order_number_text(due_);
}

QString TFM_DIVIDE_PAY::remaining_text() const {
    return "Осталось: " + order_number_text(remaining_);
}

QString TFM_DIVIDE_PAY::from_client_text() const {
    return "От клиента:" + order_number_text(round_to_cents(total()));
}

QString TFM_DIVIDE_PAY::change_text() const {
    // fabs because store_change never stores a positive change.
    return "Сдача: " + order_number_text(std::fabs(change_));
}

QString TFM_DIVIDE_PAY::share_text() const {
    if (current_ < 0 || current_ >= types_.size()) {
        return QString();
    }
    return types_.at(current_).pay_type_name + ": " + order_number_text(shares_.at(current_).sum_pay);
}

QString TFM_DIVIDE_PAY::warning() const {
    return QStringLiteral(
        "* При смешанной оплате итоговая сумма должна быть без сдачи! Внесенная сумма была скорректирована.");
}

void TFM_DIVIDE_PAY::select_type(int index) {
    if (finished_ || index < 0 || index >= types_.size()) {
        return;
    }
    current_ = index;
    edt_sum.clear();
    notice_.clear();
    amount_locked_ = false;
    // When the deposit cannot be used, the first type is selected instead and notice_ keeps the
    // reason given by take_deposit.
    if (types_.at(index).id == deposit_type_ && !take_deposit()) {
        current_ = 0;
        edt_sum.clear();
        amount_locked_ = false;
    }
    emit changed();
}

bool TFM_DIVIDE_PAY::take_deposit() {
    const deposit_check check = check_deposit(deposits_, work_.base().dbConnect(), discount_id_, client_id_,
                                              work_.state().interface, {2, 4});
    switch (check.result) {
        case deposit_check::status::allowed:
            // The amount is the balance truncated to whole units, for example 152.75 gives 152; it
            // is locked so the keypad cannot change it.
            edt_sum = QString::number(static_cast<qint64>(std::trunc(check.balance)));
            amount_locked_ = true;
            return true;
        case deposit_check::status::not_participating:
            notice_ = "Клиент не учавствует в депозитной системе...";
            break;
        case deposit_check::status::no_internet:
            notice_ = "Отсутсвует интернет подключение... ";
            break;
        case deposit_check::status::no_money:
            notice_ = "У клиента нет денег на депозите!";
            break;
        case deposit_check::status::bad_reply:
            notice_ = "Ошибка при получении суммы депозита клиента..." + check.reply + " " + check.error;
            break;
        case deposit_check::status::empty_reply:
            notice_ = "У клиента нет денег на депозите... " + check.error;
            break;
        case deposit_check::status::failed:
            notice_ = "Ошибка при выборе депозитного вида оплаты... " + check.error;
            break;
    }
    return false;
}

void TFM_DIVIDE_PAY::edt_sumClick() {
    if (finished_ || amount_locked_ || current_ < 0) {
        return;
    }
    edt_sum = ask_keypad(edt_sum, false, "Введите сумму", true);
    emit changed();
}

void TFM_DIVIDE_PAY::btn_addClick() {
    if (finished_ || current_ < 0) {
        return;
    }
    bool ok = false;
    // An amount that does not parse changes nothing.
    const double amount = str_to_float_any(edt_sum, &ok);
    if (!ok) {
        return;
    }
    pay_type_sum& share = shares_[current_];
    share.sum_pay += amount;
    // For example, with 100 due and 70 already in other shares, adding 50 gives -20; this share
    // drops from 50 to 30 and remaining_ becomes 0.
    const double remaining = round_to_cents(due_ - total());
    if (remaining < 0) {
        // The shares may not leave change: the excess is taken off this share.
        share.sum_pay = round_to_cents(share.sum_pay + remaining);
        remaining_ = 0;
        warning_shown_ = true;
    } else {
        remaining_ = remaining;
        warning_shown_ = false;
    }
    store_change();
    emit changed();
}

void TFM_DIVIDE_PAY::btn_resetClick() {
    if (finished_ || current_ < 0) {
        return;
    }
    pay_type_sum& share = shares_[current_];
    // The share's whole amount goes back to remaining_; the other shares keep theirs.
    remaining_ = round_to_cents(remaining_ + share.sum_pay);
    share.sum_pay = 0;
    share.cash_pay = 0;
    store_change();
    emit changed();
}

void TFM_DIVIDE_PAY::store_change() {
    // A negative difference (shares above due_) is kept, while a positive one becomes 0. The
    // result is stored on the current share's cash_pay, for example 0 when 100 is due and the
    // shares total 100.
    double change = due_ - total();
    if (change > 0) {
        change = 0;
    }
    change_ = round_to_cents(change);
    shares_[current_].cash_pay = change_;
}

void TFM_DIVIDE_PAY::btn_payClick() {
    // Accepted only when the rounded shares reach the due amount; with less, Pay still ends the
    // session, but as a cancel.
    finish(round_to_cents(total()) >= round_to_cents(due_));
}

void TFM_DIVIDE_PAY::btn_cancelClick() {
    finish(false);
}

void TFM_DIVIDE_PAY::finish(bool accepted) {
    // Only the first Pay or Cancel counts; later clicks of every handler are ignored because each
    // of them checks finished_.
    if (finished_) {
        return;
    }
    finished_ = true;
    accepted_ = accepted;
    emit done(accepted);
}
