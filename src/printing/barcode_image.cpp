/*
 * Maps a kind name to a zint symbology, encodes the value's UTF-8 bytes into zint's in-memory RGB
 * bitmap and copies that bitmap into a QImage. The zint symbol is held by a unique_ptr whose
 * deleter calls ZBarcode_Delete, so it is freed on every return. Each failure writes its reason to
 * *error, which must point to a string, and returns nothing.
 */
#include "printing/barcode_image.h"

#include <zint.h>

#include <cstring>
#include <memory>

namespace {
struct symbol_deleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// Exact, case-sensitive match on the kind; 0 means unknown, which make_barcode turns into an
// error.
int symbology(const QString& kind, const QString& value) {
    if (kind == "ean13") {
        // A 13th digit is checked rather than silently replaced by the right one.
        return value.size() == 13 ? BARCODE_EANX_CHK : BARCODE_EANX;
    }
    if (kind == "code128") {
        return BARCODE_CODE128;
    }
    if (kind == "qr") {
        return BARCODE_QRCODE;
    }
    return 0;
}

QImage bitmap_image(const zint_symbol& symbol) {
    QImage image(symbol.bitmap_width, symbol.bitmap_height, QImage::Format_RGB888);
    // zint packs rows at 3 bytes a pixel with no padding, while QImage rows are 4-byte aligned, so
    // rows are copied one at a time: at width 101 a zint row is 303 bytes and a QImage row 304.
    const int row_bytes = symbol.bitmap_width * 3;
    for (int y = 0; y < symbol.bitmap_height; ++y) {
        std::memcpy(image.scanLine(y), symbol.bitmap + static_cast<size_t>(y) * row_bytes, row_bytes);
    }
    return image;
}
}  // namespace

std::optional<barcode_image> make_barcode(const QString& kind, const QString& value, QString* error) {
    const int type = symbology(kind, value);
    if (type == 0) {
        *error = QString("Неизвестный вид штрихкода: \"%1\"").arg(kind);
        return std::nullopt;
    }
    std::unique_ptr<zint_symbol, symbol_deleter> symbol(ZBarcode_Create());
    symbol->symbology = type;
    symbol->input_mode = UNICODE_MODE;
    // Two pixels per module: the image is scaled to its printed size, and whole pixels keep bars sharp.
    symbol->scale = 1;
    symbol->show_hrt = type == BARCODE_QRCODE ? 0 : 1;
    const QByteArray data = value.toUtf8();
    const int result =
        ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   static_cast<int>(data.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still give an image.
    if (result >= ZINT_ERROR) {
        *error = QString("Штрихкод \"%1\" (%2): %3").arg(value, kind, QString::fromUtf8(symbol->errtxt));
        return std::nullopt;
    }
    barcode_image barcode;
    barcode.image = bitmap_image(*symbol);
    // For linear codes the text is zint's own, so an EAN-13 given 12 digits reads back with its
    // check digit.
    barcode.text =
        type == BARCODE_QRCODE ? value : QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    return barcode;
}
