#pragma once

#include <QDomDocument>
#include <QString>
#include <optional>

// The rolls the terminal prints on.
enum class paper_width { mm80, mm58 };

// A parsed report template: an XHTML file of the reports folder (the format is in reports/README.md).
struct report_template {
    QString name;  // as asked for, e.g. "schet"
    QString path;  // the file read, e.g. ".../reports/schet_58.xhtml"
    paper_width paper = paper_width::mm80;
    QDomDocument dom;
};

// "reports" beside the program.
QString reports_folder();

// Reads NAME.xhtml from `folder`, or NAME_58.xhtml for the 58 mm roll when the folder has one (a template
// without a 58 mm variant keeps its own 80 mm layout). A missing, unreadable or malformed file gives
// nothing and a message the operator can be shown.
std::optional<report_template> load_report_template(const QString& folder, const QString& name,
                                                    paper_width paper, QString* error);
