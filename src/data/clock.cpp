/*
 * Holds the process clock in one function-local shared pointer that starts as the system clock;
 * app_clock and clock_now both read through it.
 */
#include "data/clock.h"

namespace {
std::shared_ptr<Clock>& clock_slot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

QDateTime FixedClock::now() const {
    QMutexLocker lock(&mutex_);
    return at_;
}

void FixedClock::set(const QDateTime& at) {
    QMutexLocker lock(&mutex_);
    at_ = at;
}

void FixedClock::advance_secs(qint64 secs) {
    QMutexLocker lock(&mutex_);
    at_ = at_.addSecs(secs);
}

const Clock& app_clock() { return *clock_slot(); }

QDateTime clock_now() { return clock_slot()->now(); }

void set_app_clock(std::shared_ptr<Clock> clock) {
    // A null argument never leaves the slot empty, so clock_now always has a clock to call.
    clock_slot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}
