#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "printing/bill_queries.h"
#include "printing/report_document.h"
#include "printing/report_fill.h"

class TDM_BASE;
class report_printer;
struct app_state;
struct ap_config_struct;

// The printers the system has: their names and the default one. The program asks the print system;
// tests give fixed names.
class printer_catalog {
public:
    virtual ~printer_catalog() = default;
    virtual QStringList names() const = 0;
    virtual QString default_name() const = 0;
};

class fixed_printer_catalog : public printer_catalog {
public:
    fixed_printer_catalog(QStringList names, QString default_name)
        : names_(std::move(names)), default_(std::move(default_name)) {}
    QStringList names() const override { return names_; }
    QString default_name() const override { return default_; }

private:
    QStringList names_;
    QString default_;
};

// Where the printing module reads and writes outside the database.
struct print_environment {
    report_printer* printer = nullptr;         // paper (the system's printers, or a recording double)
    const printer_catalog* catalog = nullptr;  // installed printers, read once when the module is made
    QString reports_dir;                       // the templates; empty: "reports" beside the program
    QString documents_dir;                     // the user's documents folder, for local copies of bills
};

// A bill for a fiscal registrar that also prints plain text: "pre" (guest bill) or "post" (paid bill),
// with the bill's header row and lines as the bill data sets give them.
struct bill_text {
    QString kind;
    report_record header;
    QList<report_record> lines;
};

// The folder of the local copies of bills: "Brisola_Check" in the documents folder (the system drive's
// root when there is none; a bare root loses its trailing separator).
QString local_copy_folder(const QString& documents_folder);
// The copy's file name: "_" + the time as yyyy.MM.dd_HH.mm.ss + the suffix + ".pdf".
QString local_copy_file_name(const QDateTime& at, const QString& suffix);

// Every non-fiscal paper document of the terminal: guest and paid bills, prepayment receipts, kitchen
// and refusal tickets, cash vouchers, deposit receipts, request documents, QR vouchers and session
// barcodes. Printing never undoes what the caller saved: each print reports failure (shown to the
// operator and logged here) and the caller decides what follows.
//
// The print-queue thread calls the same instance with its own connection; every method that reads
// the database takes the connection to use.
class TDM_PRINT {
public:
    TDM_PRINT(TDM_BASE& base, app_state& state, const ap_config_struct& config, print_environment env);
    ~TDM_PRINT();

    // --- Printers and formats
    // The printer of a kind: "pre" (guest bill), "final" (paid bill, vouchers), "sub" (kitchen
    // fallback); an empty setting means the system's default printer.
    QString get_printer_name(const QString& kind) const;
    // The money display rule of bill fields: with round_sale = 1 a whole number (halves to even); with
    // format_sale = 1 on MySQL no decimals for a whole amount and two for others; else as given. Text
    // that is not a number is logged and returned as given.
    QString format_money_text(const QString& text) const;
    // The installed printers, as read when the module was made.
    const QStringList& list_prn() const { return list_prn_; }

    // --- Bills (tdm_print_bills.cpp)
    // The guest bill on the "pre" printer. `print_note`: the lines' notes follow the item names, as with
    // the setting print_note_in_order. A failure is shown to the operator and gives false. Nothing is
    // printed in sales mode with not_print_precheck_ff.
    bool print_order(int order_id, QSqlDatabase connection, bool print_note);
    // The paid bill on the "final" printer; a printing failure is returned in `error` (not shown) for the
    // closing sequence. `points_text`: the loyalty points written off, printed when not empty.
    bool print_ord_pay(int order_id, QSqlDatabase connection, bool print_note, const QString& points_text,
                       QString* error);
    // The prepayment receipt on the "final" printer; a failure is shown and gives false.
    bool printPrepay(int order_id, QSqlDatabase connection);
    // The bill data sets' settings for this outlet and dialect.
    bill_query_options bill_options() const;

    // Bills go to the fiscal registrar as text instead (outlets whose ATOL registrar also serves as the
    // bill printer, option useFRLikePrinter): set by the fiscal layer; answers "ok" or the error text.
    std::function<QString(const bill_text&)> print_order_on_ATOL;

    // The loyalty system the operator chose for the payment being closed; "0" is none. The paid bill
    // names it when the outlet uses loyalty plug-ins.
    void set_loyalty_system(const QString& name) { loyalty_system_ = name; }
    const QString& loyalty_system() const { return loyalty_system_; }

    // --- Kitchen and refusal tickets (tdm_print_tickets.cpp)
    // kind "sub": kitchen tickets of the order's unprinted lines, one per kitchen printer; any other
    // kind: refusal tickets. True when nothing failed (also when there was nothing to print).
    bool print_sub_ord(int order_id, QSqlDatabase connection, const QString& kind);

    // --- Other documents (tdm_print_documents.cpp)
    bool print_cash_operation(const QString& kind, const QString& organisation, const QString& in_out_type,
                              const QString& number, const QString& comment, const QString& employee,
                              double value, const QString& client);
    bool print_depositadd(int employee_id, int client_id, QSqlDatabase connection, double amount);
    // `lines`: the request's rows (item_name, count, price, summa); `header`: numschet, client, waiter,
    // clearsum.
    bool print_doc_request(const QString& request_number, const QString& client_name,
                           const QList<report_record>& lines, const report_record& header);
    bool print_qrcode(const QString& qr_text, double amount);
    bool print_tarif_barcode(int order_id);

    // --- Shared by the documents
    // The template for the current roll width (its "_58" variant on 58 mm rolls); nothing, and the
    // operator's message in *error, when it can't be read.
    std::optional<report_document> load_document(const QString& name, QString* error) const;
    // Sends a filled document to a printer. A document with a `copy_suffix` (e.g. "_PrePay") goes instead
    // to a local PDF copy when the outlet keeps copies (save_loc_check = 1) and the printer's name says it
    // is a PDF (or XPS) printer. No dialog is ever shown.
    bool send(const report_document& document, const QString& printer, const QString& copy_suffix,
              QString* error);

    TDM_BASE& base() { return base_; }
    app_state& state() { return state_; }
    const ap_config_struct& config() const { return config_; }
    const print_environment& environment() const { return env_; }

private:
    TDM_BASE& base_;
    app_state& state_;
    const ap_config_struct& config_;
    print_environment env_;
    QStringList list_prn_;
    QString default_printer_;
    QString loyalty_system_ = "0";
};
