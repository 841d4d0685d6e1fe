/*
 * Builds a form body by percent-encoding each name and value separately and joining the fields
 * with "&". A line without "=" is encoded whole as a bare name.
 */
#include "cloud/form_encoding.h"

#include <QUrl>

QByteArray encode_form(const QStringList& lines) {
    QByteArray body;
    for (const QString& line : lines) {
        if (!body.isEmpty()) {
            body += '&';
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            body += QUrl::toPercentEncoding(line);
            continue;
        }
        body += QUrl::toPercentEncoding(line.left(equals));
        body += '=';
        body += QUrl::toPercentEncoding(line.mid(equals + 1));
    }
    return body;
}
