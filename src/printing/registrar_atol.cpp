/*
 * Thin wrappers over the ATOL driver object that set properties and call its methods by name,
 * returning the driver's code.
 */
#include "printing/registrar_atol.h"

int atol_driver::enter_mode(const QString& password, int mode) {
    o_.set("Password", password);
    o_.set("Mode", mode);
    return o_.call("SetMode");
}

int atol_driver::print_string(const QString& text) {
    o_.set("Caption", text);
    return o_.call("PrintString");
}

QString atol_driver::error_text(const QString& separator) {
    // The code, then `separator`, then the description, e.g. "-3807: …" with separator ": ".
    return QString::number(result_code()) + separator + result_description();
}
