#include "cloud/sync_reply.h"

#include <QRegularExpression>

QStringList reply_lines(const QString& reply) {
    if (reply.isEmpty()) {
        return {};
    }
    static const QRegularExpression breaks("\r\n|\n|\r");
    QStringList lines = reply.split(breaks);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

bool reply_has_data(const QStringList& lines, const QString& marker) {
    return !lines.isEmpty() && lines.first().trimmed() != marker;
}

script_line split_script_line(const QString& line) {
    const qsizetype at = line.indexOf(';');
    if (at < 0) {
        return {line.trimmed(), QString()};
    }
    return {line.left(at).trimmed(), line.mid(at + 1)};
}

QStringList script_statements(const QString& script) {
    QStringList statements;
    for (const QString& piece : script.split(';')) {
        if (!piece.trimmed().isEmpty()) {
            statements.append(piece.trimmed());
        }
    }
    return statements;
}

change_lists split_change_reply(const QString& reply) {
    if (reply_lines(reply).isEmpty()) {
        return {};
    }
    const QStringList parts = reply.split('*');
    return {parts.value(0).trimmed(), parts.value(1).trimmed()};
}

QStringList table_list(const QString& list, bool drop_last) {
    QStringList pieces = list.split(';');
    if (drop_last) {
        pieces.removeLast();
    }
    QStringList names;
    for (const QString& piece : pieces) {
        const QString name = piece.trimmed();
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

namespace {
QString unescape(const QString& value) {
    if (value.isEmpty()) {
        return QString();
    }
    return QString(value).replace("<enter>", "\r\n").replace("<.,>", ";");
}
}  // namespace

std::optional<data_reply> parse_data_reply(const QStringList& lines, QString* error) {
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            kept.append(line);
        }
    }
    if (kept.isEmpty()) {
        *error = "нет заголовка";
        return std::nullopt;
    }
    data_reply reply;
    reply.columns = kept.first().split(';');
    reply.columns.removeLast();
    for (QString& column : reply.columns) {
        column = column.trimmed();
    }
    if (reply.columns.isEmpty()) {
        *error = "нет столбцов в заголовке";
        return std::nullopt;
    }
    for (qsizetype i = 1; i < kept.size(); ++i) {
        const QStringList pieces = kept[i].split(';');
        if (pieces.size() < reply.columns.size() + 1) {
            *error = "строка " + QString::number(i) + ": значений меньше, чем столбцов";
            return std::nullopt;
        }
        data_row row;
        for (qsizetype c = 0; c < reply.columns.size(); ++c) {
            row.values.append(unescape(pieces[c]));
        }
        row.stamp = pieces.last().trimmed();
        reply.rows.append(row);
    }
    return reply;
}

std::optional<QList<qint64>> parse_id_list(const QString& reply) {
    QList<qint64> ids;
    const QString flat = QString(reply).remove('\r').replace('\n', ',');
    for (const QString& piece : flat.split(',')) {
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}
