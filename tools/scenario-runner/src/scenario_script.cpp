/*
 * Reads a scenario file into steps and converts between a line's text and its words. read splits
 * each line with split_words, drops blank and comment-only lines, and rebuilds each step's text
 * with join_words, so the text loses its comment and its quoting is normalised. quote_text writes
 * exactly the escapes split_words accepts; join_words uses it, and failure reports use it too.
 */
#include "scenario_script.h"

#include <QFile>
#include <QRegularExpression>

// Works as a small state machine: outside quotes, blanks end a word and a # where a word would
// start ends the line; inside quotes, everything is literal except the closing quote and backslash
// escapes. For example, a b#c "x y" "" # note gives a, b#c, x y and an empty word.
bool split_words(const QString& line, QStringList* words, QString* error) {
    words->clear();
    QString word;
    bool in_word = false;  // "" is a word too, so emptiness does not tell
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 >= line.size()) {
                    *error = "a \\ ends the line inside quotes";
                    return false;
                }
                // Moves past the escaped character, so the loop goes on after it.
                const QChar next = line.at(++i);
                switch (next.unicode()) {
                    case '"':
                    case '\\':
                        word += next;
                        break;
                    case 'n':
                        word += '\n';
                        break;
                    case 'r':
                        word += '\r';
                        break;
                    case 't':
                        word += '\t';
                        break;
                    default:
                        *error = QString("unknown escape \\%1 (use \\\" \\\\ \\n \\r \\t)").arg(next);
                        return false;
                }
            } else {
                word += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (in_word) {
                words->append(word);
                word.clear();
                in_word = false;
            }
            continue;
        }
        // A # inside a word stays text, so a#b is one word.
        if (c == '#' && !in_word) {
            break;
        }
        in_word = true;
        // An opening quote marks a word even when nothing follows in it, which is how "" yields an
        // empty word.
        if (c == '"') {
            quoted = true;
        } else {
            word += c;
        }
    }
    if (quoted) {
        *error = "a quote is not closed";
        return false;
    }
    if (in_word) {
        words->append(word);
    }
    return true;
}

QString quote_text(const QString& text) {
    QString quoted = "\"";
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                quoted += c;
        }
    }
    return quoted + "\"";
}

QString join_words(const QStringList& words) {
    // Words with no blank, quote, # or backslash go out bare. Anything else is quoted, including
    // the empty word, which the + rejects. So split_words reads the result back as the same list.
    static const QRegularExpression plain(R"(^[^\s"#\\]+$)");
    QStringList out;
    for (const QString& word : words) {
        out << (plain.match(word).hasMatch() ? word : quote_text(word));
    }
    return out.join(' ');
}

scenario_script scenario_script::read(const QString& file) {
    scenario_script script;
    script.file = file;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        script.errors << "cannot read the file: " + in.errorString();
        return script;
    }
    // Splitting on \n and chopping a trailing \r accepts both LF and CRLF files; step.line counts
    // from 1, as an editor does.
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        scenario_step step;
        step.line = i + 1;
        QString error;
        // A bad line is recorded and skipped, but reading goes on, so one pass reports every bad
        // line.
        if (!split_words(line, &step.words, &error)) {
            script.errors << QString("line %1: %2").arg(step.line).arg(error);
            continue;
        }
        if (step.words.isEmpty()) {
            continue;
        }
        step.text = join_words(step.words);
        script.steps.push_back(step);
    }
    return script;
}
