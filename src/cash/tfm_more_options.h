#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

#include "cash/cash_orders.h"

class TDM_WORK_BASE;

// An employee chosen in the picker; id 0 is "БЕЗ СОТРУДНИКА".
struct more_options_employee {
    int id = 0;
    QString name;
};

// What the options window opens elsewhere: the employee picker, the main screen's synchronisation and
// the return, split, stop-list, move, hall-plan designer and label screens. The program installs its own;
// until then every request does nothing and the picker answers "cancelled".
class more_options_ports {
public:
    virtual ~more_options_ports() = default;

    // The employee picker with every employee of the workplace; nothing on "Отмена".
    virtual std::optional<more_options_employee> choose_employee() { return std::nullopt; }
    // Starts the main screen's synchronisation at once.
    virtual void run_sync_now() {}
    // The return screen; the shift is open.
    virtual void open_return() {}
    // The split screen for the order; returns when it closes.
    virtual void split_order(int order_id) { (void)order_id; }
    // The screen that moves lines from the order to another; returns when it closes.
    virtual void move_items(int order_id) { (void)order_id; }
    virtual void stop_list() {}
    virtual void object_design() {}
    virtual void print_labels() {}
};

// nullptr installs the default that does nothing.
void install_more_options_ports(more_options_ports* ports);
more_options_ports& current_more_options_ports();

// Visibility of one button, by its object name.
struct more_options_control {
    bool visible = true;
};

// "Дополнительные опции": the selected order of the cash screen with the operations on it and a few
// screens of the outlet. Every button first passes its operator right; operations that depend on the
// order's state read that state from the database, so a list read a while ago cannot unlock a paid
// order or move lines of a printed one. Holds no widgets; TFM_MORE_OPTIONS_View renders it.
//
// Controls (object name, caption): btn_unblock "Разблокировать счет", btn_return "Возврат",
// btn_div_order "Разбить счет", btn_change_employee "Сменить сотрудника", btn_stop_list "Стоп лист",
// btn_move_items "Перенос блюд", btn_object_design "Дизайнер столов", btn_print_label "Печать этикеток",
// btn_close "Закрыть".
class TFM_MORE_OPTIONS : public QObject {
    Q_OBJECT
public:
    // The window's width in cashier mode and outside it (where "Возврат" is not offered).
    static constexpr int kWidth = 774;
    static constexpr int kNarrowWidth = 387;

    // `row` is the order selected on the cash screen, nullptr without one; it is copied. Retail and
    // salon outlets ("pointType" 3 and 4) get no order-locking or hall buttons.
    TFM_MORE_OPTIONS(TDM_WORK_BASE& work, const cash_order_row* row, bool cashier_mode,
                     more_options_ports& ports = current_more_options_ports(), QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Дополнительные опции"); }
    int width() const { return cashier_mode_ ? kWidth : kNarrowWidth; }
    bool cashier_mode() const { return cashier_mode_; }

    // --- What the view shows
    const QHash<QString, more_options_control>& controls() const { return controls_; }
    more_options_control control(const QString& name) const { return controls_.value(name); }
    static const QList<QPair<QString, QString>>& control_captions();
    bool has_order() const { return has_order_; }
    const cash_order_row& order() const { return order_; }
    // "Оплачен", "Распечатан" or "Открыт"; empty without an order.
    QString status_text() const;
    // The order's details as caption and value, in the order shown.
    QList<QPair<QString, QString>> info_lines() const;

    // --- Buttons, by their handler names
    void btn_unblockClick();
    void btn_returnClick();
    void btn_div_orderClick();
    void btn_change_employeeClick();
    void btn_stop_listClick();
    void btn_move_itemsClick();
    void btn_object_designClick();
    void btn_print_labelClick();
    void btn_closeClick();

    bool finished() const { return finished_; }
    // Something the cash screen lists may have changed: it reads its list again.
    bool order_changed() const { return order_changed_; }

signals:
    void changed();
    void closed();

private:
    // The order as the database holds it now.
    struct stored_order {
        int printed = 0;
        int closed = 0;
        int employee_id = 0;
        double total = 0;
        QString number;
    };
    enum class lookup { found, missing, failed };
    // `failed` has been told to the operator; `missing` covers no selected order too.
    lookup read_order(stored_order* order);
    // The order as stored now; false when there is none (the operator told `missing_text`) or it can't
    // be read (told too).
    bool read_selected(stored_order* order, const QString& missing_text);
    bool unlock_in_transaction(const stored_order& order);
    // Reads the shown details of the order again after an operation.
    void reload();
    bool offered(const QString& name) const { return controls_.value(name).visible; }

    TDM_WORK_BASE& work_;
    more_options_ports& ports_;
    bool cashier_mode_ = true;
    bool has_order_ = false;
    cash_order_row order_;
    QHash<QString, more_options_control> controls_;
    bool finished_ = false;
    bool order_changed_ = false;
};
