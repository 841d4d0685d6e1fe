#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Cuts a reply that arrives in pieces into its lines, wherever the pieces happen to end. Lines end at
// CR LF, LF or a lone CR, as reply_lines() reads a whole reply; each line is decoded from UTF-8 on its
// own, so only one unfinished line is ever held.
class line_reader {
public:
    // `on_line` gets each line without its line break; returning false refuses it and every later one.
    explicit line_reader(std::function<bool(const QString&)> on_line);

    // False once a line was refused.
    bool feed(const char* data, qsizetype size);
    // The last line when the reply did not end with a line break.
    bool finish();

    qint64 lines() const { return lines_; }
    qint64 bytes() const { return bytes_; }

private:
    bool emit_line();

    std::function<bool(const QString&)> on_line_;
    QByteArray partial_;
    bool after_cr_ = false;  // a CR ended the last piece: an LF at the start of the next one belongs to it
    bool refused_ = false;
    qint64 lines_ = 0;
    qint64 bytes_ = 0;
};
