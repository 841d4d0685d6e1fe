#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

#include "cloud/sync_display.h"
#include "cloud/sync_thread.h"

class TDM_BASE;
class TDM_HTTP;
struct ap_config_struct;
struct app_state;

// Starts synchronisation runs, one at a time, and ends them on the user-interface thread. Lives on
// that thread; the reference to the running thread is read and written there only, and
// app_state::sync_running mirrors it for everyone else.
class SyncScheduler : public QObject {
    Q_OBJECT
public:
    // The iteration number comes from the setting "sync_iteration" (0 when absent or not a number).
    SyncScheduler(TDM_BASE& base, TDM_HTTP& http, app_state& state, ap_config_struct& config,
                  QObject* parent = nullptr);
    // Waits for a running thread (see stop).
    ~SyncScheduler() override;

    // The screen the runs report to; nullptr shows nothing. It must outlive the runs it is given to.
    void set_display(SyncDisplay* display);
    // What "run the synchronisation timer's handler now" means; unset, it is start().
    void set_timer_tick(std::function<void()> tick);
    // The upload of the terminal's own documents; unset, a run uploads nothing.
    void set_upload(sync_upload upload);
    // Work on the downloaded data, run by the thread after the download step.
    void set_after_download(std::function<void(QSqlDatabase db, const QString& base_type)> step);

    // Starts a run unless this workplace does not synchronise (a shared MySQL database owned by another
    // workplace, or "off_sync" set) or a run exists. True when a run was started.
    bool start();
    bool running() const;
    // Empties the stamps of `keys` (unless `keep_stamps`) so those tables come whole, then runs the
    // timer's handler. False when that failed; the reason is in the diagnostic list.
    bool run_for_tables(const QStringList& keys, bool keep_stamps);
    int iteration() const { return iteration_; }
    // Asks a running thread to skip its remaining steps and waits for it, serving its hand-overs
    // meanwhile; the run ends as usual (run_finished). Nothing happens without a run.
    void stop();

signals:
    // On the user-interface thread, after the end handler reloaded the outlet configuration.
    void run_finished();

private:
    // Forwards to the installed screen, so that a run never outlives the pointer it was given.
    class display_relay : public SyncDisplay {
    public:
        SyncDisplay* target = nullptr;
        void updateStatus(bool running) override;
        void show_sync_stage(const QString& stage) override;
        void set_outlet_names(const QString& outlet_name, const QString& workplace_name) override;
        void hide_no_internet() override;
        void show_last_sync(const QString& text) override;
        void sync_ended() override;
    };

    bool synchronises_here();
    void ThreadTerminate(int run);
    void report_new_database();

    TDM_BASE& base_;
    TDM_HTTP& http_;
    app_state& state_;
    ap_config_struct& config_;
    display_relay display_;
    std::function<void()> tick_;
    sync_upload upload_;
    std::function<void(QSqlDatabase, const QString&)> after_download_;
    std::unique_ptr<TSyncThread> thread_;
    int run_ = 0;
    int iteration_ = 0;
    bool new_database_reported_ = false;
};
