/*
 * Tests the printer side of reports. recording_report_printer keeps printed texts and can act like
 * a missing or broken printer. cups_report_printer is checked against names the system lacks.
 * make_report_preview gives a dialog that paints onto whatever printer it is handed and closes by
 * its own button. Reports come from ticket(), a one-line hand-written template with the number
 * filled in.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "printing/gui/cups_report_printer.h"
#include "printing/report_fixtures.h"
#include "printing/report_preview_view.h"
#include "printing/report_printer.h"

namespace {
// Rewrites the same subschet template on each call, so several tickets can share one folder.
std::unique_ptr<report_document> ticket(template_folder& folder, const QString& number) {
    folder.write_body("subschet", "<p>ПОДЗАКАЗНИК № [numschet]</p>");
    auto report = folder.report("subschet");
    report->set_variable("numschet", number);
    return report;
}

TEST(recording_report_printer, KeepsEachPrintersTextsInOrder) {
    template_folder folder;
    recording_report_printer printer;
    QString error;
    // texts() groups by printer name in print order, while printed() keeps every job together with
    // its report name.
    EXPECT_TRUE(printer.print(*ticket(folder, "1"), "Kitchen", &error));
    EXPECT_TRUE(printer.print(*ticket(folder, "2"), "Bar", &error));
    EXPECT_TRUE(printer.print(*ticket(folder, "3"), "Kitchen", &error));
    EXPECT_EQ(printer.texts("Kitchen"), QStringList({"ПОДЗАКАЗНИК № 1", "ПОДЗАКАЗНИК № 3"}));
    EXPECT_EQ(printer.texts("Bar"), QStringList({"ПОДЗАКАЗНИК № 2"}));
    ASSERT_EQ(printer.printed().size(), 3);
    EXPECT_EQ(printer.printed()[1].report, "subschet");
}

struct failing_case {
    const char* what;
    std::function<void(recording_report_printer&)> arrange;
    const char* printer;
    const char* error;
};

TEST(recording_report_printer, FailsLikeAMissingOrBrokenPrinterWithoutPrinting) {
    // An empty expected error means the print must succeed. set_installed limits the known printer
    // names, and here KITCHEN accepts Kitchen, so names match regardless of case. fail_with makes
    // the print fail with that message. A failed print records nothing.
    const failing_case cases[] = {
        {"missing", [](recording_report_printer& p) { p.set_installed({"Bar"}); }, "Kitchen",
         "Принтер \"Kitchen\" не найден в системе"},
        {"installed, other case", [](recording_report_printer& p) { p.set_installed({"KITCHEN"}); },
         "Kitchen", ""},
        {"failing", [](recording_report_printer& p) { p.fail_with("Нет бумаги"); }, "Kitchen", "Нет бумаги"},
    };
    for (const failing_case& c : cases) {
        template_folder folder;
        recording_report_printer printer;
        c.arrange(printer);
        QString error;
        const bool printed = printer.print(*ticket(folder, "7"), c.printer, &error);
        // *c.error == '\0' holds only for an empty expected message, the one success case.
        EXPECT_EQ(printed, *c.error == '\0') << c.what;
        EXPECT_EQ(error.toStdString(), c.error) << c.what;
        EXPECT_EQ(printer.printed().size(), printed ? 1 : 0) << c.what;
    }
}

TEST(cups_report_printer, AnUnknownPrinterIsAnErrorNotADialog) {
    template_folder folder;
    cups_report_printer printer;
    struct name_case {
        const char* name;
        const char* error;
    };
    const name_case cases[] = {
        {"Brisola test printer that does not exist",
         "Принтер \"Brisola test printer that does not exist\" не найден в системе"},
        // No name asks for the system's default printer; this system has none.
        {"", "Принтер не выбран в настройках, а принтера по умолчанию в системе нет"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Both failures come back through error, and print returns false.
        EXPECT_FALSE(printer.print(*ticket(folder, "7"), c.name, &error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(report_preview, PaintsTheReportOnThePreviewsPrinter) {
    template_folder folder;
    auto report = ticket(folder, "7");
    std::unique_ptr<QPrintPreviewDialog> dialog(make_report_preview(*report, nullptr));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("preview.pdf"));
    // Emitting paintRequested by hand makes the dialog paint onto the PDF printer, which writes to
    // a temporary file whose header is then checked.
    emit dialog->paintRequested(&printer);
    QFile pdf(dir.filePath("preview.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

// A touch terminal may have no window manager: the preview closes by its own button.
TEST(report_preview, ClosesByItsOwnButton) {
    template_folder folder;
    auto report = ticket(folder, "7");
    std::unique_ptr<QPrintPreviewDialog> dialog(make_report_preview(*report, nullptr));
    dialog->show();
    // The button is found by its object name, btn_close.
    auto* close = dialog->findChild<QPushButton*>("btn_close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Закрыть");
    EXPECT_TRUE(close->isVisible());
    close->click();
    EXPECT_FALSE(dialog->isVisible());
}
}  // namespace
