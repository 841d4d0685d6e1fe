/*
 * Tests make_barcode, which turns a symbology name and text into an image plus the text the symbol
 * carries, or returns nothing and fills the error. The first test runs a table of accepted and
 * refused inputs and checks that each drawn image has both near-black and near-white pixels. The
 * second checks that QR output is square and grows wider for longer text.
 */
#include <gtest/gtest.h>

#include "printing/barcode_image.h"

namespace {
// Samples every third row; grey below 32 counts as black and above 224 as white, so a blank or
// evenly grey image fails.
bool has_black_and_white(const QImage& image) {
    bool black = false;
    bool white = false;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            black = black || grey < 32;
            white = white || grey > 224;
        }
    }
    return black && white;
}

struct barcode_case {
    const char* kind;
    const char* value;
    const char* carried;  // empty when zint must refuse it
};

TEST(make_barcode, DrawsWhatTheSymbologyCarriesAndRefusesTheRest) {
    const barcode_case cases[] = {
        {"ean13", "590123412345", "5901234123457"},  // check digit added
        {"ean13", "5901234123457", "5901234123457"},
        {"ean13", "5901234123450", ""},  // wrong check digit
        {"ean13", "59012341234A", ""},
        {"code128", "ORDER-42", "ORDER-42"},
        {"qr", "https://pay.example/q?sum=150.00&Кафе", "https://pay.example/q?sum=150.00&Кафе"},
        {"pdf417", "1", ""},
    };
    for (const barcode_case& c : cases) {
        QString error;
        const std::optional<barcode_image> barcode = make_barcode(c.kind, QString::fromUtf8(c.value), &error);
        // An empty carried string marks an input that must be refused with a non-empty error.
        if (*c.carried == '\0') {
            EXPECT_FALSE(barcode) << c.kind << " " << c.value;
            EXPECT_FALSE(error.isEmpty()) << c.kind << " " << c.value;
            continue;
        }
        ASSERT_TRUE(barcode) << c.kind << " " << c.value << ": " << error.toStdString();
        // The carried text can differ from the input, as with the check digit 7 added to a
        // twelve-digit EAN-13.
        EXPECT_EQ(barcode->text.toStdString(), c.carried);
        EXPECT_TRUE(has_black_and_white(barcode->image)) << c.kind << " " << c.value;
    }
}

TEST(make_barcode, DrawsASquareQrCodeThatGrowsWithItsText) {
    QString error;
    const std::optional<barcode_image> small = make_barcode("qr", "1", &error);
    // 200 characters against 1 needs a larger symbol, so the larger image must be wider.
    const std::optional<barcode_image> large = make_barcode("qr", QString(200, 'x'), &error);
    ASSERT_TRUE(small && large) << error.toStdString();
    EXPECT_EQ(small->image.width(), small->image.height());
    EXPECT_GT(large->image.width(), small->image.width());
}
}  // namespace
