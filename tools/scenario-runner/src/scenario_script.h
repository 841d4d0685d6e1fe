#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One line of a scenario: what the operator (or the person setting up the stand) does or expects.
struct scenario_step {
    int line = 0;
    QString text;       // the line as written, without its comment
    QStringList words;  // quotes removed, escapes resolved
};

// Splits a line into words: blanks separate words, "..." keeps blanks and may sit inside a word
// (name="a b"), \" \\ \n \r \t are escapes inside quotes, # outside quotes starts a comment.
// False with `error` for an unterminated quote or an unknown escape.
bool split_words(const QString& line, QStringList* words, QString* error);

// The words written back as a line that split_words reads the same way.
QString join_words(const QStringList& words);
// A text in quotes as a scenario writes it (\n for a line break and so on), for failure reports that
// can be copied into a scenario.
QString quote_text(const QString& text);

struct scenario_script {
    QString file;
    std::vector<scenario_step> steps;
    QStringList errors;  // "line N: why", one per bad line

    static scenario_script read(const QString& file);
};
