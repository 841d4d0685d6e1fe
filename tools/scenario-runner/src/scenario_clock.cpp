/*
 * Both members hold the mutex; now() gives the real time while at_ is invalid.
 */
#include "scenario_clock.h"

QDateTime ScenarioClock::now() const {
    QMutexLocker lock(&mutex_);
    return at_.isValid() ? at_ : QDateTime::currentDateTime();
}

void ScenarioClock::set(const QDateTime& at) {
    QMutexLocker lock(&mutex_);
    at_ = at;
}
