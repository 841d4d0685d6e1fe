/*
 * Runs fiscal_registrar's work on the ATOL registrar. The entries that lock take device_mutex_
 * through device_lock, a recursive mutex, so getFR_ATOLstatus can lock again inside them on the
 * same thread. A receipt goes through the status check, registration mode, header text, one
 * registration for the whole total, goods text and then delivery of the payment; reports and text
 * printing follow the same enable, act, disable pattern. The printing, status and report methods
 * answer "ok" or an error text and turn driver exceptions into messages.
 */
#include "printing/fiscal_registrar.h"

#include "data/clock.h"
#include "data/diag_log.h"
#include "printing/device_lock.h"
#include "printing/fiscal_lines.h"
#include "printing/fiscal_money.h"
#include "printing/fiscal_texts.h"
#include "printing/registrar_atol.h"
#include "printing/registrar_devices.h"
#include "printing/tdm_print.h"

// The fiscal layer on the ATOL registrar: status, receipts, cash in and out, X and Z reports, and bills
// and kitchen tickets printed as text.
using namespace fiscal_texts;

QString fiscal_registrar::printOnFR_ATOL(const fiscal_receipt& receipt, const QString& operation) {
    const device_lock lock(device_mutex_);
    // Refused before the device is touched: the registrar takes one payment type a receipt.
    if (receipt.payment == fiscal_payment_class::mixed) {
        return kMixedOnAtol;
    }
    // Only "return" takes the return path; any other operation text that gets past this check is
    // registered as a sale.
    if (operation == "buy") {
        return "Операция покупки не поддерживается ФР АТОЛЛ";
    }
    // The status check also cancels a receipt left open, so registration below starts with none.
    const QString status = getFR_ATOLstatus();
    if (status != kCheckOk) {
        return status;
    }
    driver_object* object = devices_.atol();
    if (object == nullptr) {
        return kConnectFailed + kNoDriver;
    }
    atol_driver device(*object);
    QString result;
    try {
        device.set_device_enabled(true);
        // Receipts of the other class are printed as plain text without entering registration
        // mode.
        if (receipt.payment == fiscal_payment_class::other) {
            result = atol_plain_check(device, receipt);
            device.set_device_enabled(false);
            return result;
        }
        // Both the call's return and the device's result code must be 0; either one can report the
        // failure.
        if (device.enter_mode(settings_.atol_pwd_fiscal, atol_driver::kModeRegistration) != 0 ||
            device.result_code() != 0) {
            result = device.error_text(". ");
            device.set_device_enabled(false);
            return result;
        }
        for (const QString& line : receipt_header_lines(receipt) + receipt_person_lines(receipt)) {
            device.print_string(line);
        }
        // The device registers a single position, quantity 1 in department 1, at the receipt
        // total; the goods are printed as text after it. The tax type is set only when
        // enbl_atol_nds is on.
        device.set_name("Чек");
        device.set_price(atol_amount(receipt.total));
        device.set_quantity(1);
        device.set_department(1);
        if (settings_.enbl_atol_nds) {
            device.set_tax_type_number(settings_.edt_indx_nds);
        }
        const bool registered =
            (operation == "return" ? device.return_registration() : device.registration()) == 0 &&
            device.result_code() == 0;
        if (!registered) {
            // Paying a receipt the device refused would only report that no receipt is open.
            result = device.error_text(". ");
            diag_log(kAtolPrintFailed + result);
            device.cancel_check();
            device.partial_cut();
            device.set_device_enabled(false);
            return result;
        }
        // With micro_F 0 the goods, service and discount lines are printed; a charge's amount line
        // is added only when it has a caption.
        if (settings_.micro_F == 0) {
            QStringList lines = receipt_goods_lines(receipt, kRegistrarLineWidth, money_text_);
            for (const charge_lines& charge :
                 {receipt_service_lines(receipt, kRegistrarLineWidth, money_text_),
                  receipt_discount_lines(receipt, kRegistrarLineWidth, money_text_)}) {
                lines += charge.caption;
                if (!charge.caption.isEmpty()) {
                    lines += charge.amount;
                }
            }
            for (const QString& line : lines) {
                device.print_string(line);
            }
        }
        // For a return the payment equals the total; for a sale it is what the client gave, so a
        // total of 950 paid with 1000 passes 1000.
        device.set_price(atol_amount(operation == "return" ? receipt.total : receipt.received));
        // Type of close is 1 for card and 0 for every other class that reaches here.
        device.set_type_close(receipt.payment == fiscal_payment_class::card ? 1 : 0);
        device.delivery();
        if (device.result_code() == 0) {
            result = "ok";
        } else {
            result = device.error_text(". ");
            diag_log(kAtolPrintFailed + result);
            // After a failed delivery the device is switched off and on again before the open
            // receipt is cancelled and the paper cut.
            device.set_device_enabled(false);
            device.set_device_enabled(true);
            device.cancel_check();
            device.partial_cut();
        }
        device.set_device_enabled(false);
    } catch (const std::exception& error) {
        result = kAtolPrintFailed + error_of(error);
        diag_log(result);
    }
    return result;
}

// Runs with the device already enabled; printOnFR_ATOL switches it off afterwards.
QString fiscal_registrar::atol_plain_check(atol_driver& device, const fiscal_receipt& receipt) {
    QStringList lines = non_fiscal_check_lines(receipt, clock_now(), kRegistrarLineWidth, money_text_);
    lines << QString() << QString() << QString() << QString();
    for (const QString& line : lines) {
        device.print_string(line);
    }
    device.full_cut();
    if (device.result_code() != 0) {
        const QString error = device.error_text(". ");
        diag_log("FR_ATOL:" + error);
        return error;
    }
    return "ok";
}

QVariant fiscal_registrar::atol_amount(double amount) const {
    // Whole units only with round_sale 1 and elvis_div_sum off; every other setting sends cents.
    if (settings_.round_sale == 1 && !settings_.elvis_div_sum) {
        return QVariant(qlonglong(whole_units(amount)));
    }
    return QVariant(cents(amount));
}

QString fiscal_registrar::getFR_ATOLstatus() {
    const device_lock lock(device_mutex_);
    driver_object* object = devices_.atol();
    if (object == nullptr) {
        return kConnectFailed + kNoDriver;
    }
    atol_driver device(*object);
    try {
        QString result;
        device.set_device_enabled(true);
        // A failure to enable reads as a connection failure; later failures give the device's own
        // error text.
        if (device.result_code() != 0) {
            result = kConnectFailed + device.result_description();
        } else if (device.get_status() != 0 || device.result_code() != 0) {
            result = device.error_text(" ");
        } else if (device.check_state() != 0) {
            // A receipt left open: cancel it so that the next one starts clean.
            if (device.enter_mode(settings_.atol_pwd_fiscal, atol_driver::kModeRegistration) != 0 ||
                device.result_code() != 0 || device.cancel_check() != 0 || device.result_code() != 0) {
                result = device.error_text(" ");
            } else {
                result = kCheckOk;
            }
        } else {
            result = kCheckOk;
        }
        device.set_device_enabled(false);
        return result;
    } catch (const std::exception& error) {
        return "Ошибка при проверке статуса FR_ATOL " + error_of(error);
    }
}

bool fiscal_registrar::atol_money(bool cash_in, double amount) {
    // The status is read first, which also cancels an open receipt; money_status_ready decides
    // which answers let the operation go on.
    if (!money_status_ready(getFR_ATOLstatus())) {
        return false;
    }
    atol_driver device(*devices_.atol());
    // registrar_money gets three steps: opening (enable and registration mode), setting the sum
    // through atol_amount, and closing.
    return registrar_money(
        device, cash_in, "FR ATOL:",
        [&] {
            device.set_device_enabled(true);
            device.enter_mode(settings_.atol_pwd_fiscal, atol_driver::kModeRegistration);
        },
        [&] { device.set_summ(atol_amount(amount)); }, [&] { device.set_device_enabled(false); });
}

QString fiscal_registrar::x_Report_atol() {
    const device_lock lock(device_mutex_);
    return atol_report(false);
}

QString fiscal_registrar::z_Report_atol() {
    const device_lock lock(device_mutex_);
    return atol_report(true);
}

// Runs with the lock already held by x_Report_atol or z_Report_atol; the status check inside takes
// it again.
QString fiscal_registrar::atol_report(bool z_report) {
    const QString status = getFR_ATOLstatus();
    if (status != kCheckOk) {
        return status;
    }
    atol_driver device(*devices_.atol());
    QString result;
    try {
        device.set_device_enabled(true);
        // A report runs only when session_opened is true; otherwise the answer is "error".
        if (!device.session_opened()) {
            diag_log("Открыта сессия...");
            device.set_device_enabled(false);
            return "error";
        }
        // The Z report enters its mode with atol_pwd_z, the X report with atol_pwd_report.
        const QString password = z_report ? settings_.atol_pwd_z : settings_.atol_pwd_report;
        if (device.enter_mode(password, z_report ? atol_driver::kModeZReport : atol_driver::kModeXReport) !=
                0 ||
            device.result_code() != 0) {
            result = kAtolPrintFailed + device.error_text(". ");
            diag_log(result);
            device.set_device_enabled(false);
            return result;
        }
        device.set_report_type(z_report ? atol_driver::kReportZ : atol_driver::kReportX);
        device.report();
        // A failed report gives the bare result description, without the kAtolPrintFailed prefix
        // used when the mode is refused.
        result = device.result_code() == 0 ? QStringLiteral("ok") : device.result_description();
        device.set_device_enabled(false);
    } catch (const std::exception& error) {
        result = kAtolPrintFailed + error_of(error);
        diag_log(result);
    }
    return result;
}

QString fiscal_registrar::print_order_on_ATOL(const QStringList& lines) {
    const device_lock lock(device_mutex_);
    return print_on_atol(lines);
}

QString fiscal_registrar::print_bill_on_ATOL(const bill_text& bill) {
    const device_lock lock(device_mutex_);
    const auto number = [&](const QString& key) { return bill.header.value(key).toDouble(); };
    fiscal_receipt receipt;
    receipt.outlet_name = bill.header.value("rest_name");
    receipt.number = bill.header.value("id_out");
    // dt_open is tried in the stored "yyyy-MM-dd HH:mm:ss" form first, then as ISO text.
    receipt.opened = QDateTime::fromString(bill.header.value("dt_open"), "yyyy-MM-dd HH:mm:ss");
    if (!receipt.opened.isValid()) {
        receipt.opened = QDateTime::fromString(bill.header.value("dt_open"), Qt::ISODate);
    }
    receipt.employee = bill.header.value("employee_name");
    receipt.client = bill.header.value("client_name");
    receipt.info_string = bill.header.value("info_string");
    receipt.total = number("total_sum");
    receipt.clear_sum = number("clear_sum");
    receipt.received = number("sum_from_client");
    receipt.service_percent = number("service_percent");
    receipt.service_sum = number("service_sum");
    receipt.discount_percent = number("discount_percent");
    receipt.discount_sum = number("discount_sum");
    for (const report_record& line : bill.lines) {
        // Each bill line becomes a receipt line of name, price, count and sum.
        receipt.lines.append({line.value("item_name"), line.value("price").toDouble(),
                              line.value("count").toDouble(), line.value("summa").toDouble()});
    }
    // The bill is text only: it goes to the printer object, with no registration.
    return print_on_atol(
        registrar_bill_lines(receipt, bill.kind, settings_.web_address, kRegistrarLineWidth, money_text_));
}

QString fiscal_registrar::print_sub_ord_on_ATOL(const QStringList& lines) {
    const device_lock lock(device_mutex_);
    // Appends the registrar footer line built from web_address.
    return print_on_atol(lines + QStringList{registrar_footer_line(settings_.web_address)});
}

QString fiscal_registrar::print_on_atol(const QStringList& lines) {
    // Text printing uses atol_printer(), not the atol() object that receipts use; without it the
    // message is logged and returned.
    driver_object* object = devices_.atol_printer();
    if (object == nullptr) {
        const QString error = "FR_ATOL: " + kNoDriver;
        diag_log(error);
        return error;
    }
    atol_driver device(*object);
    try {
        device.set_device_enabled(true);
        QString result = "ok";
        // The first failure is the one to report: a cut that follows a paper-out succeeds.
        const auto note = [&] {
            if (result == "ok" && device.result_code() != 0) {
                result = device.error_text(". ");
            }
        };
        // Catches a failure to enable before any line is printed.
        note();
        for (const QString& line : lines) {
            device.print_string(line);
            note();
        }
        device.full_cut();
        note();
        // Only a failure is logged; the device is disabled either way.
        if (result != "ok") {
            diag_log("FR_ATOL:" + result);
        }
        device.set_device_enabled(false);
        return result;
    } catch (const std::exception& error) {
        diag_log("FR_ATOL:" + error_of(error));
        return "FR_ATOL: " + error_of(error);
    }
}
