/*
 * Tests load_report_template: which file it picks for a name and paper width, the paper the result
 * is laid out for, and the message it gives when a name or file is not a usable template.
 */
#include <gtest/gtest.h>

#include "printing/report_fixtures.h"

namespace {
// The requested name and paper, then the file expected to load and the paper width the loaded
// template reports.
struct variant_case {
    const char* name;
    paper_width paper;
    const char* file;
    paper_width laid_out;
};

TEST(load_report_template, TakesThe58mmVariantOnlyWhereThereIsOne) {
    template_folder folder;
    folder.write_body("schet", "<p>80</p>");
    folder.write_body("schet_58", "<p>58</p>");
    folder.write_body("prePay", "<p>80</p>");
    // A name_58 file is used for mm58 when one exists. prePay has none, so mm58 falls back to
    // prePay.xhtml and the loaded template reports mm80.
    const variant_case cases[] = {
        {"schet", paper_width::mm80, "schet.xhtml", paper_width::mm80},
        {"schet", paper_width::mm58, "schet_58.xhtml", paper_width::mm58},
        {"prePay", paper_width::mm58, "prePay.xhtml", paper_width::mm80},
    };
    for (const variant_case& c : cases) {
        QString error;
        const std::optional<report_template> loaded =
            load_report_template(folder.path(), c.name, c.paper, &error);
        ASSERT_TRUE(loaded) << c.name << ": " << error.toStdString();
        EXPECT_EQ(QFileInfo(loaded->path).fileName().toStdString(), c.file);
        EXPECT_EQ(loaded->paper, c.laid_out) << c.file;
        EXPECT_EQ(loaded->name, c.name);
    }
}

struct failure_case {
    const char* what;
    const char* name;
    QByteArray content;  // written as "broken.xhtml" when not empty
    const char* message;
};

TEST(load_report_template, RefusesWhatIsNotATemplateWithAMessage) {
    // Each case checks only a fragment of its message. A missing file fails with "not found", and
    // a name containing a path is refused. An unclosed tag fails as malformed XML. Well-formed XML
    // without <html> and <body> fails too.
    const failure_case cases[] = {
        {"missing", "absent", "", "Не найден шаблон отчета: "},
        {"unclosed tag", "broken", "<html><body><p>Итого</body></html>", "Ошибка в шаблоне отчета "},
        {"not xhtml", "broken", "<report><p>x</p></report>", "нет элементов <html> и <body>"},
        {"path in the name", "../schet", "", "Недопустимое имя шаблона отчета: \"../schet\""},
    };
    for (const failure_case& c : cases) {
        template_folder folder;
        if (!c.content.isEmpty()) {
            folder.write("broken.xhtml", c.content);
        }
        QString error;
        EXPECT_FALSE(load_report_template(folder.path(), c.name, paper_width::mm80, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << error.toStdString();
    }
}

TEST(load_report_template, TellsWhereAMalformedTemplateBreaks) {
    template_folder folder;
    // The stray </td> sits on the third line of the file, and the message names the file and that
    // line.
    folder.write("broken.xhtml", "<html>\n<body>\n<p>Итого</td>\n</body></html>");
    QString error;
    ASSERT_FALSE(load_report_template(folder.path(), "broken", paper_width::mm80, &error));
    EXPECT_TRUE(error.contains("broken.xhtml (строка 3,")) << error.toStdString();
}
}  // namespace
