#pragma once

#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

// One record of a data set: field name → value as printed.
using report_record = QHash<QString, QString>;

// Report layout works in pixels of this many dots per inch, whatever the screen.
constexpr double kReportLayoutDpi = 96;
double report_pixels(double millimetres);

// The ids of the template's elements.
QSet<QString> object_names(const QDomDocument& source);

// What one print puts into its template.
struct report_changes {
    QHash<QString, QString> variables;
    QHash<QString, QList<report_record>> data_sets;
    QHash<QString, bool> visible;  // objects shown or hidden by the program
    QHash<QString, QString> texts;
    QHash<QString, double> font_sizes;
    QHash<QString, QString> barcodes;
};

// The template filled in: rich text for QTextDocument and the barcode images it refers to.
struct filled_report {
    QString html;
    QList<std::pair<QUrl, QImage>> images;
};

// Hides objects, fills fields, repeats bands, applies new texts and font sizes and draws barcodes no wider
// than `printable_mm`. Fails, with the reason, only on a barcode value its symbology cannot carry.
std::optional<filled_report> fill_report(const QDomDocument& source, const report_changes& changes,
                                         double printable_mm, QString* error);
