#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>

#include "printing/report_fill.h"
#include "printing/report_template.h"

class QIODevice;
class QPagedPaintDevice;
class QTextDocument;

// A roll's width and the part of it the print head reaches; the report is laid out at the latter and
// centred on the former.
struct paper_geometry {
    double width_mm;
    double printable_mm;
};
paper_geometry geometry_of(paper_width paper);

// One report to print: a template plus the values, records and object changes of this print. Values go
// in as text and come out as text: markup or "[name]" inside a value is printed as it stands.
class report_document {
public:
    static constexpr double kLayoutDpi = kReportLayoutDpi;

    explicit report_document(report_template source);
    ~report_document();

    const QString& name() const { return source_.name; }
    const QString& path() const { return source_.path; }
    paper_width paper() const { return source_.paper; }

    // "[name]" in the template; a name never set prints empty.
    void set_variable(const QString& name, const QString& value);
    QString variable(const QString& name) const { return changes_.variables.value(name); }

    // Records of a data-set band, printed in the order added; "[data_set.field]" in the band.
    void add_record(const QString& data_set, const report_record& record);
    int record_count(const QString& data_set) const {
        return static_cast<int>(changes_.data_sets.value(data_set).size());
    }

    // Named objects (elements with an id). Each call returns false, changing nothing, when the
    // template has no such object, so the caller can log it.
    bool has_object(const QString& object) const { return objects_.contains(object); }
    bool set_object_visible(const QString& object, bool visible);
    // Replaces the object's content, template fields included, by the literal text.
    bool set_object_text(const QString& object, const QString& text);
    bool set_object_font_size(const QString& object, double point_size);
    // The value of a barcode object, in place of the template's data-value.
    bool set_barcode(const QString& object, const QString& value);

    // The filled report laid out at the printable width, in pixels of kLayoutDpi. Fails, with the
    // reason, only on a barcode value its symbology cannot carry.
    std::unique_ptr<QTextDocument> layout(QString* error) const;
    // The printed text, a line per paragraph and per table row (cells joined by a space).
    QString text(QString* error = nullptr) const;

    // One page as wide as the roll and as long as the report, with no margins or page numbers.
    bool paint(QPagedPaintDevice* device, QString* error) const;
    bool export_pdf(QIODevice* device, QString* error) const;
    bool export_pdf(const QString& file_path, QString* error) const;

private:
    report_template source_;
    QSet<QString> objects_;
    report_changes changes_;
};
