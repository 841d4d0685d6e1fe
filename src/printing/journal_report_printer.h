#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

#include "printing/report_printer.h"

// Printers that write to a journal file instead of paper: every print appends one JSON object a line
// with the printer's name, the template's name and the printed text. A terminal started for an
// operator scenario prints here, so that the scenario can read what came out of which printer; the
// demo outlet prints here too, with a PDF file of every document in a folder to look at.
class journal_report_printer : public report_printer {
public:
    // `installed`: the printers that exist (empty: every name does); `failing`: printers that exist
    // but fail every print, as one out of paper does.
    journal_report_printer(QString path, QStringList installed, QStringList failing);

    // Every document printed from now on is also written as a PDF file into `folder` (created when
    // missing), named by the time, the printer and the template.
    void keep_pdf_copies(const QString& folder) { pdf_folder_ = folder; }

    bool print(const report_document& report, const QString& printer_name, QString* error) override;

    const QString& path() const { return path_; }
    const QStringList& installed() const { return installed_; }

    // Every print of the journal, in order; an unreadable line ends the reading with the error.
    static QList<recording_report_printer::printed_report> read(const QString& path,
                                                                QString* error = nullptr);

private:
    QString path_;
    QStringList installed_;
    QStringList failing_;
    QString pdf_folder_;
    int pdf_count_ = 0;
    QMutex mutex_;  // the print server prints from its own thread
};

// The journal printers the settings ask for: "printer_simulator_journal" names the file,
// "printer_simulator_printers" and "printer_simulator_failing" list printer names separated by
// commas, "printer_simulator_pdf_folder" the folder of the PDF copies (none when empty). Nothing when
// no journal is named.
std::unique_ptr<journal_report_printer> journal_printer_from_settings();

// The reason a print on a failing printer gives.
QString failing_printer_text(const QString& printer_name);
