/*
 * Drives the Shtrih registrar through shtrih_driver, a wrapper made over the driver object from
 * registrar_devices for each operation. Every operation first runs getFRstatus, which connects,
 * reads the device mode, clears what it can and disconnects. Only when that returns kCheckOk, or
 * for the Z report the shift-over text, does the operation connect again and issue its commands.
 * After the commands, result_code is turned into "ok" or the driver's error text. Exceptions from
 * the wrapper become a failure text followed by the exception's message.
 */
#include "printing/fiscal_registrar.h"

#include "data/clock.h"
#include "data/diag_log.h"
#include "printing/device_lock.h"
#include "printing/fiscal_lines.h"
#include "printing/fiscal_money.h"
#include "printing/fiscal_texts.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_shtrih.h"
#include "ui/dialogs.h"

// The fiscal layer on the Shtrih registrar: status, receipts, cash in and out, X and Z reports.
using namespace fiscal_texts;

QString fiscal_registrar::printOnFRShtrih(const fiscal_receipt& receipt, const QString& operation) {
    const device_lock lock(device_mutex_);
    // The status check connects and disconnects on its own. Its ready text is turned into "ok" so
    // the one comparison below covers both.
    QString status = getFRstatus();
    if (status == kCheckOk) {
        status = "ok";
    }
    const fiscal_payment_class payment = receipt.payment;
    if (status != "ok") {
        // A non-fiscal payment is not held up by a device that isn't ready: the operator is told
        // the bill was saved without a check, and "ok" lets the payment finish.
        if (payment == fiscal_payment_class::other) {
            show_message("Счет был сохранен, но чек не распечатался!");
            return "ok";
        }
        return status;
    }
    driver_object* object = devices_.shtrih();
    // The driver object is null when the driver could not be made at start.
    if (object == nullptr) {
        return kConnectFailed + kNoDriver;
    }
    shtrih_driver device(*object);
    QString result;
    try {
        device.connect();
        // Payment class other gets a plain text check and returns before any registration command.
        if (payment == fiscal_payment_class::other) {
            result = shtrih_plain_check(device, receipt);
            device.disconnect();
            return result;
        }
        // Header and person lines go out as plain text before the registration, so they print at
        // the top.
        for (const QString& line : receipt_header_lines(receipt) + receipt_person_lines(receipt)) {
            device.print_string(line);
        }
        // The whole receipt is registered as one line "Чек" of quantity 1 at whole_receipt_price
        // in department 1. The goods follow only as printed text.
        const qint64 price = whole_receipt_price(receipt);
        device.set_string_for_printing("Чек");
        device.set_quantity(1);
        device.set_price(double(price));
        device.set_department(1);
        if (operation == "return") {
            device.return_sale();
        } else if (operation == "buy") {
            device.buy();
        } else {
            // Tax group 1 is set only for a sale, and only when tax_shtrih is on. Return and buy
            // go without it.
            device.set_tax1(settings_.tax_shtrih ? 1 : 0);
            device.sale();
        }
        for (const QString& line : receipt_goods_lines(receipt, kRegistrarLineWidth, money_text_)) {
            device.print_string(line);
        }
        for (const charge_lines& charge :
             {receipt_service_lines(receipt, kRegistrarLineWidth, money_text_),
              receipt_discount_lines(receipt, kRegistrarLineWidth, money_text_)}) {
            // A charge whose caption is empty is skipped, its amount line included.
            if (charge.caption.isEmpty()) {
                continue;
            }
            // Caption lines print wide, and the amount under them prints in normal width.
            for (const QString& line : charge.caption) {
                device.print_wide_string(line);
            }
            device.print_string(charge.amount);
        }
        // Sum 1 takes the cash share and sum 2 the card share. For a single-type payment the other
        // sum is set to 0.
        if (payment == fiscal_payment_class::mixed) {
            const whole_shares shares = whole_mixed_shares(receipt, price);
            device.set_summ(1, double(shares.cash));
            device.set_summ(2, double(shares.card));
            for (const QString& line : other_share_lines(receipt)) {
                device.print_string(line);
            }
        } else if (payment == fiscal_payment_class::cash) {
            // On a return the cash sum is the receipt total; otherwise it is the amount received.
            const double received = operation == "return" ? receipt.total : receipt.received;
            device.set_summ(1, double(whole_units(received)));
            device.set_summ(2, 0);
        } else {
            device.set_summ(2, double(whole_units(receipt.total)));
            device.set_summ(1, 0);
        }
        device.set_string_for_printing(QString());
        device.close_check();
        // On failure the error text stays the result even when the recovery below succeeds, so the
        // check is reported as failed.
        if (device.result_code() == 0) {
            result = "ok";
        } else {
            result = device.error_text(". ");
            diag_log(kPrintFailed + result);
            // Recovery after a failed close: reconnect and continue a halted print. If that fails,
            // cancel the open check, and if that fails too, cut the paper.
            device.disconnect();
            device.connect();
            device.continue_print();
            if (device.result_code() != 0) {
                device.cancel_check();
            }
            if (device.result_code() != 0) {
                device.cut_check();
            }
        }
        device.disconnect();
    } catch (const std::exception& error) {
        result = kPrintFailed + error_of(error);
        diag_log(result);
    }
    return result;
}

QString fiscal_registrar::shtrih_plain_check(shtrih_driver& device, const fiscal_receipt& receipt) {
    // The last line of the non-fiscal text is its total. It is taken off so it can print wide
    // after the rest.
    QStringList lines = non_fiscal_check_lines(receipt, clock_now(), kRegistrarLineWidth, money_text_);
    const QString total_line = lines.takeLast();
    for (const QString& line : lines) {
        device.print_string(line);
    }
    device.print_wide_string(total_line);
    // Six lines are fed before the cut. The drawer opens afterwards only when open_money_box is
    // set.
    device.set_string_quantity(6);
    device.feed_document();
    device.set_cut_type(-1);
    device.cut_check();
    if (settings_.open_money_box) {
        device.open_drawer();
    }
    // The result comes from the code the driver holds after the last command.
    return device.result_code() == 0 ? QStringLiteral("ok") : device.error_text(". ");
}

// Returns kCheckOk only for an open or closed shift that is under 24 hours old, and only when an
// empty test line prints. Every other mode is either cleared and answered with kRepeat, so the
// operator tries again, or answered with an error text.
QString fiscal_registrar::getFRstatus() {
    const device_lock lock(device_mutex_);
    driver_object* object = devices_.shtrih();
    if (object == nullptr) {
        return kConnectFailed + kNoDriver;
    }
    shtrih_driver device(*object);
    try {
        // The inner catch gives a failed connect the connect-failure text without logging it. A
        // later exception is logged by the outer catch.
        try {
            device.connect();
        } catch (const std::exception& error) {
            return kConnectFailed + error_of(error);
        }
        QString result;
        if (device.result_code() != 0) {
            result = device.error_text(" ");
        } else if (device.get_short_ecr_status() != 0 || device.result_code() != 0) {
            result = device.error_text(" ");
        } else {
            switch (device.ecr_mode()) {
                case shtrih_driver::kModeShiftOpen:
                case shtrih_driver::kModeShiftClosed:
                    // An empty line is printed as a probe that paper and printer work.
                    device.print_string(QString());
                    if (device.result_code() == 0) {
                        result = kCheckOk;
                    } else {
                        result = device.error_text(" ");
                        // A print left waiting is resumed, but the result stays the error, so the
                        // caller still sees the device as not ready.
                        if (device.result_code() == shtrih_driver::kCodeWaitingContinue) {
                            device.continue_print();
                        }
                    }
                    break;
                case shtrih_driver::kModeShiftOver24h:
                    result = kShiftOver;
                    break;
                case shtrih_driver::kModeDocumentOpen:
                    // A document left open is cancelled, so the next attempt starts with no open
                    // check.
                    device.cancel_check();
                    if (device.result_code() == shtrih_driver::kCodeWaitingContinue) {
                        device.continue_print();
                    }
                    result = device.result_code() != 0 ? device.error_text(" ") : kRepeat;
                    break;
                case shtrih_driver::kModeAfterPaperOut:
                case shtrih_driver::kModeWaitingContinue:
                    device.continue_print();
                    result = device.result_code() != 0 ? device.error_text(" ") : kRepeat;
                    break;
                // A mode the check does not clear itself: the operator tries again once the device has
                // done what it was doing.
                case shtrih_driver::kModeWaitingCut:
                    device.cut_check();
                    result = device.result_code() != 0 ? device.error_text(" ") : kRepeat;
                    break;
                default:
                    result = device.result_code() != 0 ? device.error_text(" ") : kRepeat;
                    break;
            }
        }
        device.disconnect();
        return result;
    } catch (const std::exception& error) {
        const QString result = "Ошибка при проверке статуса FR" + error_of(error);
        diag_log(result);
        return result;
    }
}

// Needs exactly kCheckOk; money_status_ready shows the operator why otherwise. It runs under the
// lock that FR_money holds.
bool fiscal_registrar::shtrih_money(bool cash_in, double amount) {
    if (!money_status_ready(getFRstatus())) {
        return false;
    }
    shtrih_driver device(*devices_.shtrih());
    // The three callbacks connect, set up one line of the amount in department 1 with the amount
    // as sum 1, and disconnect.
    return registrar_money(
        device, cash_in, QString(), [&] { device.connect(); },
        [&] {
            device.set_string_for_printing("Чек");
            device.set_quantity(1);
            device.set_price(amount);
            device.set_department(1);
            device.set_summ(1, amount);
        },
        [&] { device.disconnect(); });
}

QString fiscal_registrar::x_Report() {
    const device_lock lock(device_mutex_);
    const QString status = getFRstatus();
    // An X report needs a ready device; otherwise the status text is returned as the error.
    if (!is_ready(status)) {
        return status;
    }
    shtrih_driver device(*devices_.shtrih());
    QString result;
    try {
        device.connect();
        // The report without cleaning is the X report: the shift and its totals stay as they are.
        device.print_report_without_cleaning();
        device.wait_for_printing();
        if (device.result_code() == 0) {
            result = "ok";
        } else {
            // The operator gets the short description, and the log gets the full error text.
            result = device.result_description();
            diag_log(kXReportFailed + device.error_text(". "));
        }
        device.disconnect();
    } catch (const std::exception& error) {
        result = kXReportFailed + error_of(error);
        diag_log(result);
    }
    return result;
}

QString fiscal_registrar::z_Report() {
    const device_lock lock(device_mutex_);
    const QString status = getFRstatus();
    // The "24" matches kShiftOver, which getFRstatus returns for a shift past 24 hours. A Z report
    // is allowed then, because it is what closes such a shift.
    const bool shift_over = status.contains("24");
    if (status != kCheckOk && !shift_over) {
        return status;
    }
    shtrih_driver device(*devices_.shtrih());
    QString result;
    try {
        device.connect();
        if (device.result_code() != 0) {
            result = kPrintFailed + device.error_text(". ");
            diag_log(result);
            device.disconnect();
            return result;
        }
        // A failed start of the report is only logged. The wait below and its code decide the
        // result.
        if (device.print_report_with_cleaning() != 0 || device.result_code() != 0) {
            diag_log(kPrintFailed + device.error_text(". "));
        }
        device.wait_for_printing();
        if (device.result_code() == 0) {
            result = "ok";
        } else {
            result = device.result_description();
            // When the shift was over, a failure may still have closed it. The mode is read again,
            // and a closed shift counts as success.
            if (shift_over) {
                const QString error = device.error_text(". ");
                device.get_short_ecr_status();
                if (device.ecr_mode() == shtrih_driver::kModeShiftClosed) {
                    diag_log("Смена уже закрыта: " + error);
                    result = "ok";
                }
            }
        }
        device.disconnect();
    } catch (const std::exception& error) {
        result = kPrintFailed + error_of(error);
        diag_log(result);
    }
    return result;
}
