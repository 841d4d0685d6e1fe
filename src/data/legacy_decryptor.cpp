/*
 * The default decryptor ignores its arguments and always returns the fixed refusal text.
 */
#include "data/legacy_decryptor.h"

QString UnsupportedLegacyDecryptor::open_encrypted(QSqlDatabase&, const QString&, const QString&) {
    return QString::fromUtf8(kLegacyUnsupportedText);
}
