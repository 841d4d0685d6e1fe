/*
 * Decides how one order is paid and writes the decision into the order header held by pointer
 * since open. open reads the offered types, works out the amount due and resets the button states.
 * The keypad and keys build the typed amount text, and a selection reshapes the buttons and may
 * pull in the deposit balance. A click ends in take, which applies one outcome to the header and
 * emits done. Each state change emits changed for the view, and once finished_ is set every input
 * and click is ignored.
 */
#include "payment/tfm_pay_form.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

#include "app/key_bindings.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "payment/cumulative_pay_type.h"
#include "payment/deposit_lookup.h"
#include "payment/fiscal_exemption.h"
#include "payment/payment_plugins.h"
#include "payment/tfm_divide_pay.h"
#include "sales/money.h"
#include "sales/order_texts.h"
#include "sales/tdm_work_base.h"
#include "ui/dialogs.h"
#include "ui/tfm_key_board.h"

namespace {
constexpr int kAmountLimit = 11;
const char* const kWrongAmount = "Проверьте введенную сумму!";

// A setting counts as on when it reads "true" in any case or parses as a nonzero integer; "0",
// empty text or "yes" leave it off.
bool setting_on(const QString& name) {
    const QString text = read_setting(name, QString()).trimmed();
    bool number = false;
    const int value = text.toInt(&number);
    return text.compare("true", Qt::CaseInsensitive) == 0 || (number && value != 0);
}
}  // namespace

QString pay_due_text(double due) {
    // Amounts with a nonzero remainder modulo 2 get two decimals, others the shortest form: 150
    // gives "150", 151 gives "151.00" and 150.5 gives "150.50".
    return std::fmod(due, 2.0) != 0 ? QString::number(due, 'f', 2) : QString::number(due, 'g', 15);
}

QString pay_change_text(const QString& amount_text, double due) {
    bool ok = false;
    const double amount = round_to_cents(str_to_float_any(amount_text, &ok));
    const double rounded_due = round_to_cents(due);
    // An empty, unparsable or short amount shows a change of "0" rather than a negative one.
    if (amount_text.trimmed().isEmpty() || !ok || amount < rounded_due) {
        return QStringLiteral("0");
    }
    // Both sides are rounded to cents before subtracting, and adding 0.0 turns a negative zero
    // into zero. With "500" and 347.5 the change is "152.5".
    return QString::number(round_to_cents(amount - rounded_due) + 0.0, 'g', 15);
}

bool pay_amount_accepts(const QString& text, QChar key) {
    if (key == kBackspace) {
        return true;
    }
    if (text.size() >= kAmountLimit) {
        return false;
    }
    if (key.isDigit() && key.unicode() < 128) {
        return true;
    }
    if (key == '.' || key == ',') {
        // One decimal separator, point or comma, and never first: "" with "." is refused, "12"
        // with "," is accepted, and "12,5" with "." is refused.
        return !text.isEmpty() && !text.contains('.') && !text.contains(',');
    }
    return false;
}

TFM_PAY_FORM::TFM_PAY_FORM(TDM_WORK_BASE& work, DepositSource& deposits, QObject* parent)
    : QObject(parent), work_(work), deposits_(deposits) {}

TFM_PAY_FORM::~TFM_PAY_FORM() = default;

void TFM_PAY_FORM::open(order_header_struct& header, order_table_type& lines, const QString& purpose,
                        bool automatic) {
    header_ = &header;
    lines_ = &lines;
    purpose_ = purpose;
    finished_ = false;
    result_ = false;
    outcome_ = outcome::none;
    edt_result_.clear();
    change_text_ = QStringLiteral("0");

    // Every open starts from a clean state, with no skipped fiscal check and all buttons shown and
    // enabled before the purpose hides some.
    set_skip_fiscal_check(false);
    btn_cancel = {true, true};
    btn_pay = btn_pay_without_cash = btn_divide = btn_prepay = {true, true};
    keypad_enabled = true;
    isBot_ = automatic;

    const bool prepay = purpose == "prePay";
    btn_divide.visible = !prepay && work_.config().allowdividepaytype == 1;
    btn_pay.visible = !prepay;
    btn_pay_without_cash.visible = !prepay;
    btn_prepay.visible = prepay;
    // With neither mixed payment nor prepayment on offer, the view stretches "Оплата" over the
    // free cell.
    pay_widened = !prepay && !btn_divide.visible;

    discount_id = header.discount_id;
    // This is zeroed before due_ is computed, so due_ is the total less what was prepaid: a total
    // of 1000 with 300 prepaid gives 700.
    header.sum_from_client = 0;

    fill_types();
    current_ = types_.isEmpty() ? -1 : 0;

    // What was prepaid is already in the order's share rows: only the rest is due now.
    prepaid_ = prepay || header.id == 0 ? 0 : work_.get_prepaid_sum(header);
    due_ = header.total_sum - header.sum_from_client - prepaid_;
    show_due();

    pt_.clear();
    header.payTypes.clear();
    emit changed();

    if (isBot_) {
        // In automatic mode the window ends here, paid without change in the current type.
        take(outcome::without_change);
    }
}

void TFM_PAY_FORM::fill_types() {
    types_.clear();
    second_row_id_ = 0;
    QSqlDatabase db = work_.base().dbConnect();
    // The deposit type is read first because the query leaves it out unless deposits are in use.
    deposit_type_ = get_cumulative_pay_type(db, work_.state().idap.load());
    QSqlQuery query(db);
    const bool ok =
        work_.config().m_usedeposit
            ? exec_bound(query, "SELECT id, name FROM s_types_of_payment WHERE mark_deleted <> 1 ORDER BY id")
            : exec_bound(query,
                         "SELECT id, name FROM s_types_of_payment WHERE mark_deleted <> 1 AND id <> ? "
                         "ORDER BY id",
                         {deposit_type_});
    if (!ok) {
        diag_log("Ошибка при загрузке видов оплат " + sql_error_text(query.lastError()));
        return;
    }
    while (query.next()) {
        types_.append({query.value(0).toInt(), query.value(1).toString(), false});
    }
    if (types_.isEmpty()) {
        return;
    }
    // Terminal entries stand for the second row's type, or the first row's when only one was read.
    second_row_id_ = types_.at(types_.size() > 1 ? 1 : 0).id;
    if (work_.config().sposterminal_plg) {
        types_.append({0, kSmartPosTerminalEntry, true});
    }
    if (setting_on("senim_plg")) {
        types_.append({0, kSenimEntry, true});
    }
}

void TFM_PAY_FORM::show_due() {
    due_text_ = pay_due_text(due_);
}

void TFM_PAY_FORM::recompute_change() {
    change_text_ = pay_change_text(edt_result_, due_);
}

// An out-of-range index gives 0. A terminal entry gives second_row_id_ until apply_outcome learns
// the terminal's answer.
int TFM_PAY_FORM::selected_type_id() const {
    if (current_ < 0 || current_ >= types_.size()) {
        return 0;
    }
    return types_.at(current_).terminal ? second_row_id_ : types_.at(current_).id;
}

bool TFM_PAY_FORM::deposit_selected() const {
    return current_ >= 0 && current_ < types_.size() && !types_.at(current_).terminal &&
           deposit_type_ != -1 && types_.at(current_).id == deposit_type_;
}

bool TFM_PAY_FORM::type_key(QChar key) {
    // A selected deposit fixes the amount at its balance, so typing is refused just like any key
    // that pay_amount_accepts rejects.
    if (finished_ || deposit_selected() || !pay_amount_accepts(edt_result_, key)) {
        return false;
    }
    if (key == kBackspace) {
        edt_result_.chop(1);
    } else {
        edt_result_.append(key);
    }
    recompute_change();
    emit changed();
    return true;
}

bool TFM_PAY_FORM::key_pressed(int key) {
    // These are the action names a "pay_form" binding may name; each ends in the matching click
    // handler with its own guards.
    const key_action_table actions{
        {"btn_payClick", [this] { btn_payClick(); }},
        {"btn_pay_without_cashClick", [this] { btn_pay_without_cashClick(); }},
        {"btn_divideClick", [this] { btn_divideClick(); }},
        {"btn_prepayClick", [this] { btn_prepayClick(); }},
        {"btn_cancelClick", [this] { btn_cancelClick(); }},
    };
    // A non-empty answer from run_key_binding means a binding ran, so the view does not type the
    // key.
    return !run_key_binding(work_.base().dbConnect(), "pay_form", key, actions).isEmpty();
}

void TFM_PAY_FORM::keypad_digit(int digit) {
    if (keypad_enabled && digit >= 0 && digit <= 9) {
        type_key(QChar('0' + digit));
    }
}

void TFM_PAY_FORM::keypad_decimal() {
    if (keypad_enabled) {
        type_key('.');
    }
}

void TFM_PAY_FORM::keypad_clear() {
    if (!keypad_enabled || finished_ || deposit_selected()) {
        return;
    }
    edt_result_.clear();
    recompute_change();
    emit changed();
}

void TFM_PAY_FORM::keypad_back() {
    if (keypad_enabled) {
        type_key(kBackspace);
    }
}

void TFM_PAY_FORM::select_type(int index) {
    if (finished_ || index < 0 || index >= types_.size()) {
        return;
    }
    apply_selection(index, true);
}

void TFM_PAY_FORM::select_first() {
    apply_selection(0, false);
}

void TFM_PAY_FORM::apply_selection(int index, bool check_deposit) {
    current_ = index;
    const bool prepay = purpose_ == "prePay";
    if (types_.at(index).terminal) {
        // A terminal takes exactly the amount due.
        btn_pay_without_cash.enabled = true;
        btn_pay.enabled = btn_divide.enabled = btn_prepay.enabled = false;
        keypad_enabled = false;
    } else {
        // Leaving a terminal, deposit or card type re-enables every button and restores, by
        // purpose, the visibility those types removed.
        btn_pay.enabled = btn_pay_without_cash.enabled = btn_divide.enabled = btn_prepay.enabled = true;
        keypad_enabled = true;
        btn_pay.visible = btn_pay_without_cash.visible = !prepay;
    }
    if (check_deposit && deposit_selected()) {
        edt_result_.clear();
        change_text_ = QStringLiteral("0");
        // On failure, select_first reselects entry 0 without the deposit check, so a deposit type
        // in the first row cannot loop. The early return leaves the signal from that call as the
        // only one.
        if (!take_deposit()) {
            select_first();
            return;
        }
    }
    if (!types_.at(index).terminal && types_.at(index).id == work_.config().slip_id) {
        // A card payment is taken without change only.
        btn_pay.visible = false;
        keypad_enabled = false;
    }
    emit changed();
}

bool TFM_PAY_FORM::take_deposit() {
    // The notice is raised before check_deposit and dropped once it returns.
    set_wait_notice(true);
    const deposit_check check = check_deposit(deposits_, work_.base().dbConnect(), discount_id,
                                              header_->client_id, work_.state().interface, {2, 4, 6});
    set_wait_notice(false);
    switch (check.result) {
        case deposit_check::status::allowed:
            // Only whole units of the balance are taken: 1234.99 becomes "1234". The keypad is
            // locked and "Без сдачи" hidden, so the balance can't be edited or paid without
            // change.
            edt_result_ = QString::number(static_cast<qint64>(std::trunc(check.balance)));
            recompute_change();
            keypad_enabled = false;
            btn_pay_without_cash.visible = false;
            return true;
        case deposit_check::status::not_participating:
            show_message("Клиент не учавствует в депозитной системе...");
            break;
        case deposit_check::status::no_internet:
            show_message("Отсутсвует интернет подключение... ");
            break;
        case deposit_check::status::no_money:
            show_message("У клиента нет денег на депозите! Сумма=" + order_number_text(check.balance));
            break;
        case deposit_check::status::bad_reply:
            show_message("Ошибка при получении суммы депозита клиента..." + check.reply + " " + check.error);
            break;
        case deposit_check::status::empty_reply:
            show_message("У клиента нет денег на депозите... " + check.error);
            break;
        case deposit_check::status::failed:
            show_message("Ошибка при выборе депозитного вида оплат... " + check.error);
            break;
    }
    return false;
}

void TFM_PAY_FORM::set_wait_notice(bool shown) {
    wait_notice_ = shown;
    emit changed();
}

bool TFM_PAY_FORM::typed_amount(double* amount) const {
    bool ok = false;
    const double typed = str_to_float_any(edt_result_, &ok);
    if (!ok || !std::isfinite(typed)) {
        return false;
    }
    *amount = round_to_cents(typed);
    return true;
}

void TFM_PAY_FORM::btn_payClick() {
    if (finished_ || !btn_pay.visible || !btn_pay.enabled) {
        return;
    }
    double amount = 0;
    if (!typed_amount(&amount)) {
        show_message(kWrongAmount);
        return;
    }
    // The typed amount must cover the due amount rounded to cents: with 500 due, "450" is refused,
    // while "500" or "600" is accepted.
    if (round_to_cents(due_) > amount) {
        show_message("Сумма от клиента меньше итоговой суммы!");
        return;
    }
    take(outcome::pay);
}

void TFM_PAY_FORM::btn_pay_without_cashClick() {
    if (finished_ || !btn_pay_without_cash.visible || !btn_pay_without_cash.enabled) {
        return;
    }
    take(outcome::without_change);
}

void TFM_PAY_FORM::btn_divideClick() {
    if (finished_ || !btn_divide.visible || !btn_divide.enabled) {
        return;
    }
    // A which_fr_use of 1 refuses every mixed payment before the dialog is built.
    if (work_.config().which_fr_use == 1) {
        show_message("Нельзя оплачивать несколькими видами оплаты на ФР ПОРТ 300");
        return;
    }
    pt_.clear();
    // The dialog lives on the stack for this call, so divide_runner_ must return only after it is
    // done; its shares are read right after.
    TFM_DIVIDE_PAY divide(work_, deposits_, discount_id, header_->client_id);
    divide.open(due_);
    if (divide_runner_) {
        divide_runner_(divide);
    }
    // When the dialog is not accepted, this window stays open with pt_ cleared.
    if (!divide.accepted()) {
        return;
    }
    pt_ = divide.shares();
    mixed_total_ = divide.total();
    take(outcome::mixed);
}

void TFM_PAY_FORM::btn_prepayClick() {
    if (finished_ || !btn_prepay.visible || !btn_prepay.enabled) {
        return;
    }
    pt_.clear();
    double amount = 0;
    if (!typed_amount(&amount)) {
        show_message(kWrongAmount);
        return;
    }
    // A prepayment must be less than the due amount: with 1000 due, 1000 is refused, and 400
    // becomes the single share of the selected type.
    if (due_ > 0 && amount >= round_to_cents(due_)) {
        show_message("Введенной суммой можно оплатить счет!");
        return;
    }
    pt_.push_back({selected_type_id(), amount, 0});
    take(outcome::prepayment);
}

void TFM_PAY_FORM::btn_cancelClick() {
    if (finished_) {
        return;
    }
    finished_ = true;
    result_ = false;
    emit done(false);
}

void TFM_PAY_FORM::take(outcome taken) {
    outcome_ = taken;
    // finished_ is set even when apply_outcome fails, so a declined terminal payment ends the
    // window with done(false).
    result_ = apply_outcome();
    finished_ = true;
    emit done(result_);
}

void TFM_PAY_FORM::run_loyalty() {
    if (work_.config().loyalty_plg && header_->printed == 0) {
        payment_plugins().loyalty(*header_, *lines_);
    }
}

bool TFM_PAY_FORM::apply_outcome() {
    order_header_struct& header = *header_;
    const bool terminal = current_ >= 0 && current_ < types_.size() && types_.at(current_).terminal;
    double amount = 0;
    switch (outcome_) {
        case outcome::without_change:
            run_loyalty();
            header.payment_id = selected_type_id();
            // Without change, the client is recorded as paying the full total, not due_.
            header.sum_from_client = header.total_sum;
            if (terminal) {
                // The terminal is charged due_, and a refusal makes the whole outcome false.
                if (!payment_plugins().terminal_payment(types_.at(current_).name, due_)) {
                    return false;
                }
                header.payment_id = work_.config().slip_id;
            }
            break;
        case outcome::pay:
            // The click that chose this outcome has already checked the amount, so the return
            // value is not needed here.
            typed_amount(&amount);
            header.payment_id = selected_type_id();
            header.sum_from_client = amount;
            run_loyalty();
            break;
        case outcome::mixed:
            header.payment_id = 0;
            header.payTypes = pt_;
            header.sum_from_client = mixed_total_;
            break;
        case outcome::prepayment:
            typed_amount(&amount);
            header.payment_id = 0;
            header.payTypes = pt_;
            header.sum_from_client = amount;
            run_loyalty();
            break;
        case outcome::none:
            return false;
    }
    // The type the money was taken in: a terminal payment is recorded in the card type.
    const int paid_type = header.payment_id != 0 ? header.payment_id : selected_type_id();

    // A mixed payment keeps its own shares. For the others: a total of 1000 with 300 prepaid and
    // 800 in cash adds a share of 700 in cash, sets payment_id to 0 and keeps sum_from_client at
    // 800. A negative due_ zeroes the client sum.
    if (outcome_ != outcome::mixed && prepaid_ > 0) {
        // The rest of a prepaid order joins the prepayment as one more share.
        header.payment_id = 0;
        if (due_ < 0) {
            header.sum_from_client = 0;
        }
        pt_.push_back({paid_type, due_, 0});
        header.payTypes = pt_;
    }

    const ap_config_struct& config = work_.config();
    // When use_FR is 1 and the paid type is neither cash_id nor slip_id, the fiscal check is
    // skipped; open clears the flag for the next order.
    if (outcome_ != outcome::mixed && config.use_FR == 1 && paid_type != config.cash_id &&
        paid_type != config.slip_id) {
        set_skip_fiscal_check(true);
    }
    return true;
}
