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
    if (!value.contains('<')) {
        return value;
    }
    return QString(value).replace("<enter>", "\r\n").replace("<.,>", ";");
}
}  // namespace

std::optional<QStringList> parse_data_header(const QString& line, QString* error) {
    QStringList columns = line.split(';');
    columns.removeLast();
    for (QString& column : columns) {
        column = column.trimmed();
    }
    if (columns.isEmpty()) {
        *error = "нет столбцов в заголовке";
        return std::nullopt;
    }
    return columns;
}

std::optional<data_row> parse_data_row(const QString& line, qsizetype column_count, qint64 number,
                                       QString* error) {
    const QStringList pieces = line.split(';');
    // One value more would be a ";" left unescaped: every value after it would land in the wrong column.
    if (pieces.size() != column_count + 1) {
        *error = "строка " + QString::number(number) + ": значений " +
                 (pieces.size() < column_count + 1 ? "меньше" : "больше") + ", чем столбцов";
        return std::nullopt;
    }
    data_row row;
    row.values.reserve(column_count);
    for (qsizetype c = 0; c < column_count; ++c) {
        row.values.append(unescape(pieces[c]));
    }
    row.stamp = pieces.last().trimmed();
    return row;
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
