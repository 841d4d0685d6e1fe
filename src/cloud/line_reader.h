#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <functional>

// Cuts a reply that arrives in pieces into its lines, wherever the pieces happen to end. Lines end at
// CR LF, LF or a lone CR, as reply_lines() reads a whole reply; each line is decoded from UTF-8 on its
// own, so only one unfinished line is ever held.
class line_reader {
public:
    // `on_line` gets each line without its line break; returning false refuses it and every later one.
    // Only the first `handed` lines go to `on_line` (all when negative); later ones are only counted,
    // never decoded or held.
    explicit line_reader(std::function<bool(const QString&)> on_line, qint64 handed = -1);

    // False once a line was refused.
    bool feed(const char* data, qsizetype size);
    // The last line when the reply did not end with a line break.
    bool finish();

    qint64 lines() const { return lines_; }
    qint64 bytes() const { return bytes_; }

private:
    void take(const char* data, qsizetype size);
    bool emit_line();

    std::function<bool(const QString&)> on_line_;
    qint64 handed_;
    QByteArray partial_;
    bool unfinished_ = false;  // the current line has begun
    bool after_cr_ = false;    // a CR ended the last piece: an LF at the start of the next one belongs to it
    bool refused_ = false;
    qint64 lines_ = 0;
    qint64 bytes_ = 0;
};

// A reply kept in a temporary file of the system's temporary folder while it arrives, and read line by
// line once it is whole. Whoever applies the lines then holds nothing open (a transaction, a lock) while
// the network is slow, and nothing holds the whole reply in memory. The file goes with the object.
class reply_spool {
public:
    reply_spool();

    // False with error() when no temporary file can be made.
    bool open();
    // One piece of the reply as it arrived; false with error() when it cannot be stored.
    bool write(const char* data, qsizetype size);
    // After the last piece: everything stored, and the last line counted. False with error().
    bool finish();

    // The lines that arrived whole, and the first of them.
    qint64 lines() const { return counter_.lines(); }
    const QString& first_line() const { return first_line_; }

    enum class read_end { complete, refused, unreadable };
    // The stored lines in order to `on_line`, which may refuse one; error() says why a reading was
    // `unreadable`.
    read_end read_lines(const std::function<bool(const QString&)>& on_line);

    const QString& error() const { return error_; }

private:
    // Made without a name where the system allows it, so that not even a crash leaves it behind.
    QTemporaryFile file_;
    QString folder_;
    line_reader counter_;
    QString first_line_;
    QString error_;
};
