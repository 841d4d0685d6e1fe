#include "structure_replies.h"

#include <QStringList>

namespace {

// A version the terminal never stored (empty, "-1", garbage) asks for everything.
int version_of(const QString& text) {
    bool ok = false;
    const int version = text.trimmed().toInt(&ok);
    return ok ? version : -1;
}

}  // namespace

QString block_script(const table_script& block) {
    QStringList statements;
    for (const QString& statement : block.statements) {
        // One line per script: line breaks would split it into lines of the reply.
        statements.append(QString(statement).replace('\r', ' ').replace('\n', ' '));
    }
    return statements.join(';');
}

QString structure_reply(const SchemaScripts& scripts, const QString& terminal_version, int change_version) {
    const int latest = int(scripts.tables().size());
    const int from = version_of(terminal_version);
    if (from >= latest) {
        return "empty";
    }
    QStringList lines;
    for (int version = std::max(from, 0) + 1; version <= latest; ++version) {
        lines.append(QString::number(version) + ";" + block_script(scripts.tables()[size_t(version - 1)]));
    }
    lines.append(QString::number(latest) + ";" + QString::number(change_version));
    return lines.join("\r\n");
}

QString change_scripts_reply(const QString& terminal_version) {
    Q_UNUSED(terminal_version);
    return "empty";
}
