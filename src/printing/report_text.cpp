/*
 * Flattens a laid-out QTextDocument to plain lines. Frames are walked in order: each block gives a
 * line, and each table row gives a line of its non-empty cells joined by a space. printed_text
 * then normalises separators and drops blank lines.
 */
#include "printing/report_text.h"

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {
void append_frame_text(QTextFrame* frame, QStringList* lines);

QString cell_text(const QTextTableCell& cell) {
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    // A cell with several paragraphs becomes one line, with runs of whitespace collapsed.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, ' ').simplified();
}

void append_table_text(QTextTable* table, QStringList* lines) {
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // cellAt on a spanned position returns the spanning cell, whose own row or column
            // differs, so a merged cell is printed once.
            if (cell.row() != row || cell.column() != column) {
                continue;  // covered by a spanning cell
            }
            const QString text = cell_text(cell);
            if (!text.isEmpty()) {
                cells.append(text);
            }
        }
        lines->append(cells.join(' '));
    }
}

void append_frame_text(QTextFrame* frame, QStringList* lines) {
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) {
                append_table_text(table, lines);
            } else {
                append_frame_text(child, lines);
            }
        } else {
            lines->append(it.currentBlock().text());
        }
    }
}
}  // namespace

QString printed_text(const QTextDocument& document) {
    QStringList lines;
    append_frame_text(document.rootFrame(), &lines);
    QStringList printed;
    for (QString line : lines) {
        // A <br/> inside a block becomes a newline again. The non-breaking space that pads empty
        // cells becomes a space, and image placeholders are removed, so a line holding only a
        // barcode is dropped as blank.
        line.replace(QChar::LineSeparator, '\n')
            .replace(QChar::Nbsp, ' ')
            .remove(QChar::ObjectReplacementCharacter);
        if (!line.trimmed().isEmpty()) {
            printed.append(line);
        }
    }
    return printed.join('\n');
}
