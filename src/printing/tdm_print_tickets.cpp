// Kitchen and refusal tickets: one ticket per kitchen printer with that printer's unprinted lines.

#include <QSqlDatabase>

#include "data/action_log.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "printing/tdm_print.h"
#include "printing/ticket_queries.h"
#include "ui/dialogs.h"

namespace {
// Type number passed with every action-log entry this file writes.
constexpr int kTicketLogType = 9;

// Prefix shared by every ticket failure, so the diagnostic log and the on-screen message read the
// same.
const QString kTicketError = "Произошла ошибка при печати подзаказника\\отказника, предупредите повара! ";

// Ticket failures go both to the diagnostic log and to the user; failures to mark lines printed
// (below) are only shown.
void report_ticket_error(const QString& error) {
    diag_log(kTicketError + error);
    show_message(kTicketError + error);
}

void report_mark_error(const QString& error) {
    show_message("Не получилось установить флаг \"распечатан\" у товаров при печати подзаказника! \r\n" +
                 error);
}

// Sets the ticket template's header variables. With sub_order_emp_client set, the "waiter"
// variable carries the client's name and memo16 is relabelled. The guest count is shown only when
// print_guest_count is exactly 1; a template that refuses to show memo36 or memo37 is logged but
// still gets the variable.
void fill_ticket_header(report_document& ticket, const ticket_header& header,
                        const ap_config_struct& config) {
    ticket.set_variable("numschet", header.id_out);
    ticket.set_variable("dtdate", header.item_dt);
    ticket.set_variable("table", header.table_name);
    if (config.sub_order_emp_client) {
        ticket.set_variable("waiter", header.client_name);
        ticket.set_object_text("memo16", "Клиент:");
    } else {
        ticket.set_variable("waiter", header.employee_name);
    }
    if (config.print_guest_count == 1) {
        if (!ticket.set_object_visible("memo36", true) || !ticket.set_object_visible("memo37", true)) {
            diag_log("Произошла ошибка при печати количества гостей! " + ticket.path());
        }
        ticket.set_variable("guest_count", QString::number(header.guest_count));
    }
}

// The action log's account of the printed lines: the item in quotes, its count and subdivision.
QString logged_lines(const QList<report_record>& lines) {
    QString text;
    for (const report_record& line : lines) {
        text += "\"" + line.value("item_name") + "\" X " + line.value("count") + "; " +
                line.value("dvs_name") + "\r\n";
    }
    return text;
}
}  // namespace

// Returns true when there is nothing of the kind to print, or when every printer with lines of the
// kind got its ticket and had its lines marked; any error is reported before false is returned.
bool TDM_PRINT::print_sub_ord(int order_id, QSqlDatabase connection, const QString& kind) {
    const ticket_kind which = ticket_kind_of(kind);
    QString error;
    // A failed query fills error, which is reported with false; no header with an empty error ends
    // the call successfully.
    const std::optional<ticket_header> header = read_ticket_header(connection, order_id, which, &error);
    if (!header) {
        if (error.isEmpty()) {
            return true;  // nothing new for the kitchen
        }
        report_ticket_error(error);
        return false;
    }
    // ticket_kind_of maps only "sub" to kitchen, so "sub" uses the subschet template and every
    // other kind uses unsubschet.
    std::optional<report_document> ticket =
        load_document(which == ticket_kind::kitchen ? "subschet" : "unsubschet", &error);
    if (!ticket) {
        report_ticket_error(error);
        return false;
    }
    fill_ticket_header(*ticket, *header, config());

    QList<ticket_printer> printers;
    // Printers come from every unprinted line whatever its sign, so some of them may have nothing
    // of this kind.
    if (!read_ticket_printers(connection, order_id, &printers, &error)) {
        report_ticket_error(error);
        return false;
    }
    // Only the value "1" sends tickets as plain text to the registrar; the default "0" or any
    // other value uses the template and a kitchen printer.
    const bool on_registrar = get_option("useFRLikePrinter", "0", connection) == "1";

    // Each printer stands alone: one that fails keeps its lines unprinted for the next call and
    // does not stop the others.
    bool all_printed = true;
    QString printed_lines;
    for (const ticket_printer& printer : printers) {
        ticket_batch batch;
        if (!read_ticket_batch(connection, order_id, printer.id, which, &batch, &error)) {
            report_ticket_error(error);
            all_printed = false;
            continue;
        }
        // Empty when this printer's unprinted lines are all of the other sign, or are only combo
        // lines, which the lines query leaves out.
        if (batch.lines.isEmpty()) {
            continue;
        }
        bool sent = false;
        if (on_registrar) {
            const QString result =
                print_ticket_text(ticket_text_header(*header, which) + ticket_text_items(batch.lines));
            // Only the exact text "ok" counts as sent; any other result is the reason, kept in
            // error for the report below.
            sent = result == "ok";
            error = result;
        } else {
            // Matches the printer's sysname against the installed printers, falling back to the
            // "sub" default printer; the lines explaining a substitute go to the diagnostic log.
            const printer_choice choice =
                choose_kitchen_printer(printer.sysname, list_prn(), get_printer_name("sub"));
            for (const QString& line : choice.log_lines) {
                diag_log(line);
            }
            report_document document = *ticket;
            for (const report_record& line : batch.lines) {
                document.add_record("f_data_set", line);
            }
            sent = send(document, choice.name, QString(), &error);
        }
        if (!sent) {
            report_ticket_error(error);
            all_printed = false;
            continue;
        }
        // Only the ids read for this batch are marked, and only after the ticket was sent; a
        // failed send leaves them unprinted so the next call lists them again.
        if (!mark_ticket_lines_printed(connection, batch.line_ids, &error)) {
            report_mark_error(error);
            all_printed = false;
        }
        // Added even when marking failed, since the ticket is already on paper.
        printed_lines += logged_lines(batch.lines);
    }
    // One action-log entry for the whole call, written only if at least one ticket was sent.
    if (!printed_lines.isEmpty()) {
        add_action_log(
            "Печать подзаказника счета №" + header->id_out + "\r\n" + "Содержимое: " + "\r\n" + printed_lines,
            kTicketLogType);
    }
    return all_printed;
}
