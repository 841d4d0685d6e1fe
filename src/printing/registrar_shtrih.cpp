/*
 * Printing stores the text in StringForPrinting first and then calls the driver method. error_text
 * joins the last result code, separator and description.
 */
#include "printing/registrar_shtrih.h"

int shtrih_driver::print_string(const QString& text) {
    set_string_for_printing(text);
    return o_.call("PrintString");
}

int shtrih_driver::print_wide_string(const QString& text) {
    set_string_for_printing(text);
    return o_.call("PrintWideString");
}

QString shtrih_driver::error_text(const QString& separator) {
    return QString::number(result_code()) + separator + result_description();
}
