#pragma once

#include "printing/tdm_print.h"

// The printers the print system (CUPS) offers, and its default one.
class system_printer_catalog : public printer_catalog {
public:
    QStringList names() const override;
    QString default_name() const override;
};
