#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QTimer;
class QWidget;
class RunnerLink;
class ScenarioClock;
class Terminal;

// Plays the runner's steps on a terminal inside this process. A step that opens a modal window does
// not return until the window closes, so the next steps arrive through that window's event loop: the
// runner gets "ready" whenever the terminal waits for the operator, and never two steps at once.
class TerminalHost : public QObject {
    Q_OBJECT
public:
    TerminalHost(RunnerLink& link, ScenarioClock& clock, QObject* parent = nullptr);

    void attach(Terminal& terminal);
    // The start-up runs as the first step. False when the terminal could not start.
    bool run_start(const std::function<bool()>& start);
    // The terminal ends its event loop: no more "ready" for the steps in flight.
    void quitting() { quitting_ = true; }

private:
    struct in_flight {
        bool own_wait = false;            // the step itself waits (for a time or a synchronisation)
        QPointer<QWidget> modal_at_wait;  // the modal window the wait began under
    };

    void received(const QJsonObject& message);
    void run_step(const QStringList& words, int line);
    QString perform(const QStringList& words, in_flight& step);
    void wait_for(int milliseconds, in_flight& step, const std::function<bool()>& done);
    QString wait_sync(const QString& seconds, in_flight& step);
    QString tick(const QString& name);
    QString set_clock(const QString& at);
    void idle();
    bool waiting_on_own_loop() const;
    void report_ready();
    QWidget* front() const;

    RunnerLink& link_;
    ScenarioClock& clock_;
    Terminal* terminal_ = nullptr;
    QHash<QString, QTimer*> timers_;
    std::vector<in_flight*> steps_;  // the steps on the call stack, outermost first
    int received_steps_ = 0;
    int answered_steps_ = 0;
    bool quitting_ = false;
    int finished_runs_ = 0;
    int awaited_runs_ = 0;
};

// The terminal process the runner starts: the program's start-up (instance lock, settings, the
// terminal itself) under the scenario's dialogs and clock. `clock` is empty for the real time.
int run_terminal_process(int& argc, char** argv, const QString& clock);
