#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>

class QSocketNotifier;

// The runner and a terminal process talk in JSON objects, one a line, each behind a marker so that
// anything else the process prints is left alone. The runner writes to the terminal's standard input
// {"step": [words], "line": N}; the terminal answers on its standard output:
//   {"ready": true, "database": ..., "log_database": ...}  idle: it did the step, or waits for the
//                                                         operator in a window the step opened
//   {"failed": "why", "line": N}                          the step failed (the terminal is idle)
//   {"dialog": {...}} {"popup": {...}} {"diag": "line"}    what it showed, as it happened
//   {"ended": "why"}                                      the program is ending
namespace terminal_channel {
QByteArray encode(const QJsonObject& message);
// False for a line that is not a channel message.
bool decode(const QByteArray& line, QJsonObject* message);
}  // namespace terminal_channel

// The terminal's end of the channel: standard input read as the event loop allows (so a step can
// arrive while a modal window waits), standard output written a whole line at a time.
class RunnerLink : public QObject {
    Q_OBJECT
public:
    explicit RunnerLink(QObject* parent = nullptr);

    void send(const QJsonObject& message);

signals:
    void received(const QJsonObject& message);
    // The runner went away.
    void closed();

private:
    void read_available();

    QSocketNotifier* notifier_ = nullptr;
    QByteArray buffer_;
};
