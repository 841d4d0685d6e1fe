#pragma once

#include <QImage>
#include <QString>
#include <optional>

// A barcode drawn by zint: black modules on white, with the human-readable line under linear codes.
struct barcode_image {
    QImage image;
    QString text;  // what the symbol carries as zint reads it back (an EAN-13 with its check digit)
};

// `kind` is "ean13" (12 digits, the check digit added, or 13 digits with a correct one), "code128" or "qr"
// (UTF-8 text). A value the symbology cannot carry gives nothing and zint's reason.
std::optional<barcode_image> make_barcode(const QString& kind, const QString& value, QString* error);
