/*
 * Makes the terminal's registrar driver objects by asking two injected factories, one for named
 * drivers and one for the serial-port driver, and keeps each result for later use. Factory
 * failures and exceptions become error text, so callers check a returned string rather than
 * catching. create_fiscal_driver picks the driver from which_fr_use, and the port driver is made
 * once by ensure_port and then reused. make_registrar_devices decides which factories are used:
 * the simulator, which serves both roles, or a factory that makes nothing.
 */
#include "printing/registrar_devices.h"

#include "data/diag_log.h"
#include "data/settings_store.h"
#include "printing/registrar_atol.h"
#include "printing/registrar_shtrih.h"
#include "printing/registrar_simulator.h"

registrar_devices::registrar_devices(std::shared_ptr<driver_factory> drivers,
                                     std::shared_ptr<fr_port_factory> ports)
    : drivers_(std::move(drivers)), ports_(std::move(ports)) {}

std::unique_ptr<driver_object> registrar_devices::make(const char* name, QString* error) {
    // `error` must point at a string, because it is written here and at the catch below without a
    // null check.
    if (!drivers_) {
        *error = QString(" Драйвер ") + name + " не установлен";
        return nullptr;
    }
    // Anything the factory throws is caught, so the caller only ever sees a null driver and the
    // reason.
    try {
        return drivers_->create(name, error);
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return nullptr;
    }
}

QString registrar_devices::create_fiscal_driver(int which_fr_use) {
    QString error;
    // Values other than 0 to 3 make nothing and return an empty string. Only case 1 touches the
    // port.
    switch (which_fr_use) {
        case 0:
            // Assigning replaces any earlier driver object. After a failure `shtrih_` becomes
            // null, not the old driver.
            shtrih_ = make(shtrih_driver::kName, &error);
            break;
        case 1: {
            // The port is made on the first call only, and later calls reuse the cached port.
            fr_port_device* port = ensure_port(&error);
            if (port == nullptr) {
                break;
            }
            // The port registrar is asked for its status at start; a device that is not ready is
            // noted for support and reported again at the first receipt.
            try {
                // Dropping any existing link first lets the port number and speed take effect at
                // the connect below.
                port->disconnect();
                port->set_port_number(read_setting_int("FR_PORT_COM", 6));
                port->set_baud_rate(read_setting_int("FR_PORT_BaudRate", 115200));
                port->connect();
                // Status is read only when the connect succeeded. The check below then reports
                // whichever of the two calls ran last.
                if (port->result_code() == 0) {
                    port->read_device_status();
                }
                if (port->result_code() != 0) {
                    // A bad status is only logged: `error` stays empty, so case 1 reports failure
                    // only when the port could not be made.
                    diag_log("ФР ПОРТ: " + port_error_text(*port, " "));
                }
                port->disconnect();
            } catch (const std::exception& failure) {
                // If a port call throws, the final disconnect is skipped and the port object stays
                // cached.
                diag_log("Ошибка при проверке статуса FR" + QString::fromUtf8(failure.what()));
            }
            break;
        }
        // Both values use the same fiscal driver name.
        case 2:
        case 3:
            atol_ = make(atol_driver::kName, &error);
            break;
        default:
            break;
    }
    // An empty string means the driver was made, or that nothing was asked for.
    return error;
}

QString registrar_devices::create_printer_driver() {
    QString error;
    // This object is separate from `atol_`, but under the simulator both wrap the same simulated
    // device, so they share its state.
    atol_printer_ = make(atol_driver::kName, &error);
    return error;
}

fr_port_device* registrar_devices::ensure_port(QString* error) {
    if (port_) {
        return port_.get();
    }
    // Same precondition as `make`: `error` is written without a check.
    if (!ports_) {
        *error = QString(" Драйвер ") + fr_port_device::kName + " не установлен";
        return nullptr;
    }
    try {
        // The factory may return null with its reason already written into `error`.
        port_ = ports_->create(error);
        if (port_) {
            port_->initialise();
        }
    } catch (const std::exception& failure) {
        // A throw from create or initialise drops the port, so the next call tries again from
        // scratch.
        port_.reset();
        *error = QString::fromUtf8(failure.what());
    }
    return port_.get();
}

// Unlike `make`, `error` may be null here.
std::unique_ptr<driver_object> no_driver_factory::create(const QString& name, QString* error) {
    if (error != nullptr) {
        *error = " Драйвер " + name + " не установлен";
    }
    return nullptr;
}

std::unique_ptr<fr_port_device> no_driver_factory::create(QString* error) {
    if (error != nullptr) {
        *error = QString(" Драйвер ") + fr_port_device::kName + " не установлен";
    }
    return nullptr;
}

std::shared_ptr<registrar_devices> make_registrar_devices(QString* error) {
    // The simulator object serves both factory roles. When a script cannot be read it returns null
    // with `error` set, and the no-driver devices are made with that reason kept.
    if (const auto simulator = registrar_simulator_from_settings(error)) {
        return std::make_shared<registrar_devices>(simulator, simulator);
    }
    const auto none = std::make_shared<no_driver_factory>();
    return std::make_shared<registrar_devices>(none, none);
}
