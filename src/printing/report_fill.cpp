/*
 * Turns a template DOM and one print's report_changes into rich text plus barcode images.
 * fill_report works on a deep copy in fixed stages. It drops hidden objects and fills variables
 * outside data-set bands. It replaces each band by one filled copy per record, applies text and
 * font-size overrides, and swaps barcode objects for image references. Last, it pads empty
 * elements and serialises the result. Hidden bands are gone before they could repeat, and
 * overrides run after repetition, so they reach every copy of an object inside a band.
 */
#include "printing/report_fill.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <functional>

#include "printing/barcode_image.h"

namespace {
const char* const kSetAttribute = "data-set";
const char* const kVisibleAttribute = "data-visible";
const char* const kBarcodeAttribute = "data-barcode";
const char* const kValueAttribute = "data-value";
const char* const kWidthAttribute = "data-width-mm";

using resolver = std::function<QString(const QString&)>;

// Walks depth-first, visiting each element before its children, and passes over non-element nodes.
// Callers that remove or move nodes first collect them with elements_where and change the tree
// afterwards.
void for_each_element(const QDomNode& node, const std::function<void(QDomElement&)>& visit) {
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) {
            QDomElement element = child.toElement();
            visit(element);
            for_each_element(element, visit);
        }
    }
}

QList<QDomElement> elements_where(const QDomNode& root,
                                  const std::function<bool(const QDomElement&)>& wanted) {
    QList<QDomElement> found;
    for_each_element(root, [&](QDomElement& element) {
        if (wanted(element)) {
            found.append(element);
        }
    });
    return found;
}

const QRegularExpression& field_pattern() {
    // Matches "[name]" or "[set.field]", where each part is a letter or underscore followed by
    // word characters. "[total]" captures total and "[items.price]" captures items.price, while
    // "[1]" and "[a.b.c]" stay as literal text.
    static const QRegularExpression pattern(R"(\[([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)?)\])");
    return pattern;
}

// One pass over the template's text: a value put in is never searched for fields again.
QString substituted(const QString& text, const resolver& resolve) {
    // Copies the text between matches and puts in the resolved value for each one. For example,
    // "Sum: [sum]." with sum = 5 gives "Sum: 5.".
    QString result;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : field_pattern().globalMatch(text)) {
        result += QStringView(text).mid(from, match.capturedStart() - from);
        result += resolve(match.captured(1));
        from = match.capturedEnd();
    }
    result += QStringView(text).mid(from);
    return result;
}

// Appends a value as text nodes, its line breaks as <br/>.
void append_value(QDomDocument& dom, QDomNode& parent, const QDomNode& before, const QString& value) {
    // CRLF is tried first, so it counts as one break: "a\r\nb" gives text "a", then <br/>, then
    // text "b". An empty value still adds one empty text node.
    static const QRegularExpression line_break("\r\n|\n|\r");
    const QStringList lines = value.split(line_break);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            parent.insertBefore(dom.createElement("br"), before);
        }
        parent.insertBefore(dom.createTextNode(lines[i]), before);
    }
}

void substitute_text_node(QDomDocument& dom, QDomText text, const resolver& resolve) {
    const QString data = text.data();
    // Text without '[' holds no field, and the node is left in place unchanged.
    if (!data.contains('[')) {
        return;
    }
    QDomNode parent = text.parentNode();
    qsizetype from = 0;
    for (const QRegularExpressionMatch& match : field_pattern().globalMatch(data)) {
        // The pieces go in before the original node, in order, and the original is removed last,
        // so the text keeps its place among its siblings.
        parent.insertBefore(dom.createTextNode(data.mid(from, match.capturedStart() - from)), text);
        append_value(dom, parent, text, resolve(match.captured(1)));
        from = match.capturedEnd();
    }
    parent.insertBefore(dom.createTextNode(data.mid(from)), text);
    parent.removeChild(text);
}

void substitute_value(QDomElement& element, const resolver& resolve) {
    if (element.hasAttribute(kValueAttribute)) {
        element.setAttribute(kValueAttribute, substituted(element.attribute(kValueAttribute), resolve));
    }
}

// Fills the fields of `root`'s text and barcode values, leaving data-set bands to their records.
void substitute(QDomDocument& dom, QDomNode root, const resolver& resolve) {
    if (root.isElement()) {
        QDomElement element = root.toElement();
        // The root's own data-value is filled too. A band copy arrives here already stripped of
        // data-set, so it is filled rather than skipped.
        substitute_value(element, resolve);
    }
    QList<QDomText> texts;
    // Text nodes are all gathered before any is replaced, because replacing inserts and removes
    // siblings next to the walk. An element with data-set is skipped entirely, attributes
    // included, so its fields are left for the records.
    std::function<void(const QDomNode&)> collect = [&](const QDomNode& node) {
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isText()) {
                texts.append(child.toText());
            } else if (child.isElement()) {
                QDomElement element = child.toElement();
                if (element.hasAttribute(kSetAttribute)) {
                    continue;
                }
                substitute_value(element, resolve);
                collect(element);
            }
        }
    };
    collect(root);
    for (const QDomText& text : texts) {
        substitute_text_node(dom, text, resolve);
    }
}

void replace_content(QDomDocument& dom, QDomElement& element, const QString& text) {
    while (element.hasChildNodes()) {
        // Every child is removed, elements and fields included, so the object shows only the new
        // literal text.
        element.removeChild(element.firstChild());
    }
    // A null `before` makes each piece append at the end of the now-empty element.
    append_value(dom, element, QDomNode(), text);
}

void add_font_size(QDomElement& element, double point_size) {
    QString style = element.attribute("style").trimmed();
    // A separator is added only when needed: "color:red" becomes "color:red;font-size:9pt", and an
    // empty style becomes just "font-size:9pt".
    if (!style.isEmpty() && !style.endsWith(';')) {
        style += ';';
    }
    element.setAttribute("style", style + QString("font-size:%1pt").arg(point_size));
}

// The HTML reader takes <p/> for an opening tag, and puts a following <hr/> into a table's last cell
// when that cell is empty: every element but the void ones gets a closing tag, every empty cell a space.
void close_empty_elements(QDomDocument& dom) {
    for_each_element(dom, [&](QDomElement& element) {
        const QString tag = element.tagName();
        // A cell counts as empty when it has neither text nor an image. printed_text later turns
        // the non-breaking space back into a plain space.
        if ((tag == "td" || tag == "th") && element.text().isEmpty() &&
            element.elementsByTagName("img").isEmpty()) {
            element.appendChild(dom.createTextNode(QString(QChar::Nbsp)));
        } else if (!element.hasChildNodes() && tag != "br" && tag != "img" && tag != "hr" && tag != "meta") {
            // The empty text node makes the element serialise with a closing tag instead of the
            // self-closing form.
            element.appendChild(dom.createTextNode(QString()));
        }
    });
}

// Draws the barcode objects as images the rich text refers to by URL; an object with an empty value is
// left out.
bool place_barcodes(QDomDocument& dom, const QHash<QString, QString>& values, double printable_px,
                    QList<std::pair<QUrl, QImage>>* images, QString* error) {
    const QList<QDomElement> objects = elements_where(
        dom, [](const QDomElement& element) { return element.hasAttribute(kBarcodeAttribute); });
    for (QDomElement object : objects) {
        const QString id = object.attribute("id");
        // A value set by the program wins. Otherwise the template's data-value is used, which
        // variables have already filled.
        const QString value = values.contains(id) ? values.value(id) : object.attribute(kValueAttribute);
        // An object whose value is empty is removed, so a barcode with nothing to encode prints
        // nothing and is not an error.
        if (value.isEmpty()) {
            object.parentNode().removeChild(object);
            continue;
        }
        const QString kind = object.attribute(kBarcodeAttribute);
        const std::optional<barcode_image> barcode = make_barcode(kind, value, error);
        if (!barcode) {
            // The first value its symbology rejects ends the fill, with make_barcode's reason in
            // `error`.
            return false;
        }
        bool given = false;
        const double width_mm = object.attribute(kWidthAttribute).toDouble(&given);
        // The width is in layout pixels: data-width-mm when it parses, else 30 mm for qr and 50 mm
        // for other kinds, capped at the printable width. On a 48 mm strip, the 50 mm default
        // (≈189 px) is cut to ≈181.4 px.
        const double width = std::min(report_pixels(given ? width_mm : kind == "qr" ? 30 : 50), printable_px);
        const QImage& image = barcode->image;
        // URLs are numbered by position in `images` (barcode:0, barcode:1, …), so each one is
        // unique within a fill.
        const QUrl url(QString("barcode:%1").arg(images->size()));
        images->append({url, image});
        object.setAttribute("src", url.toString());
        object.setAttribute("width", QString::number(width, 'f', 2));
        // The height keeps the image's aspect ratio: a 200 × 100 image drawn 181.4 px wide is 90.7
        // px high.
        object.setAttribute("height", QString::number(width * image.height() / image.width(), 'f', 2));
    }
    return true;
}
}  // namespace

double report_pixels(double millimetres) {
    // 25.4 mm is one inch, so 25.4 mm gives 96 px and 80 mm about 302.4 px.
    return millimetres / 25.4 * kReportLayoutDpi;
}

QSet<QString> object_names(const QDomDocument& source) {
    QSet<QString> names;
    for_each_element(source, [&](QDomElement& element) {
        if (element.hasAttribute("id")) {
            names.insert(element.attribute("id"));
        }
    });
    return names;
}

std::optional<filled_report> fill_report(const QDomDocument& source, const report_changes& changes,
                                         double printable_mm, QString* error) {
    // Works on a deep copy, so the loaded template is never changed and every fill starts from it.
    QDomDocument dom = source.cloneNode(true).toDocument();

    const QList<QDomElement> hidden = elements_where(dom, [&](const QDomElement& element) {
        const QString id = element.attribute("id");
        // Only elements with an id can be hidden. The program's setting wins; without one,
        // data-visible="false" hides the element, and any other value, or none, shows it.
        return !id.isEmpty() && !changes.visible.value(id, element.attribute(kVisibleAttribute) != "false");
    });
    for (QDomElement element : hidden) {
        element.parentNode().removeChild(element);
    }

    const auto variable = [&](const QString& name) { return changes.variables.value(name); };
    // Variables are filled outside bands first, so the band copies made next only need their own
    // fields resolved.
    substitute(dom, dom, variable);
    // Bands do not nest: one inside another is left out.
    const QList<QDomElement> bands =
        elements_where(dom, [](const QDomElement& element) { return element.hasAttribute(kSetAttribute); });
    for (QDomElement band : bands) {
        const QString prefix = band.attribute(kSetAttribute) + '.';
        QDomNode parent = band.parentNode();
        if (parent.isNull()) {
            continue;
        }
        // Makes one copy per record, each inserted before the band, so copies print in the order
        // added. The band itself is removed afterwards, so a set with no records prints nothing.
        for (const report_record& record : changes.data_sets.value(band.attribute(kSetAttribute))) {
            QDomElement copy = band.cloneNode(true).toElement();
            copy.removeAttribute(kSetAttribute);
            for (QDomElement nested : elements_where(
                     copy, [](const QDomElement& element) { return element.hasAttribute(kSetAttribute); })) {
                nested.parentNode().removeChild(nested);
            }
            parent.insertBefore(copy, band);
            // Inside a copy of band items, "[items.qty]" reads the record's field qty, or empty if
            // the field is missing. Any other name reads a variable, which fills the band text
            // that the first pass skipped.
            substitute(dom, copy, [&](const QString& name) {
                return name.startsWith(prefix) ? record.value(name.mid(prefix.size())) : variable(name);
            });
        }
        parent.removeChild(band);
    }

    // An id copied along with a band appears once per record, and every copy gets the override.
    for_each_element(dom, [&](QDomElement& element) {
        const QString id = element.attribute("id");
        if (changes.texts.contains(id)) {
            replace_content(dom, element, changes.texts.value(id));
        }
        if (changes.font_sizes.contains(id)) {
            add_font_size(element, changes.font_sizes.value(id));
        }
    });

    const double printable_px = report_pixels(printable_mm);
    QList<std::pair<QUrl, QImage>> images;
    QString barcode_error;
    if (!place_barcodes(dom, changes.barcodes, printable_px, &images, &barcode_error)) {
        if (error) {
            *error = barcode_error;
        }
        return std::nullopt;
    }
    // Padding runs last, so it sees the barcode images and the overridden texts.
    close_empty_elements(dom);

    filled_report filled;
    filled.images = std::move(images);
    // An indent of -1 writes the markup without added indentation or line breaks.
    filled.html = dom.toString(-1);
    return filled;
}
