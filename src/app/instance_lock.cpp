/*
 * Maps an executable name to the lock file name, then takes that lock without waiting, telling a
 * lock held by another process apart from one that cannot be made.
 */
#include "app/instance_lock.h"

#include <QDir>

// Both the bare and the ".exe" pre-release names map to the release names, so the two builds meet
// on one lock file; any other name is used unchanged.
QString instance_lock_name(const QString& executable_file_name) {
    if (executable_file_name == "brisola_win_pre-release") {
        return "brisola_win";
    }
    if (executable_file_name == "brisola_win_pre-release.exe") {
        return "brisola_win.exe";
    }
    return executable_file_name;
}

InstanceLock::result InstanceLock::acquire(const QString& folder, const QString& executable_file_name) {
    if (!QDir().mkpath(folder)) {
        return result::cannot_create;
    }
    lock_ = std::make_unique<QLockFile>(folder + "/" + instance_lock_name(executable_file_name) + ".lock");
    // A lock left by a crashed copy is taken over: QLockFile checks whether its process still runs.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        return result::acquired;
    }
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    // Only LockFailedError means another process holds the lock; any other error, such as a denied
    // permission, counts as cannot_create.
    return error == QLockFile::LockFailedError ? result::already_running : result::cannot_create;
}
