#pragma once

#include <QString>
#include <memory>

// Where loading the outlet configuration creates the device driver objects it asks for. The device
// layer installs the real factory; until then the installed one creates nothing and succeeds.
class OutletDevices {
  public:
    enum class scale_range { old_range, new_range };

    virtual ~OutletDevices() = default;
    // The registrar driver of "which_fr_use": 0 "AddIn.DrvFR", 1 the port driver, 2 and 3
    // "AddIn.FprnM45". Empty text on success, else the error.
    virtual QString create_fiscal_driver(int which_fr_use) = 0;
    // "AddIn.FprnM45" used as a plain printer ("useFRLikePrinter").
    virtual QString create_printer_driver() = 0;
    // The weighing scale object of the given model range.
    virtual QString create_scale(scale_range range) = 0;
};

class NoOutletDevices : public OutletDevices {
  public:
    QString create_fiscal_driver(int) override { return QString(); }
    QString create_printer_driver() override { return QString(); }
    QString create_scale(scale_range) override { return QString(); }
};

// nullptr restores NoOutletDevices.
void install_outlet_devices(std::shared_ptr<OutletDevices> devices);
OutletDevices& outlet_devices();
