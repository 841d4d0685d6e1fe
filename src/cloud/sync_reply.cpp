/*
 * Text parsing of the synchronisation replies: lines, script statements, change lists, table
 * lists, data rows and id lists. script_statements walks the script one character at a time and
 * copies quoted text and comments whole. Meanwhile statement_words follows CREATE TRIGGER and its
 * BEGIN/END nesting, so a ";" inside a trigger body does not end the statement.
 */
#include "cloud/sync_reply.h"

#include <QRegularExpression>

QStringList reply_lines(const QString& reply) {
    if (reply.isEmpty()) {
        return {};
    }
    // "\r\n" comes first in the alternation so that CR LF counts as one break, not two.
    static const QRegularExpression breaks("\r\n|\n|\r");
    QStringList lines = reply.split(breaks);
    // A final line break ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        // Only one trailing empty line is removed: "a\n\n" gives "a" and "".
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
        // Without a ";" the whole trimmed line is the version and the script is empty; the script
        // is never trimmed.
        return {line.trimmed(), QString()};
    }
    return {line.left(at).trimmed(), line.mid(at + 1)};
}

namespace {
// The words of a statement outside quotes and comments, upper-cased, as the splitter meets them.
class statement_words {
public:
    void add(QChar c) {
        if (c.isLetterOrNumber() || c == '_') {
            word_ += c.toUpper();
            return;
        }
        end_word();
    }
    // Ends the word being read; true when the statement's block (a trigger's body) is open.
    void end_word() {
        if (word_.isEmpty()) {
            return;
        }
        // Only the first word of a statement can be CREATE; TRIGGER may come anywhere after it.
        if (words_ == 0) {
            create_ = word_ == "CREATE";
        } else if (create_ && word_ == "TRIGGER") {
            trigger_ = true;
        } else if (trigger_ && (word_ == "BEGIN" || word_ == "CASE")) {
            // CASE is counted because its END would otherwise close the trigger body too early:
            // BEGIN CASE … END; END goes to depth 1, 2, 1, 0.
            ++depth_;
        } else if (trigger_ && word_ == "END" && depth_ > 0) {
            --depth_;
        }
        ++words_;
        word_.clear();
    }
    bool in_block() const { return depth_ > 0; }

private:
    QString word_;
    int words_ = 0;
    bool create_ = false;
    bool trigger_ = false;
    int depth_ = 0;
};
}  // namespace

QStringList script_statements(const QString& script, bool mysql) {
    QStringList statements;
    QString current;
    statement_words words;
    const auto finish = [&] {
        if (!current.trimmed().isEmpty()) {
            statements.append(current.trimmed());
        }
        current.clear();
        // Word tracking starts fresh for each statement.
        words = statement_words();
    };
    const qsizetype size = script.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < size ? script.at(i + 1) : QChar();
        QChar closing;
        if (c == '\'' || c == '"' || c == '`') {
            closing = c;
        } else if (c == '[' && !mysql) {
            closing = ']';
        }
        if (!closing.isNull()) {
            // A quoted text or name, whole: a doubled closing mark (and in MySQL's strings a backslash)
            // escapes.
            words.end_word();
            current += c;
            for (++i; i < size; ++i) {
                const QChar q = script.at(i);
                current += q;
                // The backslash and the character after it are copied together, so \' does not
                // close a MySQL string; backtick names take no backslash escapes.
                if (mysql && q == '\\' && closing != '`' && i + 1 < size) {
                    current += script.at(++i);
                } else if (q == closing) {
                    // A doubled mark stays inside the text: 'it''s' is one string. Brackets are
                    // not doubled.
                    if (i + 1 < size && script.at(i + 1) == closing && closing != ']') {
                        current += script.at(++i);
                    } else {
                        break;
                    }
                }
            }
            continue;
        }
        if ((c == '-' && next == '-') || (mysql && c == '#')) {
            words.end_word();
            const qsizetype end = script.indexOf('\n', i);
            current += script.mid(i, end < 0 ? -1 : end - i);
            // The comment is copied up to the newline. i stops one before it, so the loop's ++i
            // lands on the newline, which is then handled as usual. With no newline the comment
            // runs to the end.
            i = end < 0 ? size : end - 1;
            continue;
        }
        if (c == '/' && next == '*') {
            words.end_word();
            const qsizetype end = script.indexOf("*/", i + 2);
            current += script.mid(i, end < 0 ? -1 : end + 2 - i);
            i = end < 0 ? size : end + 1;
            continue;
        }
        if (c == ';') {
            words.end_word();
            // Inside a trigger body the ";" falls through and is kept as an ordinary character.
            if (!words.in_block()) {
                finish();
                continue;
            }
        }
        words.add(c);
        current += c;
    }
    // A last statement without a ";" is still kept.
    words.end_word();
    finish();
    return statements;
}

change_lists split_change_reply(const QString& reply) {
    // Only a completely empty reply gives two empty lists.
    if (reply_lines(reply).isEmpty()) {
        return {};
    }
    const QStringList parts = reply.split('*');
    // Without a "*" the removal list is empty, and parts after a second "*" are ignored:
    // "a;b;*c;d;" gives "a;b;" and "c;d;".
    return {parts.value(0).trimmed(), parts.value(1).trimmed()};
}

QStringList table_list(const QString& list, bool drop_last) {
    QStringList pieces = list.split(';');
    if (drop_last) {
        // split always gives at least one element: "a;b;" drops the empty tail, while "a;b" drops
        // "b".
        pieces.removeLast();
    }
    QStringList names;
    for (const QString& piece : pieces) {
        const QString name = piece.trimmed();
        // Names are compared after trimming; a repeated name keeps its first position.
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

namespace {
QString unescape(const QString& value) {
    if (value.isEmpty()) {
        // An empty value becomes a null QString, which is how data_row marks an empty value.
        return QString();
    }
    // Without a "<" there is no escape to resolve, and the value is returned as it is.
    if (!value.contains('<')) {
        return value;
    }
    return QString(value).replace("<enter>", "\r\n").replace("<.,>", ";");
}
}  // namespace

std::optional<QStringList> parse_data_header(const QString& line, QString* error) {
    QStringList columns = line.split(';');
    // The element after the last ";" is dropped: "id;name;" gives id and name, and a line with no
    // ";" names no columns at all.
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
        // Values are not trimmed; only the stamp is.
        row.values.append(unescape(pieces[c]));
    }
    row.stamp = pieces.last().trimmed();
    return row;
}

std::optional<QList<qint64>> parse_id_list(const QString& reply) {
    QList<qint64> ids;
    // CRs are removed and LFs become commas: "1,2\r\n3" reads as "1,2,3".
    const QString flat = QString(reply).remove('\r').replace('\n', ',');
    for (const QString& piece : flat.split(',')) {
        // Empty pieces, such as those from ",," or a trailing comma, are skipped, so an empty
        // reply gives an empty list rather than nullopt.
        if (piece.trimmed().isEmpty()) {
            continue;
        }
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (!ok) {
            // A piece that is not a whole number, or one too large for qint64, rejects the whole
            // list.
            return std::nullopt;
        }
        ids.append(id);
    }
    return ids;
}
