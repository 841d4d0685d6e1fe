#pragma once

#include "printing/report_printer.h"

// Prints on a system (CUPS) printer by its name, with no dialog.
class cups_report_printer : public report_printer {
public:
    bool print(const report_document& report, const QString& printer_name, QString* error) override;
};
