/*
 * Implements the shared parts of the non-fiscal printing module: choosing a printer by kind,
 * formatting money text by the outlet's settings, building the bill query options, loading a
 * template for the roll width, and sending a filled document either to a printer or to a local PDF
 * copy. The constructor reads the installed printer names and the default printer from the catalog
 * once, so every later printer choice uses that snapshot. The document printers in the other files
 * call load_document, fill the result, and then call send, which picks between the local copy and
 * env_.printer.
 */
#include "printing/tdm_print.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

#include "data/app_state.h"
#include "data/clock.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/formats.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "printing/report_printer.h"
#include "printing/report_template.h"

namespace {
// The documents folder of this user; BRISOLA_DOCUMENTS_DIR, when set, replaces it (as for the error log).
QString user_documents_folder() {
    // A non-empty variable wins; an unset or empty one falls back to the system's documents
    // location.
    const QString documents = qEnvironmentVariable("BRISOLA_DOCUMENTS_DIR");
    return documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : documents;
}

// Printers whose name says they write files rather than paper.
bool is_file_printer(const QString& printer) {
    // Only the all-upper and all-lower spellings match, so a name such as "MyPdf" is not treated
    // as a file printer.
    return printer.contains("PDF") || printer.contains("pdf") || printer.contains("XPS") ||
           printer.contains("xps");
}
}  // namespace

QString local_copy_folder(const QString& documents_folder) {
    // With no documents folder the copies go under the filesystem root.
    QString folder = documents_folder.isEmpty() ? QDir::rootPath() : documents_folder;
    // Matches a lone separator or a drive plus separator, such as "/" or "C:\". Chopping that
    // separator keeps the join below from doubling it: "C:\" becomes "C:/Brisola_Check" and "/"
    // becomes "/Brisola_Check".
    static const QRegularExpression bare_root("^([A-Za-z]:)?[\\\\/]$");
    if (bare_root.match(folder).hasMatch()) {
        folder.chop(1);
    }
    return folder + "/Brisola_Check";
}

QString local_copy_file_name(const QDateTime& at, const QString& suffix) {
    // Dots and an underscore separate the time fields, so the name has no colons, and copies with
    // the same suffix sort by time.
    return "_" + at.toString("yyyy.MM.dd_HH.mm.ss") + suffix + ".pdf";
}

TDM_PRINT::TDM_PRINT(TDM_BASE& base, app_state& state, const ap_config_struct& config, print_environment env)
    : base_(base), state_(state), config_(config), env_(std::move(env)) {
    // Without a catalog both stay empty, so get_printer_name returns an empty name for every kind
    // that has no setting.
    if (env_.catalog != nullptr) {
        list_prn_ = env_.catalog->names();
        default_printer_ = env_.catalog->default_name();
    }
}

TDM_PRINT::~TDM_PRINT() = default;

QString TDM_PRINT::get_printer_name(const QString& kind) const {
    QString name;
    // An unknown kind leaves the name empty and falls through to the system default.
    if (kind == "pre") {
        name = config_.default_printer;
    } else if (kind == "final") {
        name = config_.default_printer_final;
    } else if (kind == "sub") {
        name = config_.default_printer_sub;
    }
    // The system's default printer may come as "name,driver,port": only the name is a printer.
    return name.isEmpty() ? default_printer_.section(',', 0, 0) : name;
}

QString TDM_PRINT::format_money_text(const QString& text) const {
    // round_sale = 1 takes precedence; format_sale only applies when round_sale does not and the
    // base is MySQL.
    const bool round_whole = config_.round_sale == 1;
    const bool fixed = !round_whole && config_.format_sale == 1 && is_mysql(state_.base_type);
    if ((!round_whole && !fixed) || text.isEmpty()) {
        return text;
    }
    bool ok = false;
    const double amount = str_to_float_any(text.trimmed(), &ok);
    // Infinite or NaN values are rejected with the unparsable ones, so the text is logged and
    // printed unchanged.
    if (!ok || !std::isfinite(amount)) {
        diag_log("Произошла ошибка при форматировании чисел! \"" + text + "\" не является числом");
        return text;
    }
    // nearbyint uses the current rounding mode, which is round-half-to-even by default: "12.5"
    // gives "12" and "13.5" gives "14". Precision 15 keeps large whole amounts out of exponent
    // form.
    if (round_whole) {
        // + 0.0 turns a negative zero into zero.
        return QString::number(std::nearbyint(amount) + 0.0, 'g', 15);
    }
    // A whole amount drops its decimals and any other amount keeps two: "12.00" gives "12" and
    // "12.5" gives "12.50".
    return QString::number(amount + 0.0, 'f', amount == std::trunc(amount) ? 0 : 2);
}

bill_query_options TDM_PRINT::bill_options() const {
    // Built fresh on each call from the current state and config, so changes to either are picked
    // up by the next bill.
    bill_query_options options;
    options.base_type = state_.base_type;
    options.idap = state_.idap;
    options.round_sale = config_.round_sale;
    options.format_sale = config_.format_sale;
    options.print_note_in_order = config_.print_note_in_order;
    options.not_print_combo_staff = config_.not_print_combo_staff;
    options.not_print_null_pos = config_.not_print_null_pos;
    return options;
}

std::optional<report_document> TDM_PRINT::load_document(const QString& name, QString* error) const {
    // An empty reports_dir falls back to the program's reports folder.
    const QString folder = env_.reports_dir.isEmpty() ? reports_folder() : env_.reports_dir;
    std::optional<report_template> source =
        load_report_template(folder, name, config_.paper_58 ? paper_width::mm58 : paper_width::mm80, error);
    if (!source) {
        return std::nullopt;
    }
    return report_document(std::move(*source));
}

bool TDM_PRINT::send(const report_document& document, const QString& printer, const QString& copy_suffix,
                     QString* error) {
    QString ignored;
    // Redirecting a null error to a local string means the steps below can write to it without
    // checking.
    if (error == nullptr) {
        error = &ignored;
    }
    // All three conditions must hold. Documents sent with an empty suffix, such as prepayment
    // receipts and vouchers, always go to env_.printer.
    if (!copy_suffix.isEmpty() && config_.save_loc_check == 1 && is_file_printer(printer)) {
        // Copies are always PDF: this system has no XPS writer, so an XPS printer's copy is a PDF too.
        const QString folder =
            local_copy_folder(env_.documents_dir.isEmpty() ? user_documents_folder() : env_.documents_dir);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(folder)) {
            *error = "Не удалось создать папку " + QDir::toNativeSeparators(folder);
            return false;
        }
        // Only the PDF is written and nothing goes to paper; the result of the export is the
        // result of the send.
        return document.export_pdf(folder + "/" + local_copy_file_name(clock_now(), copy_suffix), error);
    }
    // With no printer set, the error names the printer that was asked for.
    if (env_.printer == nullptr) {
        *error = missing_printer_text(printer);
        return false;
    }
    return env_.printer->print(document, printer, error);
}
