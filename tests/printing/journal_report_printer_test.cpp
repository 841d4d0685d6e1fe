/*
 * Tests journal_report_printer, which prints a report by appending one JSON line per print to a
 * journal file; read() returns the prints kept there. The constructor takes the journal path, the
 * installed printer names and the failing printer names. A name absent from a non-empty installed
 * list, or a failing one, makes print return false with the matching error text. Nothing is
 * journaled for it. keep_pdf_copies adds a PDF of each successful print to a given folder.
 */
#include <gtest/gtest.h>
#include <QDir>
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
    // "Bar" is both installed and listed as failing (as "bar"), so its print fails with the
    // failing-printer text rather than the missing one.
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
    // Only the two successful prints are journaled, each under the name as it was passed.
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
    // A journal that does not exist yet reads as an empty list.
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

// The demo outlet keeps a PDF of every document; printer names come from the back office, so a name
// never leads the file out of its folder.
TEST(journal_report_printer, KeepsAPdfOfEveryPrintInsideItsFolder) {
    template_folder templates;
    templates.write_body("ticket", "<p>Борщ × 2</p>");
    auto ticket = templates.report("ticket");
    ASSERT_TRUE(ticket);
    QTemporaryDir dir;
    const QString folder = dir.filePath("printed");
    journal_report_printer printers(dir.filePath("printed.jsonl"), {}, {"broken"});
    printers.keep_pdf_copies(folder);

    // Both kitchen prints get their own file through a running count, 001 and 002. The dots and
    // slashes in "../../outside" each become "_", so that file stays in the folder.
    for (const char* printer : {"kitchen", "kitchen", "../../outside"}) {
        QString error;
        EXPECT_TRUE(printers.print(*ticket, printer, &error)) << error.toStdString();
    }
    QString error;
    // A failing print writes no PDF, which leaves three files.
    EXPECT_FALSE(printers.print(*ticket, "broken", &error));

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(", ").toStdString();
    EXPECT_TRUE(files[0].endsWith("-001_kitchen_ticket.pdf")) << files[0].toStdString();
    EXPECT_TRUE(files[1].endsWith("-002_kitchen_ticket.pdf")) << files[1].toStdString();
    EXPECT_TRUE(files[2].endsWith("-003_______outside_ticket.pdf")) << files[2].toStdString();
    // The temporary folder's root holds only the journal, so no PDF was written outside "printed".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // the journal alone
    for (const QString& file : files) {
        QFile pdf(folder + "/" + file);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // Each copy must begin with the PDF header bytes.
        EXPECT_TRUE(pdf.read(5) == "%PDF-") << file.toStdString();
    }
}
}  // namespace
