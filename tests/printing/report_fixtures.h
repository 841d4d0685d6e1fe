/*
 * Fixtures shared by the printing tests. One loads the templates shipped with the program, the
 * other builds a throwaway reports folder of hand-written templates, and both wrap the loaded
 * report_template in a report_document.
 */
#pragma once

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "printing/report_document.h"
#include "printing/report_template.h"

// The templates the program ships.
inline QString shipped_reports() {
    // Resolved from this header's own source path, so the tests find the reports folder two levels
    // up wherever they run from.
    return QFileInfo(QString(__FILE__)).dir().absoluteFilePath("../../reports");
}

inline std::unique_ptr<report_document> shipped_report(const QString& name, paper_width paper) {
    QString error;
    std::optional<report_template> source = load_report_template(shipped_reports(), name, paper, &error);
    // EXPECT rather than ASSERT: a load failure is recorded and nullptr is returned, so callers
    // check the pointer before using it.
    EXPECT_TRUE(source) << error.toStdString();
    return source ? std::make_unique<report_document>(std::move(*source)) : nullptr;
}

// A reports folder of hand-written templates.
class template_folder {
public:
    // ASSERT_TRUE needs a void function, which write is. A file that cannot be opened ends the
    // write and fails the test.
    void write(const QString& file_name, const QByteArray& content) {
        QFile file(dir_.filePath(file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A template whose body is `body`.
    void write_body(const QString& name, const QByteArray& body) {
        write(name + ".xhtml", "<html><body>" + body + "</body></html>");
    }
    QString path() const { return dir_.path(); }
    std::unique_ptr<report_document> report(const QString& name, paper_width paper = paper_width::mm80) {
        QString error;
        std::optional<report_template> source = load_report_template(path(), name, paper, &error);
        EXPECT_TRUE(source) << error.toStdString();
        return source ? std::make_unique<report_document>(std::move(*source)) : nullptr;
    }

private:
    // QTemporaryDir removes the folder and its templates when the fixture goes out of scope.
    QTemporaryDir dir_;
};
