// The small documents: cash vouchers, deposit top-up receipts, request documents, QR payment
// vouchers and session barcodes.

#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/bound_query.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "printing/tdm_print.h"
#include "ui/dialogs.h"

namespace {
QString amount_text(double amount) {
    // Always two decimals, whatever the outlet's money settings: 1500 prints as "1500.00".
    return QString::number(amount, 'f', 2);
}

void show_and_log(const QString& text) {
    diag_log(text);
    show_message(text);
}
}  // namespace

bool TDM_PRINT::print_cash_operation(const QString& kind, const QString& organisation,
                                     const QString& in_out_type, const QString& number,
                                     const QString& comment, const QString& employee, double value,
                                     const QString& client) {
    // The cash movement is already recorded; a voucher that does not print is not reported.
    QString error;
    std::optional<report_document> voucher = load_document("cash_in_out", &error);
    if (!voucher) {
        diag_log(error);
        return false;
    }
    // Any kind other than "add" prints as a withdrawal.
    voucher->set_variable("type", kind == "add" ? "Поступление" : "Изъятие");
    voucher->set_variable("org", organisation);
    voucher->set_variable("type_in_out", in_out_type);
    voucher->set_variable("number", number);
    // Stamped with the time of printing.
    voucher->set_variable("dt", format_date_time(clock_now()));
    voucher->set_variable("employee", employee);
    voucher->set_variable("client", client);
    voucher->set_variable("value", amount_text(value));
    voucher->set_variable("comment", comment);
    if (!send(*voucher, get_printer_name("final"), QString(), &error)) {
        diag_log(error);
        return false;
    }
    return true;
}

bool TDM_PRINT::print_depositadd(int employee_id, int client_id, QSqlDatabase connection, double amount) {
    const QString failure = "Ошибка печати чека пополнения депозита! ";
    QString error;
    std::optional<report_document> receipt = load_document("depositAdd", &error);
    if (!receipt) {
        show_and_log(failure + error);
        return false;
    }
    QSqlQuery names(connection);
    // Each scalar subquery gives one value, so an unknown client or employee id prints as an empty
    // name rather than failing.
    if (!exec_bound(names,
                    "SELECT (SELECT name FROM s_clients WHERE id = ?) AS fio,"
                    " (SELECT name FROM s_employee WHERE id = ?) AS employ",
                    {client_id, employee_id}) ||
        !names.next()) {
        show_and_log(failure + sql_error_text(names.lastError()));
        return false;
    }
    receipt->set_variable("fio", names.value("fio").toString());
    receipt->set_variable("employ", names.value("employ").toString());
    receipt->set_variable("depos", amount_text(amount));
    receipt->set_variable("dtime", format_date_time(clock_now()));
    receipt->set_variable("wpoint", read_setting("AP_NAME"));
    receipt->set_variable("wuser", read_setting("WP_NAME"));
    // Deposit receipts go to the "pre" printer, not the "final" one.
    if (!send(*receipt, get_printer_name("pre"), QString(), &error)) {
        show_and_log(failure + error);
        return false;
    }
    return true;
}

bool TDM_PRINT::print_doc_request(const QString& request_number, const QString& client_name,
                                  const QList<report_record>& lines, const report_record& header) {
    const QString failure = "Ошибка печати заявки! ";
    QString error;
    std::optional<report_document> request = load_document("doc_request", &error);
    if (!request) {
        show_and_log(failure + error);
        return false;
    }
    request->set_variable("numschet", request_number);
    request->set_variable("client", client_name);
    // Of the header, only the waiter and clearsum are used; the number and the client come from
    // the arguments.
    request->set_variable("waiter", header.value("waiter"));
    request->set_variable("clearsum", header.value("clearsum"));
    // Lines are added in the order they were given.
    for (const report_record& line : lines) {
        request->add_record("f_data_set", line);
    }
    if (!send(*request, get_printer_name("final"), QString(), &error)) {
        show_and_log(failure + error);
        return false;
    }
    return true;
}

bool TDM_PRINT::print_qrcode(const QString& qr_text, double amount) {
    const QString failure = "Ошибка печати QR кода (счета на оплату)! ";
    QString error;
    std::optional<report_document> voucher = load_document("qrPay", &error);
    if (!voucher) {
        show_and_log(failure + error);
        return false;
    }
    voucher->set_variable("all_sum", amount_text(amount));
    // Unlike objects missing from a bill, a missing QR object stops the print.
    if (!voucher->set_barcode("Barcode2D1", qr_text)) {
        show_and_log(failure + "нет объекта Barcode2D1 в " + voucher->path());
        return false;
    }
    if (!send(*voucher, get_printer_name("pre"), QString(), &error)) {
        show_and_log(failure + error);
        return false;
    }
    return true;
}

bool TDM_PRINT::print_tarif_barcode(int order_id) {
    const QString failure = "Ошибка при печати штрихкода сессии! ";
    QString error;
    std::optional<report_document> label = load_document("tarif_barcode", &error);
    if (!label) {
        // Failures of the session barcode are shown but not written to the diagnostic log.
        show_message(failure + error);
        return false;
    }
    // Reads through the base's own connection rather than a connection passed in by the caller.
    QSqlQuery order(base().dbConnect());
    if (!exec_bound(order, "SELECT id, idout, note, barcode FROM d_order WHERE id = ?", {order_id})) {
        show_message(failure + sql_error_text(order.lastError()));
        return false;
    }
    // A query that succeeds but returns no row means the order does not exist.
    if (!order.next()) {
        show_message(failure + "счет №" + QString::number(order_id) + " не найден");
        return false;
    }
    label->set_variable("orderid", order.value("idout").toString());
    label->set_variable("note", order.value("note").toString());
    // A template without the BarCode object fails the whole print.
    if (!label->set_barcode("BarCode", order.value("barcode").toString())) {
        show_message(failure + "нет объекта BarCode в " + label->path());
        return false;
    }
    if (!send(*label, get_printer_name("final"), QString(), &error)) {
        show_message(failure + error);
        return false;
    }
    return true;
}
