#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// One running copy per executable name. The pre-release build shares the release build's lock, so
// the two never run side by side on one workstation.
QString instance_lock_name(const QString& executable_file_name);

class InstanceLock {
public:
    enum class result { acquired, already_running, cannot_create };

    // The lock file lives in `folder` (the settings folder) and is held until this object goes.
    result acquire(const QString& folder, const QString& executable_file_name);

private:
    std::unique_ptr<QLockFile> lock_;
};
