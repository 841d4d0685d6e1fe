#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "printing/bill_queries.h"
#include "printing/report_fill.h"

// What kitchen and refusal tickets read from the order and write back to it, and how a ticket finds
// its printer. Kitchen routing: a line's printerid is its subdivision (s_subdivision), whose printerid
// is a kitchen printer (s_printers) known to the system by its sysname.

// Kitchen tickets list the new lines (positive quantities), refusal tickets the refused ones
// (negative quantities).
enum class ticket_kind { kitchen, refusal };
// "sub" is a kitchen ticket; every other kind ("refuse", "unsub") a refusal ticket.
ticket_kind ticket_kind_of(const QString& kind);

// The order's header as tickets print it, with item_dt the time of its newest unprinted line of the
// kind. No row when the order has no such line.
bound_sql build_ticket_header_query(int order_id, ticket_kind kind);
// The kitchen printers of the order's unprinted lines, one row per printer: id, sysname, name.
bound_sql build_ticket_printers_query(int order_id);
// The ids of the order's unprinted lines of the kind on one printer: what its ticket answers for.
// Combo lines are among them (their elements are what the ticket lists).
bound_sql build_ticket_line_ids_query(int order_id, int printer_id, ticket_kind kind);
// The ticket's lines among `line_ids`: combo lines left out, grouped by item, combo line, note and
// subdivision, in subdivision and line order. Columns: item_name, parent_name, price, count,
// dvs_name, dvs_id, dt, note, first_id.
bound_sql build_ticket_lines_query(int order_id, int printer_id, ticket_kind kind,
                                   const QList<int>& line_ids);

struct ticket_header {
    QString client_name;
    QString id_out;
    int guest_count = 0;
    QString table_name;
    QString employee_name;
    QString item_dt;  // as printed
};

struct ticket_printer {
    int id = 0;
    QString sysname;
    QString name;
};

// One printer's part of the order: the lines its ticket lists (records of "f_data_set": item_name,
// price, count, dvs_name, dvs_id, dt, note) and the ids to mark printed once it is on paper.
struct ticket_batch {
    QList<int> line_ids;
    QList<report_record> lines;
};

// Nothing, with `error` empty, when the order has nothing of the kind to print.
std::optional<ticket_header> read_ticket_header(QSqlDatabase db, int order_id, ticket_kind kind,
                                                QString* error);
bool read_ticket_printers(QSqlDatabase db, int order_id, QList<ticket_printer>* printers, QString* error);
bool read_ticket_batch(QSqlDatabase db, int order_id, int printer_id, ticket_kind kind, ticket_batch* batch,
                       QString* error);
// Sets printed = 1 on exactly these lines, in one statement.
bool mark_ticket_lines_printed(QSqlDatabase db, const QList<int>& line_ids, QString* error);

// The printer a kitchen ticket goes to and the diagnostic lines that explain a substitute.
struct printer_choice {
    QString name;
    QStringList log_lines;
};

// `sysname` itself when it is installed (names compare case-insensitively; the installed spelling is
// used); else its last path part ("\\srv\Kitchen" → "Kitchen") when that is installed; else
// `fallback`, the kitchen default printer.
printer_choice choose_kitchen_printer(const QString& sysname, const QStringList& installed,
                                      const QString& fallback);

// The ticket as plain text lines, for outlets that print tickets on the registrar's receipt roll.
QStringList ticket_text_header(const ticket_header& header, ticket_kind kind);
// Each subdivision under a rule line, its items numbered from 1 with their counts.
QStringList ticket_text_items(const QList<report_record>& lines);

// Prints text lines on the registrar; "ok" or the reason it could not.
using ticket_text_printer = std::function<QString(const QStringList& lines)>;
// Installed by the registrar layer; an empty function leaves the text path without a device.
void install_ticket_text_printer(ticket_text_printer printer);
// "ok" or why not.
QString print_ticket_text(const QStringList& lines);
