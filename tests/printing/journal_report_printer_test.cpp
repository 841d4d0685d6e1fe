#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "printing/journal_report_printer.h"
#include "printing/report_fixtures.h"

namespace {
TEST(journal_report_printer, PrintsGoToTheJournalAndMissingOrFailingPrintersPrintNothing) {
    template_folder templates;
    templates.write_body("ticket", "<p>Борщ × 2</p><p>Примечание: \"без сметаны\"</p>");
    auto ticket = templates.report("ticket");
    ASSERT_TRUE(ticket);
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.jsonl");
    journal_report_printer printers(path, {"kitchen", "Bar"}, {"bar"});

    struct print_case {
        const char* printer;
        bool printed;
        QString error;
    };
    const print_case cases[] = {
        {"kitchen", true, ""},
        {"KITCHEN", true, ""},  // the print system's names are not case-sensitive
        {"hall", false, missing_printer_text("hall")},
        {"", false, missing_printer_text("")},
        {"Bar", false, failing_printer_text("Bar")},
    };
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.printer);
        QString error;
        EXPECT_EQ(printers.print(*ticket, c.printer, &error), c.printed);
        EXPECT_EQ(error, c.error);
    }

    QString error;
    const auto prints = journal_report_printer::read(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(prints.size(), 2);
    EXPECT_EQ(prints.at(0).printer, "kitchen");
    EXPECT_EQ(prints.at(1).printer, "KITCHEN");
    EXPECT_EQ(prints.at(0).report, "ticket");
    // Several lines and quotes survive the one-line-per-print file.
    EXPECT_EQ(prints.at(0).text, "Борщ × 2\nПримечание: \"без сметаны\"");
}

TEST(journal_report_printer, NoInstalledListMeansEveryPrinterExistsAndABrokenJournalIsReported) {
    template_folder templates;
    templates.write_body("bill", "<p>Итого 100</p>");
    auto bill = templates.report("bill");
    ASSERT_TRUE(bill);
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.jsonl");
    EXPECT_TRUE(journal_report_printer::read(path).isEmpty()) << "no journal yet: nothing printed";

    journal_report_printer printers(path, {}, {});
    QString error;
    EXPECT_TRUE(printers.print(*bill, "any printer", &error)) << error.toStdString();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("not json\n");
    file.close();
    const auto prints = journal_report_printer::read(path, &error);
    EXPECT_EQ(prints.size(), 1);
    EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
}
}  // namespace
