#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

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
    report_printer* printer = nullptr;           // paper (the system's printers, or a recording double)
    const printer_catalog* catalog = nullptr;    // installed printers, read once when the module is made
    QString reports_dir;                         // the templates; empty: "reports" beside the program
    QString documents_dir;                       // the user's documents folder, for local copies of bills
};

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
    // The money display rule of bill fields.
    QString format_money_text(const QString& text) const;
    // The installed printers, as read when the module was made.
    const QStringList& list_prn() const { return list_prn_; }

    // --- Bills (tdm_print_bills.cpp)
    bool print_order(int order_id, QSqlDatabase connection, bool print_note);
    // The paid bill; a printing failure is returned in `error` (not shown) for the closing sequence.
    bool print_ord_pay(int order_id, QSqlDatabase connection, bool print_note, const QString& points_text,
                       QString* error);
    bool printPrepay(int order_id, QSqlDatabase connection);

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
    // The template for the current roll width; nothing (with the operator's message) when it can't be read.
    std::optional<report_document> load_document(const QString& name, QString* error) const;
    // Sends a filled document to a printer, or to a local PDF copy when the outlet keeps them and the
    // printer is a PDF one (`copy_suffix` ends the file name, e.g. "_PrePay").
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
};
