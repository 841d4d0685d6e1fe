#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "printing/driver_object.h"

// The customer display driver "DrvDspl.v1_2": two lines of 20 characters facing the customer.
class DrvDspl {
public:
    static constexpr const char* kName = "DrvDspl.v1_2";

    explicit DrvDspl(driver_object& object) : object_(object) {}

    void setEnable(bool on) { object_.set("Enable", on ? 1 : 0); }
    int ClearDispl() { return object_.call("ClearDispl"); }
    // A running line on display line `line` (1 or 2).
    int FRunStr(const QString& text, int line) { return object_.call("FRunStr", {text, line}); }
    // Text written from the top left corner on, continuing on the second line.
    int EnterStr(const QString& text) { return object_.call("EnterStr", {text}); }

private:
    driver_object& object_;
};

// The single-text form of the display's two lines: line 1 padded or cut to 20 characters, then line 2,
// 40 characters at most.
QString display_text(const QString& line1, const QString& line2);

// The customer display of the outlet (`displ_b` 1), reached through a driver object made for each
// output. Nothing that goes wrong with it stops the caller: errors are logged only.
class customer_display {
public:
    customer_display(driver_factory& drivers, int displ_b) : drivers_(drivers), displ_b_(displ_b) {}

    // Style 1 shows each line as a running line; any other style shows both as one text.
    void show_on_display(const QString& line1, const QString& line2, int style);

private:
    driver_factory& drivers_;
    int displ_b_;
};

// A display with no device behind it for tests and scenarios: it keeps what the screen shows and a
// trace of every property set ("Enable=1") and call ("FRunStr(Итого,1)"). Text sent while the display
// is not enabled is refused with code -1, as a device that was not switched on ignores it.
struct display_screen {
    bool enabled = false;
    QString line1;  // as shown: a running line keeps its whole text
    QString line2;
    QStringList trace;
};

class display_simulator : public driver_object {
public:
    explicit display_simulator(std::shared_ptr<display_screen> screen) : screen_(std::move(screen)) {}

    void set(const QString& property, const QVariant& value) override;
    QVariant get(const QString& property) override;
    int call(const QString& method, const QVariantList& args = {}) override;

private:
    std::shared_ptr<display_screen> screen_;
};

// Makes display simulators over one screen, which outlives them; with `refuse` set, creation fails
// as it does where no driver is installed. Any other name is unknown.
class display_simulator_factory : public driver_factory {
public:
    std::unique_ptr<driver_object> create(const QString& name, QString* error) override;

    std::shared_ptr<display_screen> screen = std::make_shared<display_screen>();
    bool refuse = false;
    int created = 0;
};
