#pragma once

#include <QString>

class QTextDocument;

// What a laid-out report prints, as text: a line per paragraph and per table row (its cells joined by a
// space), blank lines and images left out.
QString printed_text(const QTextDocument& document);
