/*
 * Finds and parses a report template by name. The name is checked, then the file for the requested
 * roll is chosen, with a fallback. The file is read, parsed as XML and checked for an <html> root
 * with a <body>. Each failure sets a message naming the file and returns nothing. On success,
 * report_template records the paper width of the file actually read.
 */
#include "printing/report_template.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// Names come from code, but a name that could leave the folder is refused all the same.
bool valid_name(const QString& name) {
    // Allows only letters, digits and underscore, so no separator or dot can reach the path:
    // "schet" passes and "../schet" does not.
    static const QRegularExpression pattern("^[A-Za-z0-9_]+$");
    return pattern.match(name).hasMatch();
}

QString template_path(const QDir& folder, const QString& name, paper_width paper, paper_width* chosen) {
    // Only a 58 mm request looks for a narrow variant. "schet" on 58 mm tries schet_58.xhtml; if
    // that file is missing, it reads schet.xhtml and reports mm80, so the layout matches the file
    // used.
    if (paper == paper_width::mm58) {
        const QString narrow = folder.filePath(name + "_58.xhtml");
        if (QFile::exists(narrow)) {
            *chosen = paper_width::mm58;
            return narrow;
        }
    }
    *chosen = paper_width::mm80;
    return folder.filePath(name + ".xhtml");
}
}  // namespace

QString reports_folder() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("reports");
}

std::optional<report_template> load_report_template(const QString& folder, const QString& name,
                                                    paper_width paper, QString* error) {
    if (!valid_name(name)) {
        *error = QString("Недопустимое имя шаблона отчета: \"%1\"").arg(name);
        return std::nullopt;
    }
    report_template result;
    result.name = name;
    result.path = template_path(QDir(folder), name, paper, &result.paper);
    QFile file(result.path);
    if (!file.exists()) {
        *error = QString("Не найден шаблон отчета: %1").arg(QDir::toNativeSeparators(result.path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QString("Не удалось прочитать шаблон отчета %1: %2")
                     .arg(QDir::toNativeSeparators(result.path), file.errorString());
        return std::nullopt;
    }
    QString message;
    int line = 0;
    int column = 0;
    // Namespace processing is off. On failure, the parser's line and column go into the message.
    if (!result.dom.setContent(file.readAll(), false, &message, &line, &column)) {
        *error = QString("Ошибка в шаблоне отчета %1 (строка %2, позиция %3): %4")
                     .arg(QDir::toNativeSeparators(result.path))
                     .arg(line)
                     .arg(column)
                     .arg(message);
        return std::nullopt;
    }
    if (result.dom.documentElement().tagName() != "html" ||
        result.dom.documentElement().firstChildElement("body").isNull()) {
        *error = QString("Ошибка в шаблоне отчета %1: нет элементов <html> и <body>")
                     .arg(QDir::toNativeSeparators(result.path));
        return std::nullopt;
    }
    return result;
}
