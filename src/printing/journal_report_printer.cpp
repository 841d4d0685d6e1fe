/*
 * Prints to a journal file in place of a printer, and reads that journal back. print() refuses
 * names that are empty, not installed or failing, renders the report, and appends one compact JSON
 * line under the mutex. When a PDF folder is set, it also writes a numbered PDF copy. read() turns
 * those lines back into recorded prints, and journal_printer_from_settings() builds the printer
 * from four settings.
 */
#include "printing/journal_report_printer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>

#include "data/settings_store.h"
#include "printing/report_document.h"

namespace {
// Splits on commas and trims each name, so " Kitchen , ,Bar" gives "Kitchen" and "Bar"; blank
// entries are dropped.
QStringList name_list(const QString& text) {
    QStringList names;
    for (const QString& name : text.split(',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) {
            names.append(name.trimmed());
        }
    }
    return names;
}

// A printer's or template's name as part of a file name: printer names come from the back office.
QString file_name_part(const QString& name) {
    QString part;
    // Every character that is not a letter, a digit or '-' becomes '_', so "Bar #2" gives
    // "Bar__2"; the result is cut to 40 characters.
    for (const QChar c : name) {
        part += c.isLetterOrNumber() || c == '-' ? c : QChar('_');
    }
    return part.left(40);
}
}  // namespace

QString failing_printer_text(const QString& printer_name) {
    return QString("Принтер \"%1\" не отвечает").arg(printer_name);
}

journal_report_printer::journal_report_printer(QString path, QStringList installed, QStringList failing)
    : path_(std::move(path)), installed_(std::move(installed)), failing_(std::move(failing)) {}

bool journal_report_printer::print(const report_document& report, const QString& printer_name,
                                   QString* error) {
    // An empty `installed` list accepts every non-empty name. Names are matched without regard to
    // case, both here and against `failing_`.
    if (printer_name.isEmpty() ||
        (!installed_.isEmpty() && !installed_.contains(printer_name, Qt::CaseInsensitive))) {
        *error = missing_printer_text(printer_name);
        return false;
    }
    if (failing_.contains(printer_name, Qt::CaseInsensitive)) {
        *error = failing_printer_text(printer_name);
        return false;
    }
    QString render_error;
    // The report is rendered before anything is written, so a template error leaves no journal
    // line and no PDF.
    const QString text = report.text(&render_error);
    if (!render_error.isEmpty()) {
        *error = render_error;
        return false;
    }
    const QJsonObject entry{{"printer", printer_name}, {"report", report.name()}, {"text", text}};
    // The lock is held until return, so journal lines from different threads never interleave and
    // `pdf_count_` is never advanced by two prints at once.
    QMutexLocker lock(&mutex_);
    QFile file(path_);
    // A compact document followed by '\n' keeps each print on exactly one line, which read()
    // relies on. When the write fails, no PDF copy is made.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) ||
        file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n') < 0 || !file.flush()) {
        *error = "Не удалось записать журнал печати " + path_ + ": " + file.errorString();
        return false;
    }
    if (pdf_folder_.isEmpty()) {
        return true;
    }
    if (!QDir().mkpath(pdf_folder_)) {
        *error = "Не удалось создать папку " + pdf_folder_ + " для печати принтера \"" + printer_name + "\"";
        return false;
    }
    // The first arg() fills %1 and %2 and the next fills the lowest remaining %3, so the 7th copy
    // becomes "<folder>/20240105-093000-007_Bar_Guest_bill.pdf". The count keeps rising across
    // calls, which keeps names made in the same second apart.
    const QString pdf = QString("%1/%2-%3_%4_%5.pdf")
                            .arg(pdf_folder_, QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"))
                            .arg(++pdf_count_, 3, 10, QChar('0'))
                            .arg(file_name_part(printer_name), file_name_part(report.name()));
    return report.export_pdf(pdf, error);
}

QList<recording_report_printer::printed_report> journal_report_printer::read(const QString& path,
                                                                             QString* error) {
    QList<recording_report_printer::printed_report> prints;
    QFile file(path);
    // A journal that does not exist yet means nothing was printed: an empty list and no error.
    if (!file.exists()) {
        return prints;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr) {
            *error = "cannot read the print journal " + path + ": " + file.errorString();
        }
        return prints;
    }
    int number = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are counted too, so `number` in the error matches the line in the file.
        ++number;
        if (line.isEmpty()) {
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject()) {
            if (error != nullptr) {
                *error =
                    QString("line %1 of the print journal %2 is not a JSON object").arg(number).arg(path);
            }
            // Entries read before the bad line are still returned.
            break;
        }
        const QJsonObject entry = document.object();
        // A missing or non-string field reads as an empty string.
        prints.append({entry.value("printer").toString(), entry.value("report").toString(),
                       entry.value("text").toString()});
    }
    return prints;
}

std::unique_ptr<journal_report_printer> journal_printer_from_settings() {
    const QString path = read_setting("printer_simulator_journal");
    if (path.isEmpty()) {
        return nullptr;
    }
    auto printer = std::make_unique<journal_report_printer>(
        path, name_list(read_setting("printer_simulator_printers")),
        name_list(read_setting("printer_simulator_failing")));
    // An empty folder setting leaves `pdf_folder_` empty, and print() then makes no copies.
    printer->keep_pdf_copies(read_setting("printer_simulator_pdf_folder"));
    return printer;
}
