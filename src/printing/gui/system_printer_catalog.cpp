/*
 * Asks QPrinterInfo on every call, so a newly added printer shows up at once.
 */
#include "printing/gui/system_printer_catalog.h"

#include <QPrinterInfo>

QStringList system_printer_catalog::names() const {
    return QPrinterInfo::availablePrinterNames();
}

QString system_printer_catalog::default_name() const {
    return QPrinterInfo::defaultPrinterName();
}
