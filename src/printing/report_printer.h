#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class report_document;

// Where reports go to paper: the system's printers in the program, a recording double in tests and
// scenarios. A print never asks the operator anything and never throws: a missing or failing printer
// gives false and the reason.
class report_printer {
public:
    virtual ~report_printer() = default;
    virtual bool print(const report_document& report, const QString& printer_name, QString* error) = 0;
};

// Keeps what would have been printed: the report's name and text per printer.
class recording_report_printer : public report_printer {
public:
    struct printed_report {
        QString printer;
        QString report;  // the template's name
        QString text;
    };

    bool print(const report_document& report, const QString& printer_name, QString* error) override;

    // Only these printers exist from now on (every name does until this is called).
    void set_installed(const QStringList& printers) { installed_ = printers; }
    // Every print fails with this reason until cleared with an empty one.
    void fail_with(const QString& reason) { failure_ = reason; }

    const QList<printed_report>& printed() const { return printed_; }
    // The texts printed on one printer, in order.
    QStringList texts(const QString& printer) const;

private:
    std::optional<QStringList> installed_;
    QString failure_;
    QList<printed_report> printed_;
};

// The reason a print on a printer the system does not know fails.
QString missing_printer_text(const QString& printer_name);
