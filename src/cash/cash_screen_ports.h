#pragma once

#include <QString>
#include <optional>

#include "payment/closing_sequence.h"
#include "sales/order_records.h"

class TDM_WORK_BASE;
struct cash_order_row;

// An employee chosen in the picker.
struct chosen_employee {
    int id = 0;
    QString name;
};

// What the cash screen asks of the windows, devices and modules that live elsewhere: the payment
// window, the fiscal receipt, the employee picker, the note dialog, the sales screen, the cash
// operations and options windows, the reports, the customer display and the chat. The program installs
// its own; until then every request does nothing: windows answer "cancelled", reports "not done".
class cash_screen_ports {
public:
    virtual ~cash_screen_ports() = default;

    // The payment window for a loaded order; `purpose` "pay" or "prePay". True when the header now
    // describes a payment to record.
    virtual bool pay_window(TDM_WORK_BASE& work, order_header_struct& header, order_table_type& lines,
                            const QString& purpose) {
        (void)work;
        (void)header;
        (void)lines;
        (void)purpose;
        return false;
    }
    // The fiscal receipt of a paid order; empty when the outlet registers none.
    virtual fiscal_check_fn fiscal() { return {}; }
    // The employee picker (all employees of the workplace); nothing on "Отмена".
    virtual std::optional<chosen_employee> choose_employee() { return std::nullopt; }
    // The note dialog with `title`: the accepted text, nothing when cancelled.
    virtual std::optional<QString> edit_note(const QString& title, const QString& note);
    // Opens the order on the sales screen from the cash list, in the work mode the caller has set, and
    // returns when it closes.
    virtual void show_order(int order_id) { (void)order_id; }
    // The windows the cash screen opens: "Кассовые операции", "Дополнительные опции" for the selected
    // order (`row` is nullptr without one) and the report selection.
    virtual void cash_operations() {}
    virtual void more_options(const cash_order_row* row, bool cashier_mode) {
        (void)row;
        (void)cashier_mode;
    }
    virtual void other_reports() {}
    // The report dispatcher: "x_rep", "z_rep", "total"; "ok" or the error text.
    virtual QString print_report(const QString& kind) {
        (void)kind;
        return QString();
    }
    // The total report of the current shift printed without a dialog, as the shift's close asks for
    // it: "ok" or the error text.
    virtual QString print_total_report() { return QStringLiteral("ok"); }
    // The customer display's two lines.
    virtual void show_on_display(const QString& up, const QString& down) {
        (void)up;
        (void)down;
    }
    // Checks the cloud connection before a shift is opened or closed; the answer is not used.
    virtual void check_cloud() {}
    // The main screen's timer tick, run once after a shift was closed.
    virtual void main_timer_once() {}
    virtual void open_chat() {}
};

// nullptr installs the default that does nothing.
void install_cash_screen_ports(cash_screen_ports* ports);
cash_screen_ports& current_cash_screen_ports();
