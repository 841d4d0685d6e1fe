#pragma once

#include <QString>

// What a synchronisation run changes on the main screen. Every call arrives on the user-interface
// thread; the synchronisation thread hands its calls over and waits for them.
class SyncDisplay {
public:
    virtual ~SyncDisplay() = default;
    // The progress display (stage label, progress bar and its animation): on exactly while a run exists.
    virtual void updateStatus(bool running) = 0;
    virtual void show_sync_stage(const QString& stage) = 0;
    virtual void set_outlet_names(const QString& outlet_name, const QString& workplace_name) = 0;
    virtual void hide_no_internet() = 0;
    virtual void show_last_sync(const QString& text) = 0;
    // The run's thread is gone: the schedule goes back to its regular period.
    virtual void sync_ended() = 0;
};
