#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "printing/report_document.h"
#include "printing/report_fill.h"

class TDM_BASE;
class report_printer;
struct app_state;
struct ap_config_struct;

// Where the reports module shows, prints and delegates.
struct reports_environment {
    report_printer* printer = nullptr;  // paper (the system's printers, or a recording double)
    QString reports_dir;                // the templates; empty: "reports" beside the program
    // The preview the operator may print from: the preview window in the program, a recorder in tests.
    std::function<bool(const report_document&, QString* error)> preview;
    // The X (false) or Z (true) report of the fiscal registrar in use; answers "ok" or the error.
    std::function<QString(bool z)> registrar_report;
    // The printer of a kind ("final" for reports); when unset, the outlet's printer of that kind.
    std::function<QString(const QString& kind)> printer_name;
};

// The figures of a shift's total report as they go into the template.
struct total_report_data {
    QString period;
    std::optional<QString> guests;  // unset when the guest count can't be read
    QString total_bill;
    QString total_order;
    QString total_refuse;
    QString sum_refuse;
    QList<report_record> payment;
    QList<report_record> employee;
    QList<report_record> divisions;
    QList<report_record> clients;
};

// The terminal's own shift reports and the dispatcher the cash screen asks for them by kind.
class TDM_REPORTS {
public:
    TDM_REPORTS(TDM_BASE& base, app_state& state, const ap_config_struct& config, reports_environment env);

    // Clears `result`, then runs the report of `kind`: "total" in the preview ("ok" or the error), "x_rep"
    // and "z_rep" on the fiscal registrar kinds 0-3 and 99 (the registrar's answer). Other kinds leave
    // `result` empty.
    void print_report(const QString& kind, QString& result);

    // The total report of shift `shift_id` (0: the current shift): printed at once on the "final"
    // printer when `print` is set, else shown in the preview. False with the reason on a missing
    // template, a failing query, or a failing print or preview.
    bool do_total_report(bool print, int shift_id, QString* error = nullptr);

    // The figures of that report, read from the database; nothing, with the reason, on a failing query.
    std::optional<total_report_data> total_report_figures(int shift_id, QString* error);

private:
    std::optional<report_document> load_document(const QString& name, QString* error) const;
    bool deliver(const report_document& document, bool print, QString* error);

    TDM_BASE& base_;
    app_state& state_;
    const ap_config_struct& config_;
    reports_environment env_;
};
