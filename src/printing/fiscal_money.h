#pragma once

// Cash put in or taken out on a registrar driven as a driver object (the Shtrih and ATOL kinds of the
// fiscal layer): fiscal_shtrih.cpp and fiscal_atol.cpp.

#include <QString>
#include <exception>

#include "data/local_log.h"
#include "printing/fiscal_texts.h"
#include "ui/dialogs.h"

namespace fiscal_texts {
// Prints the heading, moves the cash and logs each step; the operator is shown why it failed. `link`
// connects (or enables) the device, `set_amount` hands it the sum and `unlink` lets it go, each the
// driver's own way. `log_prefix` starts the log line of a refusal. True when the device took it.
template <class Device, class Link, class SetAmount, class Unlink>
bool registrar_money(Device& device, bool cash_in, const QString& log_prefix, Link link, SetAmount set_amount,
                     Unlink unlink) {
    const money_texts texts = money_texts_for(cash_in);
    bool done = false;
    try {
        write_local_log(QString());
        write_local_log("-----------");
        link();
        write_local_log("Подключение к ФР");
        device.print_string("СФОРМИРОВАНО BRISOLA");
        device.print_string(texts.heading);
        set_amount();
        write_local_log(texts.command);
        if (cash_in) {
            device.cash_income();
        } else {
            device.cash_outcome();
        }
        if (device.result_code() == 0) {
            write_local_log("Операция прошла успешно!");
            done = true;
        } else {
            show_message(texts.failure + device.result_description());
            write_local_log(log_prefix + texts.failure + device.result_description());
        }
        unlink();
    } catch (const std::exception& error) {
        show_message(texts.failure + error_of(error));
        write_local_log(log_prefix + texts.failure + error_of(error));
    }
    return done;
}
}  // namespace fiscal_texts
