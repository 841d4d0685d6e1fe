#pragma once

#include <QString>

#include "printing/driver_object.h"

// The ATOL registrar driver "AddIn.FprnM45" with each property and method named once. Methods return
// the driver's code; ResultCode and ResultDescription hold the outcome of the last call.
class atol_driver {
public:
    static constexpr const char* kName = "AddIn.FprnM45";
    // Device modes entered with SetMode after Password.
    static constexpr int kModeRegistration = 1;
    static constexpr int kModeXReport = 2;
    static constexpr int kModeZReport = 3;
    // ReportType values.
    static constexpr int kReportZ = 1;
    static constexpr int kReportX = 2;

    explicit atol_driver(driver_object& object) : o_(object) {}

    void set_device_enabled(bool enabled) { o_.set("DeviceEnabled", enabled); }
    int get_status() { return o_.call("GetStatus"); }
    // Password then Mode then SetMode: the way into a device mode.
    int enter_mode(const QString& password, int mode);
    int cancel_check() { return o_.call("CancelCheck"); }
    int print_string(const QString& text);
    int registration() { return o_.call("Registration"); }
    int return_registration() { return o_.call("Return"); }
    int delivery() { return o_.call("Delivery"); }
    int cash_income() { return o_.call("CashIncome"); }
    int cash_outcome() { return o_.call("CashOutcome"); }
    int report() { return o_.call("Report"); }
    int partial_cut() { return o_.call("PartialCut"); }
    int full_cut() { return o_.call("FullCut"); }

    void set_name(const QString& name) { o_.set("Name", name); }
    void set_price(const QVariant& price) { o_.set("Price", price); }
    void set_quantity(double quantity) { o_.set("Quantity", quantity); }
    void set_department(int department) { o_.set("Department", department); }
    void set_tax_type_number(int tax) { o_.set("TaxTypeNumber", tax); }
    // 0 cash, 1 card.
    void set_type_close(int type) { o_.set("TypeClose", type); }
    void set_summ(const QVariant& amount) { o_.set("Summ", amount); }
    void set_report_type(int type) { o_.set("ReportType", type); }

    int result_code() { return o_.get("ResultCode").toInt(); }
    QString result_description() { return o_.get("ResultDescription").toString(); }
    int check_state() { return o_.get("CheckState").toInt(); }
    bool session_opened() { return o_.get("SessionOpened").toBool(); }

    QString error_text(const QString& separator);

private:
    driver_object& o_;
};
