/*
 * Collects one print's values and object changes into a report_changes and turns them, with the
 * template, into output. Every output path goes through layout(), which fills the template afresh
 * on each call and lays it out at the printable width on a fixed 96 dpi device. text() flattens
 * that layout to lines, paint() draws it on one roll-sized page, and both export_pdf overloads go
 * through paint(). The setters only record changes; nothing reaches the template until a layout.
 */
#include "printing/report_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <utility>

#include "printing/report_fill.h"
#include "printing/report_text.h"

namespace {
constexpr double kMillimetresPerInch = 25.4;

// The inverse of report_pixels: 96 layout pixels give 96 / 96 × 25.4 = 25.4 mm.
double to_millimetres(double pixels) {
    return pixels / report_document::kLayoutDpi * kMillimetresPerInch;
}

// Fonts are measured on this device, so a report lays out the same on any screen and printer.
QImage* layout_device() {
    // Built once, on first use. QImage keeps its resolution in whole dots per metre: 96 / 25.4 ×
    // 1000 ≈ 3779.5, rounded to 3780.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dots_per_metre = qRound(report_document::kLayoutDpi / kMillimetresPerInch * 1000);
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
        return image;
    }();
    return &device;
}

}  // namespace

paper_geometry geometry_of(paper_width paper) {
    // The heads of 80 mm and 58 mm receipt printers reach 72 mm and 48 mm.
    return paper == paper_width::mm58 ? paper_geometry{58, 48} : paper_geometry{80, 72};
}

report_document::report_document(report_template source)
    : source_(std::move(source)), objects_(object_names(source_.dom)) {}

report_document::~report_document() = default;

// A later value for the same name replaces the earlier one.
void report_document::set_variable(const QString& name, const QString& value) {
    changes_.variables.insert(name, value);
}

void report_document::add_record(const QString& data_set, const report_record& record) {
    // operator[] creates the set's list on its first record, so the records of one set keep the
    // order they were added in.
    changes_.data_sets[data_set].append(record);
}

bool report_document::set_object_visible(const QString& object, bool visible) {
    if (!has_object(object)) {
        return false;
    }
    // Only recorded here; the template itself is untouched until layout() fills a copy of it.
    changes_.visible.insert(object, visible);
    return true;
}

bool report_document::set_object_text(const QString& object, const QString& text) {
    if (!has_object(object)) {
        return false;
    }
    changes_.texts.insert(object, text);
    return true;
}

bool report_document::set_object_font_size(const QString& object, double point_size) {
    if (!has_object(object)) {
        return false;
    }
    changes_.font_sizes.insert(object, point_size);
    return true;
}

bool report_document::set_barcode(const QString& object, const QString& value) {
    if (!has_object(object)) {
        return false;
    }
    changes_.barcodes.insert(object, value);
    return true;
}

// fill_report runs again on every call, so changes made after an earlier layout show in the next
// one.
std::unique_ptr<QTextDocument> report_document::layout(QString* error) const {
    const double printable_mm = geometry_of(source_.paper).printable_mm;
    const std::optional<filled_report> filled = fill_report(source_.dom, changes_, printable_mm, error);
    if (!filled) {
        return nullptr;
    }
    auto document = std::make_unique<QTextDocument>();
    // Measuring on the shared device keeps line breaks the same whatever the screen. The zero
    // margin makes the text width the whole printable width.
    document->documentLayout()->setPaintDevice(layout_device());
    document->setDocumentMargin(0);
    document->setTextWidth(report_pixels(printable_mm));
    // The images are registered before setHtml, so their barcode:N URLs are already known when the
    // markup is set.
    for (const auto& [url, image] : filled->images) {
        document->addResource(QTextDocument::ImageResource, url, image);
    }
    document->setHtml(filled->html);
    return document;
}

QString report_document::text(QString* error) const {
    const std::unique_ptr<QTextDocument> document = layout(error);
    return document ? printed_text(*document) : QString();
}

bool report_document::paint(QPagedPaintDevice* device, QString* error) const {
    const std::unique_ptr<QTextDocument> document = layout(error);
    if (!document) {
        return false;
    }
    const paper_geometry paper = geometry_of(source_.paper);
    // The page is as long as the laid-out text, and at least 10 mm. For example, a document 378 px
    // high gives 378 / 96 × 25.4 ≈ 100 mm.
    const QSizeF page_mm(paper.width_mm, std::max(to_millimetres(document->size().height()), 10.0));
    device->setPageSize(QPageSize(page_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    // With no margins, the painter's origin is the roll's edge, and the translation below is the
    // only offset.
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(device)) {
        if (error) {
            *error = "Не удалось начать печать отчета " + source_.name;
        }
        return false;
    }
    // Layout pixels are scaled to the device. On the 300 dpi PDF writer, each layout pixel becomes
    // 300 / 96 = 3.125 device dots.
    const double scale = device->logicalDpiX() / kLayoutDpi;
    painter.scale(scale, device->logicalDpiY() / kLayoutDpi);
    // Centres the printable strip on the roll. For 58 mm paper the offset is (58 − 48) / 2 = 5 mm,
    // about 18.9 layout pixels.
    painter.translate(report_pixels((paper.width_mm - paper.printable_mm) / 2), 0);
    document->drawContents(&painter);
    if (!painter.end()) {
        if (error) {
            *error = "Не удалось завершить печать отчета " + source_.name;
        }
        return false;
    }
    return true;
}

bool report_document::export_pdf(QIODevice* device, QString* error) const {
    QPdfWriter writer(device);
    // This resolution is the logical dpi that paint() scales by.
    writer.setResolution(300);
    writer.setCreator("Brisola Front-Office");
    writer.setTitle(source_.name);
    return paint(&writer, error);
}

bool report_document::export_pdf(const QString& file_path, QString* error) const {
    QFile file(file_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) {
            *error = QString("Не удалось создать файл %1: %2").arg(file_path, file.errorString());
        }
        return false;
    }
    if (!export_pdf(&file, error)) {
        // If rendering fails, the partly written PDF is removed.
        file.remove();
        return false;
    }
    return true;
}
