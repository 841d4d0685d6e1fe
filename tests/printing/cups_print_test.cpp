#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include "printing/gui/cups_report_printer.h"
#include "printing/report_fixtures.h"

namespace {
// The test command sets up a PDF print queue of the system and names it here, with the folder its
// files land in.
struct pdf_queue {
    QString printer;
    QString folder;
};

std::optional<pdf_queue> queue_from_environment() {
    const QString printer = qEnvironmentVariable("BRISOLA_TEST_CUPS_PRINTER");
    const QString folder = qEnvironmentVariable("BRISOLA_TEST_CUPS_PDF_DIR");
    if (printer.isEmpty() || folder.isEmpty()) {
        return std::nullopt;
    }
    return pdf_queue{printer, folder};
}

QStringList pdf_files(const QString& folder) {
    return QDir(folder).entryList({"*.pdf"}, QDir::Files);
}

QString pdf_text(const QString& path) {
    QProcess extract;
    extract.start("pdftotext", {"-layout", path, "-"});
    if (!extract.waitForFinished(30000) || extract.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(extract.readAllStandardOutput());
}

// The text of the queue's PDF that holds `marker`. The queue works on its own, so the file is waited
// for (at most a minute) and read once it is complete.
QString printed_pdf_text(const pdf_queue& queue, const QString& marker) {
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        for (const QString& name : pdf_files(queue.folder)) {
            const QString text = pdf_text(QDir(queue.folder).filePath(name));
            if (text.contains(marker)) {
                return text;
            }
        }
        QThread::msleep(200);
    }
    return QString();
}

TEST(cups_report_printer, AGuestBillPrintedOnASystemQueueHoldsTheOrderLines) {
    const std::optional<pdf_queue> queue = queue_from_environment();
    if (!queue) {
        GTEST_SKIP() << "no system print queue: BRISOLA_TEST_CUPS_PRINTER and BRISOLA_TEST_CUPS_PDF_DIR "
                        "are set by scripts/test";
    }
    auto bill = shipped_report("schet", paper_width::mm80);
    ASSERT_TRUE(bill);
    bill->set_variable("restname", "Кафе Бриз");
    bill->set_variable("numschet", "4711");
    bill->set_variable("waiter", "Анна");
    bill->set_variable("totalsum", "690.00");
    bill->add_record("f_data_set",
                     {{"item_name", "Борщ"}, {"count", "2"}, {"price", "150.00"}, {"summa", "300.00"}});
    bill->add_record("f_data_set",
                     {{"item_name", "Стейк"}, {"count", "1"}, {"price", "390.00"}, {"summa", "390.00"}});
    // What an earlier run left in the queue's folder must not pass for this print.
    for (const QString& name : pdf_files(queue->folder)) {
        ASSERT_TRUE(QDir(queue->folder).remove(name)) << name.toStdString();
    }

    cups_report_printer printer;
    QString error;
    ASSERT_TRUE(printer.print(*bill, queue->printer, &error)) << error.toStdString();

    const QString text = printed_pdf_text(*queue, "4711");
    ASSERT_FALSE(text.isEmpty()) << "no PDF with the bill appeared in " << queue->folder.toStdString();
    for (const char* expected : {"Кафе Бриз", "Борщ", "300.00", "Стейк", "390.00", "690.00"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " is not in:\n"
                                                                << text.toStdString();
    }
}
}  // namespace
