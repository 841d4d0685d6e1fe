#pragma once

class QPrintPreviewDialog;
class QString;
class QWidget;
class report_document;

// The print preview of a report, from which the operator may print it. The dialog keeps a reference to
// `report`, which must outlive it.
QPrintPreviewDialog* make_report_preview(const report_document& report, QWidget* parent);

// Shows the preview modally; a report that cannot be laid out (a bad barcode value) gives false and the
// reason instead of an empty preview.
bool show_report_preview(const report_document& report, QWidget* parent, QString* error);
