#pragma once

#include <QDateTime>
#include <QMutex>

#include "data/clock.h"

// The clock of a terminal under a scenario: the real time until the scenario sets it, then standing
// still at what the scenario says. Read from any thread (SQLite's NOW() runs on the synchronisation
// thread too).
class ScenarioClock : public Clock {
public:
    QDateTime now() const override;
    // An invalid time goes back to the real time.
    void set(const QDateTime& at);

private:
    mutable QMutex mutex_;
    QDateTime at_;
};
