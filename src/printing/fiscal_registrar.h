#pragma once

#include <QRecursiveMutex>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "printing/fiscal_receipt.h"
#include "printing/receipt_columns.h"

class registrar_devices;
class shtrih_driver;
class atol_driver;
class fr_port_device;
struct ap_config_struct;
struct bill_text;

// What the fiscal layer reads from the outlet configuration and the settings.
struct fiscal_settings {
    int which_fr_use = 0;
    bool use_FR = false;
    bool tax_shtrih = false;      // "tax_shtrih": the Shtrih receipt line carries tax group 1
    bool open_money_box = false;  // "open_money_box": open the drawer after a plain Shtrih check
    int port_number = 6;          // "FR_PORT_COM"
    int baud_rate = 115200;       // "FR_PORT_BaudRate"
    bool enbl_atol_nds = false;   // "enbl_atol_nds": set the ATOL tax type to "edt_indx_nds"
    int edt_indx_nds = 0;
    bool elvis_div_sum = false;     // "elvis_div_sum": ATOL amounts with kopecks
    int micro_F = 0;                // "micro-F" = 1: ATOL receipts carry no goods lines
    int round_sale = 0;             // "round_sale" = 1: amounts in whole units
    bool useFRLikePrinter = false;  // option "useFRLikePrinter"
    // The ATOL access passwords of the registration, report and Z modes: settings "atol_pwd_fiscal",
    // "atol_pwd_report" and "atol_pwd_z" (kept sealed); "30" when not set.
    QString atol_pwd_fiscal = QStringLiteral("30");
    QString atol_pwd_report = QStringLiteral("30");
    QString atol_pwd_z = QStringLiteral("30");
    QString web_address;  // setting "product_web_address": ends the footer of text bills
};

// Reads the settings above: the outlet configuration, the per-workstation settings and the option.
fiscal_settings read_fiscal_settings(const ap_config_struct& config, QSqlDatabase db);

// The paid order as a receipt; nothing (with the reason) when it can't be read.
using fiscal_receipt_source = std::function<std::optional<fiscal_receipt>(int order_id, QString* error)>;

// Registrar kinds served by other modules (4 network register, 99 online service, 100 print driver).
using fiscal_check_handler = std::function<QString(int order_id, const QString& operation)>;
using fiscal_report_handler = std::function<QString(bool z_report)>;
using fiscal_money_handler = std::function<bool(const QString& kind, double amount)>;

// What a registrar tells about the receipts it has closed: how a payment cut short between the receipt
// and the database's commit is settled when the terminal starts again.
class registrar_receipt_journal {
public:
    virtual ~registrar_receipt_journal() = default;
    // The number of the last document the registrar closed (0 before the first); nothing, with the reason,
    // when it can't tell.
    virtual std::optional<int> last_document(QString* error) = 0;
    // Whether a sale receipt of `total` closed after document `after`; nothing, with the reason, when it
    // can't tell.
    virtual std::optional<bool> sale_closed_after(int after, double total, QString* error) = 0;
};

inline const QString kNoRegistrarSelected = QStringLiteral("Не выбран Фискальный принтер для работы!");

// The fiscal registrar of the terminal: receipts, cash in and out, X and Z reports and status checks on
// the registrar kind "which_fr_use" (0 Shtrih, 1 serial port, 2 and 3 ATOL), and bills printed as text
// on an ATOL registrar. Results are texts: "ok", "checkFR_OK" for a ready device, else the error the
// operator is shown. Every operation connects (or enables the device) and disconnects itself.
class fiscal_registrar {
public:
    fiscal_registrar(registrar_devices& devices, fiscal_settings settings, fiscal_receipt_source receipts,
                     money_text_fn money_text = {});

    void set_check_handler(int kind, fiscal_check_handler handler) {
        check_handlers_[kind] = std::move(handler);
    }
    void set_report_handler(int kind, fiscal_report_handler handler) {
        report_handlers_[kind] = std::move(handler);
    }
    void set_money_handler(int kind, fiscal_money_handler handler) {
        money_handlers_[kind] = std::move(handler);
    }
    const fiscal_settings& settings() const { return settings_; }
    // The outlet's configuration is loaded after the registrar is made and again after each
    // synchronisation: its owner hands the current settings over before an operation.
    void set_settings(fiscal_settings settings);

    // operation "sale", "return" or "buy". "ok" without any device call when fiscal receipts are off
    // or the payment window exempted the payment (skip_fiscal_check).
    QString print_fiscal_check(int order_id, const QString& operation);

    QString getFRstatus();
    QString getFR_ATOLstatus();
    QString getFR_PORTstatus();

    QString printOnFRShtrih(const fiscal_receipt& receipt, const QString& operation);
    QString printOnFR_ATOL(const fiscal_receipt& receipt, const QString& operation);
    QString printOnFR_PORT(const fiscal_receipt& receipt, const QString& operation);

    // kind "in" puts cash in, anything else takes it out.
    bool FR_money(const QString& kind, double amount);

    QString x_Report();
    QString z_Report();
    QString x_Report_port();
    QString z_Report_port();
    QString x_Report_atol();
    QString z_Report_atol();
    // The X or Z report of the registrar kind in use.
    QString registrar_report(bool z_report);

    // Text lines printed on the ATOL registrar, then a full cut: "ok" or the error.
    QString print_order_on_ATOL(const QStringList& lines);
    // A guest ("pre") or paid ("post") bill from the bill data sets, laid out for the roll.
    QString print_bill_on_ATOL(const bill_text& bill);
    // Kitchen ticket lines, the footer, then a full cut: "ok" or the error.
    QString print_sub_ord_on_ATOL(const QStringList& lines);

private:
    QString shtrih_plain_check(shtrih_driver& device, const fiscal_receipt& receipt);
    QString atol_plain_check(atol_driver& device, const fiscal_receipt& receipt);
    QString port_plain_check(fr_port_device& device, const fiscal_receipt& receipt);
    bool shtrih_money(bool cash_in, double amount);
    bool atol_money(bool cash_in, double amount);
    QString atol_report(bool z_report);
    QString port_report(bool z_report);
    QVariant atol_amount(double amount) const;
    QString print_on_atol(const QStringList& lines);

    registrar_devices& devices_;
    fiscal_settings settings_;
    fiscal_receipt_source receipts_;
    money_text_fn money_text_;
    std::map<int, fiscal_check_handler> check_handlers_;
    std::map<int, fiscal_report_handler> report_handlers_;
    std::map<int, fiscal_money_handler> money_handlers_;
    // Held by every public operation (device_lock): one thread at a time uses the device and its settings.
    QRecursiveMutex device_mutex_;
};
