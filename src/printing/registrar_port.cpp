/*
 * Joins the port driver's last result code, the separator and its description; for example, code
 * -2 with separator " " gives "-2 " followed by the text.
 */
#include "printing/registrar_port.h"

QString port_error_text(fr_port_device& device, const QString& separator) {
    const int code = device.result_code();
    return QString::number(code) + separator + device.result_description();
}
