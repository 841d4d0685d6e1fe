// Guest bills, paid bills and prepayment receipts.
#include <QSet>
#include <QSqlQuery>
#include <cmath>

#include "data/action_log.h"
#include "data/app_state.h"
#include "data/bound_query.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "printing/bill_queries.h"
#include "printing/tdm_print.h"
#include "ui/dialogs.h"

namespace {
// The kind selects the template, the part texts, the printer kind, the copy suffix, and the
// action-log title and code.
enum class bill_kind { guest, paid };

// Sets the variables and objects of one document. A template without an object the bill uses still
// prints; the missing object is logged under the text of the part of the bill being filled.
class bill_form {
public:
    // Holds a reference, so the document must outlive the form.
    explicit bill_form(report_document& document) : document_(document) {}

    // The text prefixes every log entry written until the next call, so each section sets its own
    // text before it is filled.
    void part(const QString& error_text) { part_ = error_text; }
    // Unlike the object setters, a variable that the template lacks is not detected or logged
    // here.
    void set(const QString& name, const QString& value) { document_.set_variable(name, value); }
    void show(const QString& object) { visible(object, true); }
    void hide(const QString& object) { visible(object, false); }
    // A missing object is only logged; filling continues and the bill still prints.
    void font_size(const QString& object, double points) {
        if (!document_.set_object_font_size(object, points)) {
            missing(object);
        }
    }
    void barcode(const QString& object, const QString& value) {
        if (!document_.set_barcode(object, value)) {
            missing(object);
        }
    }
    void log(const QString& error) { diag_log(part_ + error); }

private:
    void visible(const QString& object, bool shown) {
        if (!document_.set_object_visible(object, shown)) {
            missing(object);
        }
    }
    void missing(const QString& object) {
        log("В шаблоне " + document_.path() + " нет объекта \"" + object + "\"");
    }

    report_document& document_;
    QString part_;
};

// Whether the outlet's ATOL registrar prints the bills as text.
bool registrar_prints_bills(const ap_config_struct& config, QSqlDatabase db) {
    // Needs both a registrar type of 2 or 3 and the option useFRLikePrinter set to "1".
    return (config.which_fr_use == 2 || config.which_fr_use == 3) &&
           get_option("useFRLikePrinter", "0", db) == "1";
}

QString print_as_text(TDM_PRINT& module, const QString& kind, const report_record& header,
                      const QList<report_record>& lines) {
    // With no callback set by the fiscal layer, this text is not "ok", so print_bill treats it as
    // a failure.
    if (!module.print_order_on_ATOL) {
        return "Регистратор не подключен для печати счетов";
    }
    return module.print_order_on_ATOL(bill_text{kind, header, lines});
}

// Restaurant, number, date, employee, client, table and guest count: the head of every bill.
void fill_order_block(bill_form& form, const ap_config_struct& config, const report_record& header) {
    form.set("restname", header.value("rest_name"));
    form.set("numschet", header.value("id_out"));
    form.set("dtdate", header.value("dt_open"));
    form.set("waiter", header.value("employee_name"));
    form.set("client", header.value("client_name"));
    const QString table = header.value("table_name");
    // With no table, the table objects are hidden rather than printed with an empty value.
    if (!table.isEmpty()) {
        form.set("table", table);
    } else {
        form.hide("memo19");
        form.hide("memo27");
    }
    // The guest-count objects are shown only when the setting is 1, and a missing one is logged
    // under the guest-count text.
    if (config.print_guest_count == 1) {
        form.part("Произошла ошибка при печати количества гостей! ");
        form.show("memo36");
        form.show("memo37");
        form.set("guest_count", header.value("guest_count"));
    }
}

void fill_sums(bill_form& form, TDM_PRINT& module, bill_kind kind, const report_record& header) {
    form.part(kind == bill_kind::guest ? "Произошла ошибка при печати сервисных сумм! "
                                       : "Произошла ошибка при печати суммы! ");
    const double service = field_amount(header, "service_sum");
    const double discount = field_amount(header, "discount_sum");
    // With neither a service charge nor a discount, the subtotal line is hidden and clearsum is
    // left unset. The paid bill's subtotal object is memo28 rather than memo1.
    if (service == 0 && discount == 0) {
        form.hide(kind == bill_kind::guest ? "memo1" : "memo28");
        form.hide("memo7");
    } else {
        form.set("clearsum", module.format_money_text(header.value("clear_sum")));
    }
    if (service != 0) {
        form.set("servicesum", module.format_money_text(header.value("service_sum")));
        form.set("servicepercent", header.value("service_percent") + "%");
    } else {
        form.hide("memo9");
        form.hide("memo8");
    }
    // A negative discount is hidden like a zero one, whereas any non-zero service sum is printed.
    if (discount <= 0) {
        form.hide("memo10");
        form.hide("memo11");
    } else {
        form.set("discountsum", module.format_money_text(header.value("discount_sum")));
        // A discount with no percent, such as a fixed amount, prints a blank percent.
        form.set("discountpercent", field_amount(header, "discount_percent") > 0
                                        ? header.value("discount_percent") + "%"
                                        : QString(" "));
    }
    if (kind == bill_kind::paid) {
        form.set("sumfromclient", module.format_money_text(header.value("sum_from_client")));
        form.set("cash", module.format_money_text(header.value("cash")));
    }
    form.set("totalsum", module.format_money_text(header.value("total_sum")));
    form.set("infrow", header.value("info_string"));
}

// The client's sum accumulated at this outlet; 0 when there is none.
double client_accumulated_sum(QSqlDatabase db, const QString& client_id, int idap, QString* error) {
    QSqlQuery query(db);
    if (!exec_bound(query, "SELECT SUM(summa) FROM r_client_sum WHERE clientid = ? AND idap = ?",
                    {client_id.toInt(), idap})) {
        *error = sql_error_text(query.lastError());
        return 0;
    }
    return query.next() ? query.value(0).toDouble() : 0;
}

void fill_client_block(bill_form& form, TDM_PRINT& module, QSqlDatabase db, const report_record& header) {
    const ap_config_struct& config = module.config();
    form.part("Произошла ошибка при печати доп информации о клиенте! ");
    // Starts hidden with a placeholder value, so a bill without client details prints no block.
    form.hide("memo20");
    form.set("client_inf", "_");
    QStringList lines;
    if (config.preorder_client_inf) {
        const QStringList parts[] = {{"Адрес: ", header.value("adr")},
                                     {"Телефон: ", header.value("tel")},
                                     {"Доп. инф.: ", header.value("client_info")}};
        // Only the details that are present become lines, each one with its label.
        for (const QStringList& part : parts) {
            if (!part[1].isEmpty()) {
                lines.append(part[0] + part[1]);
            }
        }
    }
    if (config.preorder_client_sum) {
        QString error;
        const double sum = client_accumulated_sum(db, header.value("client_id"), module.state().idap, &error);
        // An SQL error is logged and the sum line is left out, but the bill still prints.
        if (!error.isEmpty()) {
            form.log(error);
        } else if (sum != 0) {
            // The sum goes through the bill's money rule, so with round_sale = 1 a sum of 1500.4
            // prints as "1500".
            lines.append("Сумма накоплений клиента: " +
                         module.format_money_text(QString::number(sum, 'g', 15)));
        }
    }
    if (!lines.isEmpty()) {
        form.show("memo20");
        // Lines are joined with CRLF into a single variable.
        form.set("client_inf", lines.join("\r\n"));
    }
}

// The lines, and the percents in the totals only while every line has the same one.
void fill_lines(bill_form& form, report_document& document, const QList<report_record>& lines) {
    // Collects the distinct percent texts. Lines with "10", "10" and "5" give two values, so the
    // total's percent is blanked. This overrides what fill_sums set, so it must run after
    // fill_sums.
    QSet<QString> discount_percents;
    QSet<QString> service_percents;
    for (const report_record& line : lines) {
        document.add_record("f_data_set", line);
        discount_percents.insert(line.value("disc_p"));
        service_percents.insert(line.value("serv_p"));
    }
    if (discount_percents.size() > 1) {
        form.set("discountpercent", " ");
    }
    if (service_percents.size() > 1) {
        form.set("servicepercent", " ");
    }
}

void fill_payment(bill_form& form, TDM_PRINT& module, QSqlDatabase db, const report_record& header,
                  const QString& points_text) {
    const ap_config_struct& config = module.config();
    const QString pay_name = header.value("pay_name");
    form.part("Произошла ошибка при печати типа оплаты! ");
    form.set("typepay", pay_name);
    // A payment name longer than 20 characters shrinks Memo26 to 4 points.
    if (pay_name.size() > 20) {
        form.font_size("Memo26", 4);
    }
    // Loyalty is printed only when the plug-ins are on and a system other than "0" was chosen.
    if (config.loyalty_plg && !module.loyalty_system().isEmpty() && module.loyalty_system() != "0") {
        form.part("Произошла ошибка при печати системы лояльности! ");
        form.show("MemoLoyalty");
        form.set("loyalty", module.loyalty_system());
    }
    if (!points_text.isEmpty()) {
        form.part("Произошла ошибка при печати списанных баллов ");
        form.show("memo42");
        form.show("memo43");
        form.set("point_inf", points_text);
    }
    if (config.print_tax == 1) {
        form.part("Произошла ошибка при печати НДС! ");
        form.show("memo22");
        form.show("memo29");
        const double total = field_amount(header, "total_sum");
        // The tax is taken as included in the total: with a total of 1120 and a rate of 12, 1120 ×
        // 12 / 112 gives 120. It is rounded to a whole number, half to even, and + 0.0 turns a
        // negative zero into zero.
        const double tax = std::nearbyint(total * config.tax_percent / (100.0 + config.tax_percent));
        form.set("tax", QString::number(tax + 0.0, 'f', 0));
        form.set("tax_percent", QString::number(config.tax_percent));
    }
    form.part("Произошла ошибка при печати штрихкода! ");
    form.set("barcode", header.value("barcode"));
    form.barcode("barcode1", header.value("barcode"));

    // The fiscal block of receipts registered by the online cash-register service.
    form.part("Ошибка при попытке напечатать информаци об ОФД Web Kassa!\r\n");
    // The barcode above is set for every paid bill; the fiscal block needs both use_FR = 1 and a
    // registrar type of 99.
    if (config.use_FR != 1 || config.which_fr_use != 99) {
        form.hide("memoOFD");
        return;
    }
    form.show("memoOFD");
    form.set("ofd_number", header.value("ofd_number"));
    const std::pair<const char*, const char*> options[] = {{"ofd_dt", "web_kassa_last_time"},
                                                           {"ink", "web_kassa_ink"},
                                                           {"rnk", "web_kassa_rnk"},
                                                           {"znk", "web_kassa_factory_number"},
                                                           {"bin", "web_kassa_bin"}};
    for (const auto& [variable, key] : options) {
        // Only "bin" changes the part text, so failures for the earlier keys are logged under the
        // Web Kassa text.
        if (QString(variable) == "bin") {
            form.part("Произошла ошибка при печати ИИН/БИН! ");
        }
        QString error;
        // A read error is logged, but the variable is still set, possibly to an empty value.
        const QString value = get_option(key, QString(), db, &error);
        if (!error.isEmpty()) {
            form.log(error);
        }
        form.set(variable, value);
    }
}

// "№<number> - <workplace>", then the lines as "name" X count.
QString bill_log_text(const QString& title, const report_record& header, const QList<report_record>& lines) {
    QString text =
        title + header.value("id_out") + " - " + read_setting("WP_NAME") + "\r\n" + "Содержимое:" + "\r\n";
    for (const report_record& line : lines) {
        text += "\"" + line.value("item_name") + "\"" + " X " + line.value("count") + "\r\n";
    }
    return text;
}

bool print_bill(TDM_PRINT& module, bill_kind kind, int order_id, QSqlDatabase db, bool print_note,
                const QString& points_text, QString* error) {
    const ap_config_struct& config = module.config();
    bill_query_options options = module.bill_options();
    // Notes are printed when either the outlet setting or the caller asks for them.
    options.print_note_in_order = options.print_note_in_order || print_note;
    // A failed header or line read returns false with the reader's text in error, and nothing is
    // printed.
    const std::optional<report_record> header = read_bill_header(db, order_id, options, error);
    if (!header) {
        return false;
    }
    const std::optional<QList<report_record>> lines = read_bill_lines(db, order_id, options, error);
    if (!lines) {
        return false;
    }
    // The registrar path returns before any template is loaded, so it writes neither a local copy
    // nor an action-log entry.
    if (registrar_prints_bills(config, db)) {
        const QString result =
            print_as_text(module, kind == bill_kind::guest ? "pre" : "post", *header, *lines);
        if (result != "ok") {
            *error = result;
            return false;
        }
        return true;
    }

    std::optional<report_document> document =
        module.load_document(kind == bill_kind::guest ? "schet" : "fiscschet", error);
    if (!document) {
        return false;
    }
    bill_form form(*document);
    // The order matters: fill_lines must come after fill_sums, because it blanks the percents that
    // fill_sums set.
    fill_order_block(form, config, *header);
    fill_sums(form, module, kind, *header);
    if (kind == bill_kind::paid) {
        fill_payment(form, module, db, *header, points_text);
    }
    form.part("Произошла ошибка при печати примечания! ");
    form.set("note", header->value("note"));
    fill_client_block(form, module, db, *header);
    fill_lines(form, *document, *lines);

    const bool guest = kind == bill_kind::guest;
    // The suffix lets send divert the bill to a local PDF copy when the printer is a file printer.
    if (!module.send(*document, module.get_printer_name(guest ? "pre" : "final"), guest ? "_PrePay" : "_Pay",
                     error)) {
        return false;
    }
    // Written only after a successful send. Guest bills use code 8, the same code as prepayment
    // receipts, and paid bills use 12.
    add_action_log(
        bill_log_text(guest ? "Печать счета на оплату №" : "Печать счета об оплате №", *header, *lines),
        guest ? 8 : 12);
    return true;
}
}  // namespace

bool TDM_PRINT::print_order(int order_id, QSqlDatabase connection, bool print_note) {
    // Skipping returns true, so the caller goes on as if the bill had printed.
    if (state_.interface == 4 && config_.not_print_precheck_ff) {
        return true;
    }
    QString error;
    if (!print_bill(*this, bill_kind::guest, order_id, connection, print_note, QString(), &error)) {
        diag_log("Печать счета на оплату! " + error);
        show_message("Печать счета на оплату! " + error);
        return false;
    }
    return true;
}

bool TDM_PRINT::print_ord_pay(int order_id, QSqlDatabase connection, bool print_note,
                              const QString& points_text, QString* error) {
    QString ignored;
    // Nothing is shown or logged here; the closing sequence decides what to do with the error.
    return print_bill(*this, bill_kind::paid, order_id, connection, print_note, points_text,
                      error != nullptr ? error : &ignored);
}

bool TDM_PRINT::printPrepay(int order_id, QSqlDatabase connection) {
    QString error;
    // Uses the plain bill options, without the caller's note flag. Each step runs only if the one
    // before succeeded, so error holds the text of whichever step failed.
    const std::optional<report_record> header =
        read_bill_header(connection, order_id, bill_options(), &error);
    std::optional<report_document> document;
    if (header) {
        document = load_document("prePay", &error);
    }
    if (document) {
        bill_form form(*document);
        fill_order_block(form, config_, *header);
        form.part("Произошла ошибка при печати суммы! ");
        form.set("typepay", header->value("pay_name"));
        form.set("sumfromclient", format_money_text(header->value("sum_from_client")));
        form.set("infrow", header->value("info_string"));
        // The empty suffix keeps the receipt off local copies. Any failure falls through to the
        // shared message below.
        if (send(*document, get_printer_name("final"), QString(), &error)) {
            add_action_log(
                "Печать чека об предоплате №" + header->value("id_out") + " - " + read_setting("WP_NAME"), 8);
            return true;
        }
    }
    diag_log("Печать чека об предоплате! " + error);
    show_message("Печать чека об предоплате! " + error);
    return false;
}
