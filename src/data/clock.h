#pragma once

#include <QDateTime>
#include <QMutex>
#include <memory>

// Every rule reads the time from one clock; SQLite's NOW() reads it too, so tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until told otherwise; safe to read from any thread.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at) : at_(at) {}
    QDateTime now() const override;
    void set(const QDateTime& at);
    void advance_secs(qint64 secs);

private:
    mutable QMutex mutex_;
    QDateTime at_;
};

const Clock& app_clock();
QDateTime clock_now();
// Replaces the process clock (tests); nullptr restores the system clock. Not for use while threads run.
void set_app_clock(std::shared_ptr<Clock> clock);
