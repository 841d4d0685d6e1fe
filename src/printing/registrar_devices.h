#pragma once

#include <QString>
#include <memory>

#include "data/outlet_devices.h"
#include "printing/driver_object.h"
#include "printing/registrar_port.h"

// The registrar drivers of this terminal, made once after the outlet configuration is loaded and kept
// to the end of the program. The drivers come from factories by name: the program installs the
// factories of the drivers it has (or of the registrar simulator), so a terminal without a driver
// fails to create it with the factory's reason.
class registrar_devices : public OutletDevices {
public:
    registrar_devices(std::shared_ptr<driver_factory> drivers, std::shared_ptr<fr_port_factory> ports);

    // 0 "AddIn.DrvFR"; 1 the port driver, initialised and asked for its status; 2 and 3 "AddIn.FprnM45".
    QString create_fiscal_driver(int which_fr_use) override;
    // "AddIn.FprnM45" for bills and kitchen tickets printed as text.
    QString create_printer_driver() override;
    QString create_scale(scale_range) override { return QString(); }

    driver_object* shtrih() { return shtrih_.get(); }
    driver_object* atol() { return atol_.get(); }
    // The text printer, or the fiscal ATOL driver when none was made for text.
    driver_object* atol_printer() { return atol_printer_ ? atol_printer_.get() : atol_.get(); }
    fr_port_device* port() { return port_.get(); }
    // The port driver, made and initialised now when it is missing; nothing with the reason otherwise.
    fr_port_device* ensure_port(QString* error);

private:
    std::unique_ptr<driver_object> make(const char* name, QString* error);

    std::shared_ptr<driver_factory> drivers_;
    std::shared_ptr<fr_port_factory> ports_;
    std::unique_ptr<driver_object> shtrih_;
    std::unique_ptr<driver_object> atol_;
    std::unique_ptr<driver_object> atol_printer_;
    std::unique_ptr<fr_port_device> port_;
};

// A factory that knows no driver: what a terminal without registrar drivers has.
class no_driver_factory : public driver_factory, public fr_port_factory {
public:
    std::unique_ptr<driver_object> create(const QString& name, QString* error) override;
    std::unique_ptr<fr_port_device> create(QString* error) override;
};

// The registrar devices of this terminal: on the registrar simulator when the settings name its journal
// ("registrar_simulator_journal"), else on a factory that knows no driver. An unreadable simulator
// script gives the no-driver devices and the reason in `error`.
std::shared_ptr<registrar_devices> make_registrar_devices(QString* error);
