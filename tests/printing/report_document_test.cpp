/*
 * Tests report_document against small hand-written templates from template_folder. Variables and
 * data-set bands are filled into the body, and named objects are shown, hidden, retyped, resized
 * or turned into barcodes. The result is checked as plain text, as a laid-out QTextDocument or as
 * PDF bytes. Each test writes its template, gets a report_document from the folder, and calls
 * setters such as set_variable, add_record or set_object_visible before it reads text(), layout()
 * or export_pdf(), so each read sees the earlier changes. The PDF helpers take the page size and
 * page count from the raw file with regular expressions.
 */
#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QMap>
#include <QRegularExpression>
#include <QSizeF>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <functional>

#include "printing/report_fixtures.h"

namespace {
// Reads the report's plain text and fails the calling test, without stopping it, when text()
// reports an error. The text is returned either way, so the caller's own comparison still runs.
QString text_of(const report_document& report) {
    QString error;
    const QString text = report.text(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return text;
}

// Values go in verbatim: markup such as <b> and the & stay text, and a bracketed name inside a
// value is not expanded again. [unset] has no value and prints as nothing, keeping the space
// before it. The value's \r\n comes out as a single \n, and paragraphs are joined by \n.
TEST(report_document, FillsVariablesAndPrintsValuesAsTheyStand) {
    template_folder folder;
    folder.write_body("bill", "<p>Счет № [numschet] [unset]</p><p id='memo2'>[restname]</p>");
    auto report = folder.report("bill");
    report->set_variable("numschet", "<b>42</b> & [restname]");
    report->set_variable("restname", "Кафе\r\n\"У моста\"");
    // The second field is never read from a value, and markup stays text.
    EXPECT_EQ(text_of(*report), "Счет № <b>42</b> & [restname] \nКафе\n\"У моста\"");
}

// A row carrying data-set='f_data_set' is a band. It is repeated once per record of that set, in
// the order add_record was called, and it disappears when the set is empty. Cells of a row print
// joined by a space, and plain variables such as [unit] are filled inside the band too.
TEST(report_document, RepeatsADataSetBandPerRecordInOrder) {
    template_folder folder;
    folder.write_body(
        "bill",
        "<table><tr><th>Блюдо</th></tr>"
        "<tr data-set='f_data_set'><td>[f_data_set.item_name]</td><td>[f_data_set.count] [unit]</td>"
        "</tr></table><p>Итого: [totalsum]</p>");
    auto report = folder.report("bill");
    report->set_variable("unit", "шт");
    report->set_variable("totalsum", "450.00");
    EXPECT_EQ(text_of(*report), "Блюдо\nИтого: 450.00") << "no records, no rows";

    report->add_record("f_data_set", {{"item_name", "Борщ"}, {"count", "2"}});
    // A field value that looks like a field reference or markup is printed as it stands, not
    // expanded.
    report->add_record("f_data_set", {{"item_name", "[f_data_set.count] <i>Чай</i>"}, {"count", "1"}});
    // A record for another set adds no rows to this band. record_count counts per set, so it
    // reports 2 here.
    report->add_record("other", {{"item_name", "Чужое"}});
    EXPECT_EQ(report->record_count("f_data_set"), 2);
    EXPECT_EQ(text_of(*report), "Блюдо\nБорщ 2 шт\n[f_data_set.count] <i>Чай</i> 1 шт\nИтого: 450.00");
}

// Only the outer band repeats. The inner paragraph that names the same set is dropped entirely, so
// two records give two lines, not four.
TEST(report_document, LeavesOutABandInsideABand) {
    template_folder folder;
    folder.write_body("bill",
                      "<div data-set='f_data_set'><p>[f_data_set.item_name]</p>"
                      "<p data-set='f_data_set'>[f_data_set.item_name]!</p></div>");
    auto report = folder.report("bill");
    report->add_record("f_data_set", {{"item_name", "Борщ"}});
    report->add_record("f_data_set", {{"item_name", "Чай"}});
    EXPECT_EQ(text_of(*report), "Борщ\nЧай");
}

// One table-driven case for ChangesNamedObjectsOnly: a label for failure messages, the change to
// apply (returning the setter's result) and the expected plain text.
struct object_case {
    const char* what;
    std::function<bool(report_document&)> change;
    const char* text;
};

// The row memo36 starts hidden through data-visible='false', so the untouched report omits its
// line until set_object_visible shows it. Hiding the cell memo27 keeps its row and label, which
// gives the bare "Стол:" line. set_object_text puts memo16's new text in literally, so its
// [waiter] stays bracketed while the next cell's [waiter] is filled.
TEST(report_document, ChangesNamedObjectsOnly) {
    template_folder folder;
    folder.write_body("bill",
                      "<table><tr id='memo19'><td>Стол:</td><td id='memo27'>[table]</td></tr>"
                      "<tr id='memo36' data-visible='false'><td>Гостей:</td><td>[guest_count]</td></tr>"
                      "<tr><td id='memo16'>Официант:</td><td>[waiter]</td></tr></table>");
    const object_case cases[] = {
        {"untouched", [](report_document&) { return true; }, "Стол: 5\nОфициант: Анна"},
        {"hidden row", [](report_document& r) { return r.set_object_visible("memo19", false); },
         "Официант: Анна"},
        {"hidden cell", [](report_document& r) { return r.set_object_visible("memo27", false); },
         "Стол:\nОфициант: Анна"},
        {"shown row", [](report_document& r) { return r.set_object_visible("memo36", true); },
         "Стол: 5\nГостей: 3\nОфициант: Анна"},
        {"new text, literal",
         [](report_document& r) { return r.set_object_text("memo16", "Клиент: [waiter]"); },
         "Стол: 5\nКлиент: [waiter] Анна"},
    };
    for (const object_case& c : cases) {
        // A fresh report per case, from the same template, so one case's hidden or retyped object
        // does not leak into the next.
        auto report = folder.report("bill");
        report->set_variable("table", "5");
        report->set_variable("guest_count", "3");
        report->set_variable("waiter", "Анна");
        EXPECT_TRUE(c.change(*report)) << c.what;
        EXPECT_EQ(text_of(*report).toStdString(), c.text) << c.what;
    }
}

TEST(report_document, KeepsTheRuleUnderATableWhoseLastCellIsEmpty) {
    template_folder folder;
    folder.write_body("bill", "<table><tr><td>Клиент:</td><td>[client]</td></tr></table><hr/><p>Итого</p>");
    auto report = folder.report("bill");
    QString error;
    const auto document = report->layout(&error);
    ASSERT_TRUE(document) << error.toStdString();
    // Qt lays an empty last cell out so that the rule after the table is drawn inside its row.
    const QTextBlock cell = document->find("Клиент:").block();
    ASSERT_TRUE(cell.isValid());
    // The row's bottom edge is taken from the block that holds the label cell's text.
    const double row_bottom = document->documentLayout()->blockBoundingRect(cell).bottom();
    double rule_top = -1;
    // Walks every block and keeps the top of the last one that carries a trailing horizontal rule.
    // If none carries it, rule_top stays -1 and the check below fails.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            rule_top = document->documentLayout()->blockBoundingRect(block).top();
        }
    }
    EXPECT_GE(rule_top, row_bottom);
}

TEST(report_document, RefusesChangesToObjectsTheTemplateLacks) {
    template_folder folder;
    folder.write_body("bill", "<p id='memo2'>Кафе</p>");
    auto report = folder.report("bill");
    // Every setter returns false for an id the template lacks, and none of them alters the printed
    // text.
    EXPECT_TRUE(report->has_object("memo2"));
    EXPECT_FALSE(report->set_object_visible("memo99", false));
    EXPECT_FALSE(report->set_object_text("memo99", "x"));
    EXPECT_FALSE(report->set_object_font_size("memo99", 4));
    EXPECT_FALSE(report->set_barcode("memo99", "1"));
    EXPECT_EQ(text_of(*report), "Кафе");
}

TEST(report_document, ResizesAnObjectsFont) {
    template_folder folder;
    folder.write_body("bill", "<p style='font-size:9pt'>Оплата: <span id='Memo26'>[typepay]</span></p>");
    auto report = folder.report("bill");
    report->set_variable("typepay", "Наличные(100),Карта(50)");
    ASSERT_TRUE(report->set_object_font_size("Memo26", 4));
    QString error;
    const auto document = report->layout(&error);
    ASSERT_TRUE(document) << error.toStdString();
    // Groups the first block's fragments by point size and concatenates their text. The map shows
    // that only the span Memo26 went to 4 pt, while the paragraph's own text kept its 9 pt.
    QMap<double, QString> text_by_size;
    for (QTextBlock::iterator it = document->firstBlock().begin(); !it.atEnd(); ++it) {
        text_by_size[it.fragment().charFormat().fontPointSize()] += it.fragment().text();
    }
    EXPECT_EQ(text_by_size, (QMap<double, QString>{{4, "Наличные(100),Карта(50)"}, {9, "Оплата: "}}));
}

TEST(report_document, DrawsBarcodeObjectsAndLeavesOutEmptyOnes) {
    template_folder folder;
    folder.write_body(
        "bill",
        "<p><img id='barcode1' data-barcode='code128' data-value='[barcode]' data-width-mm='40'/></p>"
        "<p>Конец</p>");
    auto report = folder.report("bill");
    QString error;
    auto document = report->layout(&error);
    ASSERT_TRUE(document) << error.toStdString();
    // The image resource is looked up by the URL barcode:0. With [barcode] unset the data-value is
    // empty, and no image is made.
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl("barcode:0")).isNull())
        << "no value, no image";

    // With a value, the img becomes an image 40 / 25.4 × 96 ≈ 151.18 pixels wide: data-width-mm
    // converted at the layout resolution.
    report->set_variable("barcode", "2000000000428");
    document = report->layout(&error);
    ASSERT_TRUE(document) << error.toStdString();
    const QImage image = document->resource(QTextDocument::ImageResource, QUrl("barcode:0")).value<QImage>();
    EXPECT_FALSE(image.isNull());
    // 40 mm at 96 pixels per inch.
    EXPECT_TRUE(document->toHtml().contains("width=\"151.18\"")) << document->toHtml().toStdString();

    // An image carries no text, so the plain text holds only the paragraph after it.
    ASSERT_TRUE(report->set_barcode("barcode1", "ORDER-42"));
    EXPECT_EQ(text_of(*report), "Конец");
}

TEST(report_document, FailsOnABarcodeItsSymbologyCannotCarry) {
    template_folder folder;
    folder.write_body("label", "<p><img id='barcode' data-barcode='ean13' data-value='[code]'/></p>");
    auto report = folder.report("label");
    report->set_variable("code", "46012345ABC");
    QString error;
    // A value the symbology cannot encode makes layout() return null, with an error that starts
    // with the value and the symbology. export_pdf fails on it as well.
    EXPECT_EQ(report->layout(&error), nullptr);
    EXPECT_TRUE(error.startsWith("Штрихкод \"46012345ABC\" (ean13): ")) << error.toStdString();
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    EXPECT_FALSE(report->export_pdf(&pdf, &error));
}

// The page size in millimetres, from the PDF's first page.
QSizeF media_box_mm(const QByteArray& pdf) {
    // Matches the first /MediaBox whose origin is 0 0 and captures its width and height in points.
    // The bytes are read as Latin-1 so that each byte maps to one character. Multiplying by 25.4 /
    // 72 (about 0.353 mm per point) gives millimetres. With no match a default QSizeF comes back.
    static const QRegularExpression box(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))");
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(pdf));
    const double mm_per_point = 25.4 / 72;
    return match.hasMatch()
               ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) * mm_per_point
               : QSizeF();
}

int page_count(const QByteArray& pdf) {
    // Counts page objects. The \b together with (?!s) keeps /Type /Pages, the page tree node, from
    // being counted.
    static const QRegularExpression page(R"(/Type\s*/Page\b(?!s))");
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Exports into a QBuffer over pdf, so the returned array holds the whole file. An export error
// fails the test, but the bytes are still returned.
QByteArray pdf_of(const report_document& report) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(report.export_pdf(&buffer, &error)) << error.toStdString();
    return pdf;
}

TEST(report_document, ExportsOneRollWidePageAsLongAsTheReport) {
    template_folder folder;
    folder.write_body("bill", "<div data-set='f_data_set'><p>[f_data_set.item_name]</p></div>");
    folder.write_body("bill_58", "<div data-set='f_data_set'><p>[f_data_set.item_name]</p></div>");
    for (const paper_width paper : {paper_width::mm80, paper_width::mm58}) {
        auto report = folder.report("bill", paper);
        report->add_record("f_data_set", {{"item_name", "Борщ"}});
        const QSizeF short_page = media_box_mm(pdf_of(*report));
        for (int i = 0; i < 100; ++i) {
            report->add_record("f_data_set", {{"item_name", QString("Блюдо %1").arg(i)}});
        }
        const QByteArray pdf = pdf_of(*report);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_EQ(page_count(pdf), 1);
        const QSizeF long_page = media_box_mm(pdf);
        // PDF page sizes are whole points.
        EXPECT_NEAR(long_page.width(), geometry_of(paper).width_mm, 0.36);
        EXPECT_NEAR(short_page.width(), geometry_of(paper).width_mm, 0.36);
        // A hundred more lines of 9 pt text take several hundred millimetres.
        EXPECT_GT(long_page.height(), short_page.height() + 300);
    }
}
}  // namespace
