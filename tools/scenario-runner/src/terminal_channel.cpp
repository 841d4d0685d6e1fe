/*
 * Carries the channel's JSON messages in both directions. encode puts the marker before a one-line
 * compact JSON object, and decode finds the marker anywhere in a line and reads the object after
 * it. RunnerLink, the terminal's side, collects standard input into a buffer whenever the event
 * loop reports it readable, then emits each complete decoded line.
 */
#include "terminal_channel.h"

#include <fcntl.h>
#include <unistd.h>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <cerrno>

namespace {
const QByteArray kMarker = QByteArrayLiteral(
    "\x1e"
    "scenario ");

// A partial write is continued from where it stopped, and an interrupted call is retried. Any
// other error, or a write of zero bytes, drops the rest of the message without a report.
void write_all(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        written += n;
    }
}
}  // namespace

QByteArray terminal_channel::encode(const QJsonObject& message) {
    return kMarker + QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

// Text before the marker is ignored. A line with no marker, or whose rest is not a JSON object,
// gives false and leaves message untouched.
bool terminal_channel::decode(const QByteArray& line, QJsonObject* message) {
    const qsizetype at = line.indexOf(kMarker);
    if (at < 0) {
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(at + kMarker.size()).trimmed());
    if (!document.isObject()) {
        return false;
    }
    *message = document.object();
    return true;
}

// Standard input is made non-blocking so that read_available can read until nothing is left
// without stalling the event loop.
RunnerLink::RunnerLink(QObject* parent) : QObject(parent) {
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &RunnerLink::read_available);
}

void RunnerLink::send(const QJsonObject& message) {
    write_all(STDOUT_FILENO, terminal_channel::encode(message));
}

void RunnerLink::read_available() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of input means the runner closed its end, so the notifier is switched off before
        // closed is emitted.
        if (n == 0) {
            notifier_->setEnabled(false);
            emit closed();
            return;
        }
        break;  // EAGAIN: all read for now
    }
    // A step may open a window whose event loop brings the next step here again; the buffer is cut
    // before each message is handed on, so a nested call never sees a message twice.
    for (qsizetype end = buffer_.indexOf('\n'); end >= 0; end = buffer_.indexOf('\n')) {
        // A line whose newline has not arrived yet stays in buffer_ for the next read.
        const QByteArray line = buffer_.left(end);
        buffer_.remove(0, end + 1);
        QJsonObject message;
        if (terminal_channel::decode(line, &message)) {
            emit received(message);
        }
    }
}
