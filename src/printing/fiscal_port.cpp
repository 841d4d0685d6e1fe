/*
 * Drives the serial-port registrar for fiscal_registrar: status checks, sales and returns, and X
 * and Z reports, each taken under device_mutex_. Printing first calls getFR_PORTstatus, which
 * reinitialises the device, applies the configured port and baud rate and reads the device status;
 * printing goes on only when that status is ready. A fiscal receipt is opened and its header and
 * person lines are printed. One sale is then registered for the whole price, the goods, charges
 * and other shares are printed as text, and the receipt is closed with the cash and card amounts.
 * Payments of another class get a plain check instead.
 */
#include "printing/fiscal_registrar.h"

#include "data/clock.h"
#include "data/diag_log.h"
#include "data/local_log.h"
#include "printing/device_lock.h"
#include "printing/fiscal_lines.h"
#include "printing/fiscal_texts.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_port.h"
#include "ui/dialogs.h"

// The fiscal layer on the serial-port registrar: status, receipts, X and Z reports.
using namespace fiscal_texts;

QString fiscal_registrar::printOnFR_PORT(const fiscal_receipt& receipt, const QString& operation) {
    const device_lock lock(device_mutex_);
    // Purchase operations are refused before the device is touched.
    if (operation == "buy") {
        return "Операция покупки не поддерживается ФР ПОРТ";
    }
    const QString status = getFR_PORTstatus();
    if (!is_ready(status)) {
        // For another payment class an unready device is not an error to the caller: the operator
        // is warned and "ok" is returned. Fiscal payments get the status text back.
        if (receipt.payment == fiscal_payment_class::other) {
            show_message("Счет был сохранен, но чек не распечатался!");
            return "ok";
        }
        return status;
    }
    fr_port_device* device = devices_.port();
    QString result;
    try {
        device->connect();
        if (receipt.payment == fiscal_payment_class::other) {
            result = port_plain_check(*device, receipt);
            device->disconnect();
            return result;
        }
        device->set_document_parameters(receipt.employee, 1, 1);
        if (operation == "return") {
            device->open_return_receipt();
        } else {
            device->open_receipt();
        }
        // A receipt that failed to open is not continued; the link is closed and the device's
        // error is returned.
        if (device->result_code() != 0) {
            result = port_error_text(*device, ". ");
            diag_log(kPrintFailed + result);
            device->disconnect();
            return result;
        }
        QStringList text = receipt_header_lines(receipt) + receipt_person_lines(receipt);
        for (const QString& line : text) {
            device->set_string(line);
            device->print_string();
        }
        const bool mixed = receipt.payment == fiscal_payment_class::mixed;
        const qint64 price = whole_receipt_price(receipt);
        // The receipt registers a single sale of the whole price with quantity 1 under the name
        // "Чек", and the tax argument is 1 only when tax_shtrih is set. The goods themselves
        // appear only as printed text.
        device->register_sale(double(price), 1,
                              settings_.tax_shtrih ? 1 : 0, 0, 0, 0, "Чек", 0);
        text = receipt_goods_lines(receipt, kRegistrarLineWidth, money_text_);
        for (const charge_lines& charge :
             {receipt_service_lines(receipt, kRegistrarLineWidth, money_text_),
              receipt_discount_lines(receipt, kRegistrarLineWidth, money_text_)}) {
            text += charge.caption;
            // A charge whose percent is not above 0 has an empty caption, and its amount line is
            // skipped along with it.
            if (!charge.caption.isEmpty()) {
                text += charge.amount;
            }
        }
        if (mixed) {
            text += other_share_lines(receipt);
        }
        for (const QString& line : text) {
            device->set_string(line);
            device->print_string();
        }
        double cash = 0;
        double card = 0;
        if (mixed) {
            const whole_shares shares = whole_mixed_shares(receipt, price);
            cash = double(shares.cash);
            card = double(shares.card);
        } else if (receipt.payment == fiscal_payment_class::cash) {
            // A cash sale passes the sum received from the client, and a return passes the order
            // total: a sale with 2000 received against a total of 1750 passes 2000.
            cash = double(whole_units(operation == "return" ? receipt.total : receipt.received));
        } else {
            card = double(whole_units(receipt.total));
        }
        device->close_receipt(cash, card);
        if (device->result_code() == 0) {
            result = "ok";
        } else {
            result = port_error_text(*device, ". ");
            diag_log(kPrintFailed + result);
            // A refused close cancels the open receipt and cuts the paper before the error is
            // returned.
            device->cancel_receipt();
            device->cut();
        }
        device->disconnect();
    } catch (const std::exception& error) {
        result = kPrintFailed + error_of(error);
        diag_log(result);
    }
    return result;
}

QString fiscal_registrar::port_plain_check(fr_port_device& device, const fiscal_receipt& receipt) {
    for (const QString& line :
         non_fiscal_check_lines(receipt, clock_now(), kRegistrarLineWidth, money_text_)) {
        device.set_string(line);
        device.print_string();
    }
    device.feed(6);
    device.cut();
    if (settings_.open_money_box) {
        device.open_drawer();
    }
    // Only the result code left by the last device call decides the result.
    return device.result_code() == 0 ? QStringLiteral("ok") : port_error_text(device, ". ");
}

QString fiscal_registrar::getFR_PORTstatus() {
    const device_lock lock(device_mutex_);
    QString error;
    fr_port_device* device = devices_.ensure_port(&error);
    if (device == nullptr) {
        return kConnectFailed + error;
    }
    try {
        device->initialise();
        // The link is closed before the port number and baud rate from settings are set, and it is
        // opened again with them.
        device->disconnect();
        device->set_port_number(settings_.port_number);
        device->set_baud_rate(settings_.baud_rate);
        try {
            // A connection exception is caught here so that it is reported as a connection
            // failure, not as a status failure.
            device->connect();
        } catch (const std::exception& failure) {
            return kConnectFailed + error_of(failure);
        }
        if (device->result_code() != 0) {
            return port_error_text(*device, " ");
        }
        device->read_device_status();
        if (device->result_code() != 0) {
            return port_error_text(*device, " ");
        }
        return kCheckOk;
    } catch (const std::exception& failure) {
        return "Ошибка при проверке статуса FR" + error_of(failure);
    }
}

QString fiscal_registrar::x_Report_port() {
    const device_lock lock(device_mutex_);
    return port_report(false);
}

QString fiscal_registrar::z_Report_port() {
    const device_lock lock(device_mutex_);
    return port_report(true);
}

QString fiscal_registrar::port_report(bool z_report) {
    const QString status = getFR_PORTstatus();
    if (!is_ready(status)) {
        return status;
    }
    fr_port_device& device = *devices_.port();
    const QString failure = z_report ? kPrintFailed : kXReportFailed;
    QString result;
    try {
        device.connect();
        if (z_report) {
            device.z_report();
        } else {
            device.x_report();
        }
        const int code = device.result_code();
        if (code == 0) {
            result = "ok";
        } else if (!z_report || code == -34) {
            result = failure + port_error_text(device, ". ");
            diag_log(result);
        } else {
            result = "error";
        }
        device.disconnect();
    } catch (const std::exception& error) {
        result = failure + error_of(error);
        diag_log(result);
        try {
            device.disconnect();
        } catch (const std::exception&) {
            // The link is gone already; the report's error is what the operator needs.
        }
    }
    return result;
}
