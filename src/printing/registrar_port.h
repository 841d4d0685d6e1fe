#pragma once

#include <QString>
#include <memory>

// The serial-port registrar's driver: one method per operation it offers. Operations report through
// result_code() and result_description(); a broken link throws driver_error.
class fr_port_device {
public:
    static constexpr const char* kName = "FR_PORT_LIB.Costix_1c";

    virtual ~fr_port_device() = default;
    virtual void initialise() = 0;
    virtual void set_port_number(int port) = 0;
    virtual void set_baud_rate(int baud) = 0;
    virtual void connect() = 0;
    virtual void disconnect() = 0;
    virtual int result_code() = 0;
    virtual QString result_description() = 0;
    virtual void read_device_status() = 0;
    virtual void beep() = 0;
    virtual void cut() = 0;
    virtual void open_drawer() = 0;
    virtual void feed(int lines) = 0;
    virtual void set_string(const QString& text) = 0;
    virtual void print_string() = 0;
    // Set before opening a receipt: the cashier printed on it, the department and the copies.
    virtual void set_document_parameters(const QString& cashier, int department, int copies) = 0;
    virtual void open_receipt() = 0;
    virtual void open_return_receipt() = 0;
    virtual void register_sale(double price, double quantity, int tax1, int tax2, int tax3, int tax4,
                               const QString& name, double discount) = 0;
    // Closes the open receipt with the amounts paid in cash and by card.
    virtual void close_receipt(double cash, double card) = 0;
    virtual void cancel_receipt() = 0;
    virtual void subtotal() = 0;
    virtual void x_report() = 0;
    virtual void z_report() = 0;
    virtual void department_report() = 0;
};

// Makes the port driver; nothing (with the reason) when none is installed.
class fr_port_factory {
public:
    virtual ~fr_port_factory() = default;
    virtual std::unique_ptr<fr_port_device> create(QString* error) = 0;
};

// The port driver's error as the operator sees it.
QString port_error_text(fr_port_device& device, const QString& separator);
