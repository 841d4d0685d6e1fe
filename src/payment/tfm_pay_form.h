#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "sales/order_records.h"

class DepositSource;
class TDM_WORK_BASE;
class TFM_DIVIDE_PAY;

// "ОПЛАТА": decides how one order is paid (the type, the money received, the shares of a mixed payment or
// a prepayment) and fills the order header in memory. The caller records the payment.
class TFM_PAY_FORM : public QObject {
    Q_OBJECT
public:
    enum class outcome { none, pay, without_change, mixed, prepayment };

    struct type_entry {
        int id = 0;  // s_types_of_payment.id; 0 for a terminal entry
        QString name;
        bool terminal = false;  // "Smart POS Terminal" or "Senim"
    };

    // What each button shows; the view renders it.
    struct button_state {
        bool visible = true;
        bool enabled = true;
    };

    TFM_PAY_FORM(TDM_WORK_BASE& work, DepositSource& deposits, QObject* parent = nullptr);
    ~TFM_PAY_FORM() override;

    QString caption() const { return QStringLiteral("ОПЛАТА"); }

    // Prepares the window for the order; `purpose` is "pay" or "prePay". In automatic mode the outcome
    // without change is taken at once and the window is never shown: finished() is then true.
    void open(order_header_struct& header, order_table_type& lines, const QString& purpose, bool automatic);
    bool isBot() const { return isBot_; }

    // The type list; empty when no type could be read (the list then shows "ОШИБКА").
    const QList<type_entry>& types() const { return types_; }
    int current() const { return current_; }
    double due() const { return due_; }
    QString due_text() const { return due_text_; }        // beside "К оплате:"
    QString edt_result() const { return edt_result_; }    // the amount from the client
    QString change_text() const { return change_text_; }  // beside "Сдача:"
    bool wait_notice_shown() const { return wait_notice_; }

    button_state btn_pay;               // "Оплата"
    button_state btn_pay_without_cash;  // "Без сдачи"
    button_state btn_divide;            // "Разн. виды опл."
    button_state btn_prepay;            // "Предоплата"
    button_state btn_cancel;            // "Выйти"
    bool pay_widened = false;           // "Оплата" fills the row of the absent mixed-payment button
    bool keypad_enabled = true;

    // A key typed into the amount field (kBackspace for Backspace); false when refused.
    bool type_key(QChar key);
    // The window's own keypad.
    void keypad_digit(int digit);
    void keypad_decimal();
    void keypad_clear();
    void keypad_back();

    // The list closed up on entry `index`.
    void select_type(int index);

    void btn_payClick();
    void btn_pay_without_cashClick();
    void btn_divideClick();
    void btn_prepayClick();
    void btn_cancelClick();

    // A key (its code in the bindings table, virtual_key_code): its "pay_form" binding runs. False when
    // no binding took it, so that the window types it into the amount instead.
    bool key_pressed(int key);

    // Shows the mixed-payment window modally until it is done; without one it is cancelled at once.
    void set_divide_pay_runner(std::function<void(TFM_DIVIDE_PAY&)> runner) {
        divide_runner_ = std::move(runner);
    }

    bool finished() const { return finished_; }
    // The window's answer: the header now describes a payment to record.
    bool result() const { return result_; }
    outcome taken() const { return outcome_; }
    const arr_pay_type& pt() const { return pt_; }

signals:
    void changed();
    void done(bool result);

private:
    void fill_types();
    void show_due();
    void recompute_change();
    void apply_selection(int index, bool check_deposit);
    bool take_deposit();
    void select_first();
    bool deposit_selected() const;
    int selected_type_id() const;
    // The typed amount through money rounding; false when it is not a number.
    bool typed_amount(double* amount) const;
    void take(outcome taken);
    bool apply_outcome();
    void run_loyalty();
    void set_wait_notice(bool shown);

    TDM_WORK_BASE& work_;
    DepositSource& deposits_;
    order_header_struct* header_ = nullptr;
    order_table_type* lines_ = nullptr;
    QString purpose_;
    bool isBot_ = false;
    int discount_id = 0;
    arr_pay_type pt_;
    int deposit_type_ = -1;
    int second_row_id_ = 0;  // the type a terminal entry stands for until the terminal answers
    QList<type_entry> types_;
    int current_ = -1;
    double due_ = 0;
    double prepaid_ = 0;
    QString due_text_;
    QString edt_result_;
    QString change_text_ = QStringLiteral("0");
    bool wait_notice_ = false;
    double mixed_total_ = 0;
    std::function<void(TFM_DIVIDE_PAY&)> divide_runner_;
    outcome outcome_ = outcome::none;
    bool finished_ = false;
    bool result_ = false;
};

// "К оплате:": an amount that leaves a remainder when divided by 2 with exactly two decimals, any other in
// its shortest form.
QString pay_due_text(double due);
// "Сдача:": the amount less the amount due after money rounding, "0" for an empty or short amount.
QString pay_change_text(const QString& amount_text, double due);
// Whether the amount field takes `key` (kBackspace for Backspace) after `text`.
bool pay_amount_accepts(const QString& text, QChar key);
