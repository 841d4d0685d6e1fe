#pragma once

#include <QRecursiveMutex>

// One user of a device at a time: the print server's thread prints bills and tickets on the registrar
// while the interface thread takes payments and reports on it. The interface thread waits with its
// events served, so that a thread holding the device while its message waits on the screen goes on.
class device_lock {
public:
    explicit device_lock(QRecursiveMutex& mutex);
    ~device_lock();
    device_lock(const device_lock&) = delete;
    device_lock& operator=(const device_lock&) = delete;

private:
    QRecursiveMutex& mutex_;
};
