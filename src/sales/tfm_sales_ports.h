#pragma once

#include <QList>
#include <QString>
#include <optional>

class TFM_SALES;

// What the sales screen asks of screens, devices and modules that live elsewhere: payment, clients,
// tables, employees, the customer display, materials, gifts, the journal, the chat, the request
// post and the global catalogue. The owners install their implementation; until then each
// request does nothing: choices come back empty and payment reports "not paid".
class SalesScreenPorts {
public:
    virtual ~SalesScreenPorts() = default;

    // The payment window with the closing sequence of a new order ("pay" mode): it saves the screen's
    // order, records the payment and registers the receipt in one transaction. True when paid;
    // `received` and `change` are what the customer display then shows.
    virtual bool pay_order(TFM_SALES&, double* received, double* change) {
        (void)received;
        (void)change;
        return false;
    }
    // Payment of a printed order from the waiter's screen; true when paid.
    virtual bool pay_printed_order(TFM_SALES&) { return false; }

    // The client choice by list resp. by card; true when the order's client changed (the port applies
    // the client's discount kind to the header).
    virtual bool choose_client(TFM_SALES&) { return false; }
    virtual bool client_by_card(TFM_SALES&, const QString& card) {
        (void)card;
        return false;
    }
    // The hall plan (`hall_plan`) or the list of objects; the chosen object's id.
    virtual std::optional<int> choose_table(bool hall_plan) {
        (void)hall_plan;
        return std::nullopt;
    }
    // The employee picker limited to `roles`; the chosen employee's id (0 = "БЕЗ СОТРУДНИКА").
    virtual std::optional<int> choose_employee(const QList<int>& roles) {
        (void)roles;
        return std::nullopt;
    }
    // The order-note dialog "Комментарий к счету": the accepted text, nothing on "Отмена".
    virtual std::optional<QString> edit_order_note(const QString& note);

    // The customer display's two lines.
    virtual void show_on_display(const QString& up, const QString& down) {
        (void)up;
        (void)down;
    }
    // Whether the game of a tariffed object is still running.
    virtual bool game_running(int object_id) {
        (void)object_id;
        return false;
    }

    // Salon materials for the service line `row`; true when the line changed.
    virtual bool choose_materials(TFM_SALES&, int row) {
        (void)row;
        return false;
    }
    virtual void show_gifts(TFM_SALES&) {}
    virtual void open_journal(TFM_SALES&) {}
    virtual void open_chat(TFM_SALES&) {}
    // Posts the order as a goods request to the cloud; true when the cloud accepted it.
    virtual bool send_request(TFM_SALES&) { return false; }
    // The help file, when it exists.
    virtual void open_help() {}

    // The global catalogue offered for a barcode no item has; true when it added an item.
    virtual bool offer_global_catalogue(TFM_SALES&, const QString& barcode) {
        (void)barcode;
        return false;
    }
};

// nullptr installs the default that does nothing.
void install_sales_screen_ports(SalesScreenPorts* ports);
SalesScreenPorts& sales_screen_ports();
