/*
 * Builds a print preview dialog whose pages come from report.paint() each time the dialog asks for
 * them. The printer is full-page, so the report sets its own page size and zero margins. The
 * dialog gets its own close button and is sized to most of the screen.
 */
#include "printing/report_preview_view.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QScreen>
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
    // A touch terminal may have no window manager to close the window with: it has its own button.
    auto* close = new QPushButton("Закрыть", dialog);
    close->setObjectName("btn_close");
    close->setMinimumSize(160, 56);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    if (auto* layout = qobject_cast<QBoxLayout*>(dialog->layout())) {
        layout->addWidget(close, 0, Qt::AlignRight);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog->resize(screen->availableGeometry().size() * 0.9);
    }
    return dialog;
}

bool show_report_preview(const report_document& report, QWidget* parent, QString* error) {
    // Lays the report out once first, so a bad barcode value is reported before any window opens.
    // The dialog is deleted when exec returns.
    if (!report.layout(error)) {
        return false;
    }
    std::unique_ptr<QPrintPreviewDialog> dialog(make_report_preview(report, parent));
    dialog->exec();
    return true;
}
