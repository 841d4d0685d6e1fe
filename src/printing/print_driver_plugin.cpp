/*
 * Registers a receipt through an external driver library. It builds the receipt's text lines and
 * five settings as UTF-8 C strings, loads the library, and checks that both exports exist. It then
 * calls the print export with put_result collecting the driver's answers into a QStringList, and
 * unloads the library. The first answer is the status and the second is the reason or the fiscal
 * number; that number is stored with the order in d_ofd_numbers.
 */
#include "printing/print_driver_plugin.h"

#include <QByteArray>
#include <QLibrary>
#include <QSqlQuery>
#include <vector>

#include "../../plugins/plugin_abi.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "sales/money_display.h"
#include "ui/dialogs.h"

namespace {
const char* const kPrintExport = "ExtPrintDriverOperation";
const char* const kSettingsExport = "ExtSettingPrintOperation";
const char* const kFailed = "Error";

const QString kDashes = QString(28, '-');

// Formats `amount` as plain text and then passes it through the caller's display rule when one is
// given.
QString money(const money_text_fn& money_text, double amount) {
    const QString text = plain_amount_text(amount);
    return money_text ? money_text(text) : text;
}

// Any value outside the two named classes, including mixed shares, falls through to "-1".
QString payment_type(fiscal_payment_class payment) {
    switch (payment) {
        case fiscal_payment_class::cash:
            return "0";
        case fiscal_payment_class::card:
            return "1";
        case fiscal_payment_class::other:
        case fiscal_payment_class::mixed:
            break;
    }
    return "-1";
}

// Collects the driver's result elements; nothing may escape back into the driver.
void put_result(void* sink, const char* utf8_element) noexcept {
    // Catching everything keeps an exception from crossing back into the driver's code, as
    // noexcept requires. A null element is collected as an empty string.
    try {
        static_cast<QStringList*>(sink)->append(QString::fromUtf8(utf8_element ? utf8_element : ""));
    } catch (...) {
    }
}

// UTF-8 copies of `texts` and the pointer array the driver reads; the copies outlive the call.
struct c_strings {
    // The pointers are collected only after every copy is in `bytes`. The struct must outlive the
    // driver call, since the driver reads through `pointers`.
    explicit c_strings(const QStringList& texts) {
        for (const QString& text : texts) {
            bytes.push_back(text.toUtf8());
        }
        for (const QByteArray& text : bytes) {
            pointers.push_back(text.constData());
        }
    }
    std::vector<QByteArray> bytes;
    std::vector<const char*> pointers;
};

QString load_error(const QString& reason) {
    return "Ошибка при загрузке библиотеки " + kPrintDriverLibrary + "\r\n" + reason;
}

// A failed insert is logged and shown but not returned, so printOnPrintDriver still reports "ok"
// for a receipt the device has registered.
void keep_fiscal_number(const print_driver_context& context, int order_id, const QString& number) {
    QSqlQuery insert(context.db);
    if (!exec_bound(insert, "INSERT INTO d_ofd_numbers (order_id, ofd_number, cash_type) VALUES (?, ?, ?)",
                    {order_id, number, kPrintDriverCashType})) {
        const QString error = sql_error_text(insert.lastError());
        diag_log("Ошибка при попытке сохранить номер ОФД в базе! " + error);
        show_message("Ошибка при попытке сохранить номер ОФД в базе!\r\n" + error);
    }
}
}  // namespace

QStringList print_driver_lines(const fiscal_receipt& receipt, const money_text_fn& money_text) {
    QStringList lines;
    // Header: a blank line, the number, date, employee and client between 28-dash rules, then the
    // column captions.
    lines << " " << kDashes << "Счет №: " + receipt.number << kDashes
          << "Дата: " + receipt.opened.toString("dd.MM.yyyy hh:mm:ss") << "Сотрудник: " + receipt.employee
          << "Клиент: " + receipt.client << kDashes << "Товар"
          << "     Цена * Кол-во = Сумма" << kDashes;
    int number = 0;
    for (const fiscal_receipt_line& line : receipt.lines) {
        // Each item takes two lines: "N) name", then an indented "price x count = sum". The order
        // is price before count, the reverse of receipt_item_lines.
        lines << QString::number(++number) + ") " + line.name
              << "     " + money(money_text, line.price) + " x " + money(money_text, line.count) + " = " +
                     money(money_text, line.sum);
    }
    lines << kDashes << "ВСЕГО: " + money(money_text, receipt.clear_sum);
    // Service and discount lines appear only for a percent above 0.
    if (receipt.service_percent > 0) {
        lines << "Обслуживание: " + plain_amount_text(receipt.service_percent) +
                     "%:" + money(money_text, receipt.service_sum);
    }
    if (receipt.discount_percent > 0) {
        lines << "Скидка: " + plain_amount_text(receipt.discount_percent) +
                     "%:" + money(money_text, receipt.discount_sum);
    }
    lines << kDashes << "ИТОГ: " + money(money_text, receipt.total) << kDashes;
    return lines;
}

QStringList print_driver_settings(const fiscal_receipt& receipt, const QString& operation) {
    // The order is fixed: return flag, payment type, total, received, outlet text. A card return
    // gives "1", "1", …
    return {operation == "sale" ? "0" : "1", payment_type(receipt.payment), plain_amount_text(receipt.total),
            plain_amount_text(receipt.received), receipt.info_string};
}

QString printOnPrintDriver(const fiscal_receipt& receipt, const QString& operation,
                           const print_driver_context& context) {
    // The library is loaded anew for every receipt from the program folder, not from the search
    // path.
    QLibrary library(context.program_folder + "/" + kPrintDriverLibrary);
    if (!library.load()) {
        const QString error = load_error(library.errorString());
        diag_log(error);
        return error;
    }
    // A driver without its settings export is an incomplete one: refused before anything prints.
    for (const char* name : {kPrintExport, kSettingsExport}) {
        if (library.resolve(name) == nullptr) {
            const QString error = load_error(QString("Нет функции ") + name + ": " + library.errorString());
            library.unload();
            diag_log(error);
            return error;
        }
    }
    // The second resolve cannot fail, since the loop above has already found this export.
    const auto print = reinterpret_cast<ExtPrintDriverOperation_fn>(library.resolve(kPrintExport));

    const c_strings lines(print_driver_lines(receipt, context.money_text));
    const c_strings settings(print_driver_settings(receipt, operation));
    QStringList results;
    // `results` is the sink handed back to put_result; `0` is passed through as given.
    print(&results, &put_result, context.main_window, 0, lines.pointers.data(),
          int32_t(lines.pointers.size()), settings.pointers.data(), int32_t(settings.pointers.size()));
    // The library is unloaded before the results are read; they are QString copies made by
    // put_result, so nothing in them points into the library.
    library.unload();

    // A driver that answers less than a status and a value has not registered anything.
    if (results.size() < 2) {
        const QString error = "Драйвер печати " + kPrintDriverLibrary + " не вернул результат операции.";
        diag_log(error);
        return error;
    }
    // Only the exact status "Error" counts as a failure; any other first element is taken as
    // success, with `results[1]` as the fiscal number.
    if (results[0] == kFailed) {
        diag_log("Ошибка драйвера печати " + kPrintDriverLibrary + ": " + results[1]);
        return results[1];
    }
    keep_fiscal_number(context, receipt.order_id, results[1]);
    return "ok";
}
