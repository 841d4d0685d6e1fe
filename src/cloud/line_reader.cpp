/*
 * Cuts a stream of byte pieces into lines for a callback, and spools a reply into a temporary
 * file. feed finds CR and LF in each piece; take gathers the bytes of the current line; emit_line
 * hands that line over. A CR that ends one piece sets after_cr_, so an LF at the start of the next
 * piece is skipped. reply_spool writes each piece to its file and feeds a counting line_reader
 * that decodes only the first line. read_lines later rereads the file through a new line_reader.
 */
#include "cloud/line_reader.h"

#include <QDir>

line_reader::line_reader(std::function<bool(const QString&)> on_line, qint64 handed)
    : on_line_(std::move(on_line)), handed_(handed) {}

void line_reader::take(const char* data, qsizetype size) {
    if (size == 0) {
        return;
    }
    // This flag is set even when the bytes are not kept (past `handed`), so finish() still counts
    // a last line that has no line break.
    unfinished_ = true;
    if (handed_ < 0 || lines_ < handed_) {
        partial_.append(data, size);
    }
}

bool line_reader::emit_line() {
    const bool handed = handed_ < 0 || lines_ < handed_;
    ++lines_;
    if (handed && !on_line_(QString::fromUtf8(partial_))) {
        refused_ = true;
    }
    partial_.clear();
    unfinished_ = false;
    return !refused_;
}

bool line_reader::feed(const char* data, qsizetype size) {
    if (refused_) {
        return false;
    }
    bytes_ += size;
    const char* const end = data + size;
    const char* at = data;
    // The flag is cleared only by a non-empty piece, so an empty piece keeps the pending CR.
    if (after_cr_ && at < end) {
        after_cr_ = false;
        if (*at == '\n') {
            ++at;
        }
    }
    while (at < end) {
        const char* stop = at;
        while (stop < end && *stop != '\n' && *stop != '\r') {
            ++stop;
        }
        // Between two breaks the run is empty and take ignores it, but emit_line below still runs,
        // so "a\n\nb" gives "a", "", "b".
        take(at, stop - at);
        if (stop == end) {
            break;
        }
        if (*stop == '\r') {
            if (stop + 1 == end) {
                // CR is the last byte: the line is emitted now, and the next piece decides whether
                // an LF belongs to it.
                after_cr_ = true;
            } else if (stop[1] == '\n') {
                ++stop;
            }
        }
        at = stop + 1;
        if (!emit_line()) {
            return false;
        }
    }
    return true;
}

bool line_reader::finish() {
    if (refused_) {
        return false;
    }
    // A line is emitted here only when bytes came after the last break: "a\nb" hands "b" over
    // here, while "a\n" adds nothing.
    return !unfinished_ || emit_line();
}

namespace {
// Size of the buffer used to reread the spooled reply, 256 KiB.
constexpr qint64 kReadPiece = 256 * 1024;
}  // namespace

// Only the first line is decoded on the way in: the log shows it, and it tells a reply from "empty".
reply_spool::reply_spool()
    : counter_(
          [this](const QString& line) {
              // With handed set to 1 only the first line is decoded and kept; the rest are only
              // counted.
              first_line_ = line;
              return true;
          },
          1) {}

bool reply_spool::open() {
    // Empty when the folder the environment names does not exist.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        error_ = "не удалось создать временный файл: временная папка не найдена";
        return false;
    }
    folder_ = QDir::toNativeSeparators(folder);
    // QTemporaryFile replaces the XXXXXX with characters that make the name unique.
    file_.setFileTemplate(QDir(folder).filePath("brisola-reply-XXXXXX"));
    if (!file_.open()) {
        error_ = "не удалось создать временный файл в " + folder_ + ": " + file_.errorString();
        return false;
    }
    return true;
}

bool reply_spool::write(const char* data, qsizetype size) {
    // Straight to the file: a full disk ends the transfer at the piece that did not fit.
    if (file_.write(data, size) != size || !file_.flush()) {
        error_ = "не удалось записать ответ во временный файл в " + folder_ + ": " + file_.errorString();
        return false;
    }
    // The counter sees only bytes that were stored in the file.
    counter_.feed(data, size);
    return true;
}

bool reply_spool::finish() {
    if (!file_.flush()) {
        error_ = "не удалось записать ответ во временный файл в " + folder_ + ": " + file_.errorString();
        return false;
    }
    counter_.finish();
    return true;
}

reply_spool::read_end reply_spool::read_lines(const std::function<bool(const QString&)>& on_line) {
    auto unreadable = [this] {
        error_ = "не удалось прочитать ответ из временного файла в " + folder_ + ": " + file_.errorString();
        return read_end::unreadable;
    };
    if (!file_.seek(0)) {
        return unreadable();
    }
    // A new reader, because counter_ has already used up its state; the default `handed` of -1
    // passes every line on.
    line_reader reader(on_line);
    QByteArray piece(kReadPiece, Qt::Uninitialized);
    while (true) {
        const qint64 got = file_.read(piece.data(), piece.size());
        if (got < 0) {
            return unreadable();
        }
        if (got == 0) {
            break;
        }
        if (!reader.feed(piece.constData(), got)) {
            return read_end::refused;
        }
    }
    // finish() fails only when the last line, which had no line break, is refused.
    return reader.finish() ? read_end::complete : read_end::refused;
}
