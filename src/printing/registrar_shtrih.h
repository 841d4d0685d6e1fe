#pragma once

#include <QString>

#include "printing/driver_object.h"

// The Shtrih registrar driver "AddIn.DrvFR" with each property and method named once. Methods return
// the driver's code; ResultCode and ResultDescription hold the outcome of the last call.
class shtrih_driver {
public:
    static constexpr const char* kName = "AddIn.DrvFR";
    // ECRMode values the fiscal layer acts on.
    static constexpr int kModeShiftOpen = 2;
    static constexpr int kModeShiftOver24h = 3;
    static constexpr int kModeShiftClosed = 4;
    static constexpr int kModeDocumentOpen = 8;
    static constexpr int kModeAfterPaperOut = 12;
    static constexpr int kModeWaitingContinue = 88;
    static constexpr int kModeWaitingCut = 113;
    static constexpr int kCodeWaitingContinue = 88;

    explicit shtrih_driver(driver_object& object) : o_(object) {}

    int connect() { return o_.call("Connect"); }
    int disconnect() { return o_.call("Disconnect"); }
    int get_short_ecr_status() { return o_.call("GetShortECRStatus"); }
    // One line of text; a wide line prints in double width.
    int print_string(const QString& text);
    int print_wide_string(const QString& text);
    int sale() { return o_.call("Sale"); }
    int return_sale() { return o_.call("ReturnSale"); }
    int buy() { return o_.call("Buy"); }
    int close_check() { return o_.call("CloseCheck"); }
    int cancel_check() { return o_.call("CancelCheck"); }
    int continue_print() { return o_.call("ContinuePrint"); }
    int cut_check() { return o_.call("CutCheck"); }
    int feed_document() { return o_.call("FeedDocument"); }
    int open_drawer() { return o_.call("OpenDrawer"); }
    int cash_income() { return o_.call("CashInCome"); }
    int cash_outcome() { return o_.call("CashOutCome"); }
    int print_report_without_cleaning() { return o_.call("PrintReportWithoutCleaning"); }
    int print_report_with_cleaning() { return o_.call("PrintReportWithCleaning"); }
    int wait_for_printing() { return o_.call("WaitForPrinting"); }

    void set_string_for_printing(const QString& text) { o_.set("StringForPrinting", text); }
    void set_quantity(double quantity) { o_.set("Quantity", quantity); }
    void set_price(double price) { o_.set("Price", price); }
    void set_department(int department) { o_.set("Department", department); }
    void set_tax1(int group) { o_.set("Tax1", group); }
    // Summ1 cash, Summ2 card (Summ3, Summ4 further payment registers).
    void set_summ(int register_number, double amount) {
        o_.set("Summ" + QString::number(register_number), amount);
    }
    void set_string_quantity(int lines) { o_.set("StringQuantity", lines); }
    void set_cut_type(int cut) { o_.set("CutType", cut); }

    int result_code() { return o_.get("ResultCode").toInt(); }
    QString result_description() { return o_.get("ResultDescription").toString(); }
    int ecr_mode() { return o_.get("ECRMode").toInt(); }

    // The device's error as the operator sees it: code, separator, description.
    QString error_text(const QString& separator);

private:
    driver_object& o_;
};
