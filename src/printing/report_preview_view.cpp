#include "printing/report_preview_view.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

#include "printing/report_document.h"

QPrintPreviewDialog* make_report_preview(const report_document& report, QWidget* parent) {
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setWindowTitle(report.name());
    dialog->printer()->setFullPage(true);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [&report](QPrinter* printer) {
        QString error;
        report.paint(printer, &error);
    });
    return dialog;
}

bool show_report_preview(const report_document& report, QWidget* parent, QString* error) {
    if (!report.layout(error)) {
        return false;
    }
    std::unique_ptr<QPrintPreviewDialog> dialog(make_report_preview(report, parent));
    dialog->exec();
    return true;
}
