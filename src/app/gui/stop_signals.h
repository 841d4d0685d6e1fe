#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the system's requests to end the program (SIGTERM at shut-down or a service stop, SIGINT from
// Ctrl+C in a console, SIGHUP when its console closes) into a signal on the interface thread, where the
// program can end as it does by its own exit. One at a time in a process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    void stop_requested();

private:
    QSocketNotifier* notifier_ = nullptr;
};
