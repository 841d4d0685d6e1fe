#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "sales/order_records.h"

class DepositSource;
class TDM_WORK_BASE;

// "Смешанная оплата счета": the amount due is split into shares of the outlet's cash and card types (and
// the deposit type when the order's discount allows it). The shares must cover the amount due exactly:
// an entry that would leave change is cut back.
class TFM_DIVIDE_PAY : public QObject {
    Q_OBJECT
public:
    struct pay_type {
        int id = 0;
        QString pay_type_name;
    };

    TFM_DIVIDE_PAY(TDM_WORK_BASE& work, DepositSource& deposits, int discount_id, int client_id,
                   QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Смешанная оплата счета"); }

    // Offers the types for `due` with one empty share each and selects the first.
    void open(double due);

    const QList<pay_type>& types() const { return types_; }
    const arr_pay_type& shares() const { return shares_; }
    int current() const { return current_; }
    double total() const;

    QString total_text() const;        // "Всего: " + amount due
    QString remaining_text() const;    // "Осталось: " + what the shares still lack
    QString from_client_text() const;  // "От клиента:" + total of the shares
    QString change_text() const;       // "Сдача: " + |change|
    QString share_text() const;        // the current share: type name, ": ", its sum
    QString edt_sum;                   // the amount field
    bool amount_locked() const { return amount_locked_; }
    bool warning_shown() const { return warning_shown_; }
    QString warning() const;
    QString notice() const { return notice_; }

    // A click on a type of the list.
    void select_type(int index);
    // A touch on the amount field: the keypad.
    void edt_sumClick();
    // "Внести", "Обнулить тип оплаты", "Оплата", "Отменить".
    void btn_addClick();
    void btn_resetClick();
    void btn_payClick();
    void btn_cancelClick();

    bool finished() const { return finished_; }
    bool accepted() const { return accepted_; }

signals:
    void changed();
    void done(bool accepted);

private:
    void read_types();
    void store_change();
    void finish(bool accepted);
    // The deposit branch; false when the deposit can't be used (the notice says why).
    bool take_deposit();

    TDM_WORK_BASE& work_;
    DepositSource& deposits_;
    int discount_id_;
    int client_id_;
    int deposit_type_ = -1;
    double due_ = 0;
    double remaining_ = 0;
    double change_ = 0;
    QList<pay_type> types_;
    arr_pay_type shares_;
    int current_ = -1;
    bool amount_locked_ = false;
    bool warning_shown_ = false;
    QString notice_;
    bool finished_ = false;
    bool accepted_ = false;
};
