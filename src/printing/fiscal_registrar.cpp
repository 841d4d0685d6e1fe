/*
 * Builds the fiscal settings from the outlet configuration and the settings, and sends each fiscal
 * operation to the registrar kind in settings_.which_fr_use. Kinds 0 to 3 go to the built-in
 * Shtrih, serial-port and ATOL code. Any other kind goes to a handler registered for it in the
 * check, report or money map. Every public operation takes device_mutex_ first. The mutex is
 * recursive, so an operation may call another one on the same thread, as a receipt calls the
 * status check.
 */
#include "printing/fiscal_registrar.h"

#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "payment/fiscal_exemption.h"
#include "printing/device_lock.h"
#include "printing/fiscal_texts.h"
#include "ui/dialogs.h"

using namespace fiscal_texts;

// A setting read with a fallback gets that value when unset: port 6 and 115200 baud, and for the
// passwords the struct's own "30".
fiscal_settings read_fiscal_settings(const ap_config_struct& config, QSqlDatabase db) {
    fiscal_settings s;
    s.which_fr_use = config.which_fr_use;
    s.use_FR = config.use_FR == 1;
    s.tax_shtrih = read_setting("tax_shtrih") == "1";
    s.open_money_box = read_setting("open_money_box") == "1";
    s.port_number = read_setting_int("FR_PORT_COM", 6);
    s.baud_rate = read_setting_int("FR_PORT_BaudRate", 115200);
    s.enbl_atol_nds = read_setting("enbl_atol_nds") == "1";
    s.edt_indx_nds = read_setting_int("edt_indx_nds", 0);
    s.elvis_div_sum = read_setting("elvis_div_sum") == "1";
    s.micro_F = config.micro_F;
    s.round_sale = config.round_sale;
    // The option needs a database. With an invalid handle it stays false and get_option is not
    // called.
    s.useFRLikePrinter = db.isValid() && get_option("useFRLikePrinter", "0", db) == "1";
    s.atol_pwd_fiscal = read_setting("atol_pwd_fiscal", s.atol_pwd_fiscal);
    s.atol_pwd_report = read_setting("atol_pwd_report", s.atol_pwd_report);
    s.atol_pwd_z = read_setting("atol_pwd_z", s.atol_pwd_z);
    s.web_address = read_setting("product_web_address");
    return s;
}

// devices is held by reference, so it must outlive the registrar.
fiscal_registrar::fiscal_registrar(registrar_devices& devices, fiscal_settings settings,
                                   fiscal_receipt_source receipts, money_text_fn money_text)
    : devices_(devices),
      settings_(std::move(settings)),
      receipts_(std::move(receipts)),
      money_text_(std::move(money_text)) {}

void fiscal_registrar::set_settings(fiscal_settings settings) {
    // Taken so the settings are not replaced while an operation on another thread is reading them.
    const device_lock lock(device_mutex_);
    settings_ = std::move(settings);
}

QString fiscal_registrar::print_fiscal_check(int order_id, const QString& operation) {
    const device_lock lock(device_mutex_);
    // Checked before any receipt is loaded, so nothing is read from the database when fiscal
    // receipts are off or the payment was exempted.
    if (!settings_.use_FR || skip_fiscal_check()) {
        return "ok";
    }
    const int kind = settings_.which_fr_use;
    QString result;
    if (kind == -1) {
        show_message(kNoRegistrarSelected);
        result = "err";
    } else if (kind == 0 || kind == 1 || kind == 2 || kind == 3) {
        QString error;
        // Built-in kinds load the receipt once, here. A registered handler gets only the order id.
        const std::optional<fiscal_receipt> receipt = receipts_ ? receipts_(order_id, &error) : std::nullopt;
        if (!receipt) {
            result = error;
        } else if (kind == 0) {
            result = printOnFRShtrih(*receipt, operation);
        } else if (kind == 1) {
            result = printOnFR_PORT(*receipt, operation);
        } else {
            result = printOnFR_ATOL(*receipt, operation);
        }
    } else if (const auto handler = check_handlers_.find(kind); handler != check_handlers_.end()) {
        result = handler->second(order_id, operation);
    } else {
        result = "Фискальный регистратор вида " + QString::number(kind) + " не подключен";
    }
    // Every result other than "ok" is shown here, so for kind -1 the operator sees the selection
    // message and then this one with "err".
    if (result != "ok") {
        show_message("Ошибка при печати на ФР: " + result);
    }
    return result;
}

bool fiscal_registrar::FR_money(const QString& kind, double amount) {
    const device_lock lock(device_mutex_);
    const bool cash_in = kind == "in";
    switch (settings_.which_fr_use) {
        case -1:
            show_message(kNoRegistrarSelected);
            return false;
        case 0:
            // The Shtrih cash operation gets the amount in whole units, while ATOL gets it as
            // given.
            return shtrih_money(cash_in, double(whole_units(amount)));
        case 2:
        case 3:
            return atol_money(cash_in, amount);
        default:
            break;
    }
    // Kind 1 has no built-in cash operation. Like the kinds above 3 it needs a registered money
    // handler, else the attempt is logged and refused.
    if (const auto handler = money_handlers_.find(settings_.which_fr_use); handler != money_handlers_.end()) {
        return handler->second(kind, amount);
    }
    diag_log("Внесение и изъятие денег не поддерживается фискальным регистратором вида " +
             QString::number(settings_.which_fr_use));
    return false;
}

QString fiscal_registrar::registrar_report(bool z_report) {
    const device_lock lock(device_mutex_);
    // This is the same kind dispatch as for receipts: 2 and 3 share the ATOL report, and other
    // kinds go to report_handlers_ or get the not-connected text.
    switch (settings_.which_fr_use) {
        case -1:
            return kNoRegistrarSelected;
        case 0:
            return z_report ? z_Report() : x_Report();
        case 1:
            return z_report ? z_Report_port() : x_Report_port();
        case 2:
        case 3:
            return z_report ? z_Report_atol() : x_Report_atol();
        default:
            break;
    }
    if (const auto handler = report_handlers_.find(settings_.which_fr_use);
        handler != report_handlers_.end()) {
        return handler->second(z_report);
    }
    return "Фискальный регистратор вида " + QString::number(settings_.which_fr_use) + " не подключен";
}
