/*
 * Blocks outright off the interface thread or without an application; on the interface thread it
 * retries every 10 ms, serving non-input events between tries, and it unlocks on destruction.
 */
#include "printing/device_lock.h"

#include <QCoreApplication>
#include <QThread>

device_lock::device_lock(QRecursiveMutex& mutex) : mutex_(mutex) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        mutex_.lock();
        return;
    }
    while (!mutex_.tryLock(10)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

device_lock::~device_lock() {
    mutex_.unlock();
}
