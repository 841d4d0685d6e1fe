#include "printing/report_printer.h"

#include "printing/report_document.h"

QString missing_printer_text(const QString& printer_name) {
    // An empty name asks for the system's default printer, which this system does not have.
    return printer_name.isEmpty() ? QStringLiteral("Принтер не выбран в настройках, а принтера по умолчанию в системе нет")
                                  : QString("Принтер \"%1\" не найден в системе").arg(printer_name);
}

bool recording_report_printer::print(const report_document& report, const QString& printer_name,
                                     QString* error) {
    if (installed_ && !installed_->contains(printer_name, Qt::CaseInsensitive)) {
        *error = missing_printer_text(printer_name);
        return false;
    }
    if (!failure_.isEmpty()) {
        *error = failure_;
        return false;
    }
    // Rendering fails here as it would on paper: a bad barcode value is the printer's error too.
    QString render_error;
    const QString text = report.text(&render_error);
    if (!render_error.isEmpty()) {
        *error = render_error;
        return false;
    }
    printed_.append({printer_name, report.name(), text});
    return true;
}

QStringList recording_report_printer::texts(const QString& printer) const {
    QStringList result;
    for (const printed_report& report : printed_) {
        if (report.printer == printer) {
            result.append(report.text);
        }
    }
    return result;
}
