/*
 * Prints a report document on a named system printer through QPrinter at high resolution, painting
 * over the whole page.
 */
#include "printing/gui/cups_report_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "printing/report_document.h"

bool cups_report_printer::print(const report_document& report, const QString& printer_name, QString* error) {
    // QPrinter quietly falls back to another printer for an unknown name, so the name is checked first.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer_name);
    if (printer_name.isEmpty() || info.isNull()) {
        *error = missing_printer_text(printer_name);
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    // Full page lets the document paint from the paper's edge rather than inside the printer's
    // margins.
    printer.setFullPage(true);
    printer.setDocName(report.name());
    if (!printer.isValid()) {
        *error = missing_printer_text(printer_name);
        return false;
    }
    // A paint failure keeps the document's own reason, prefixed with the printer name.
    if (!report.paint(&printer, error)) {
        if (error != nullptr) {
            *error = QString("Принтер \"%1\": %2").arg(printer_name, *error);
        }
        return false;
    }
    return true;
}
