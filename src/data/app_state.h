#pragma once

#include <QString>
#include <atomic>

// The one process-wide session record. Controllers and data modules take it by reference so that
// tests can set the operator, the role or the outlet directly.
struct app_state {
    QString exe_dir;       // folder of the executable, no trailing separator
    QString db_file_name;  // SQLite file name inside exe_dir
    QString base_type;     // "sqlite" or "mysql"
    // The outlet, workplace and cloud account ids are refreshed by the synchronisation thread's
    // connection check while the user-interface thread reads them.
    std::atomic<int> idap{0};
    std::atomic<int> wpid{0};
    int account_id = 0;
    std::atomic<int> cloud_account_id{0};
    int emp_id = 0;
    QString emp_name;
    int interface = 0;
    bool outlet_data_missing = false;
    bool previous_run_unclean = false;
    int off_sync = 0;
    bool use_https = true;
    bool prebeta = false;
    QString cloud_base;
    QString cloud_suffix;
    QString version_caption;
    QString file_version;
    std::atomic<bool> sync_running{false};
    QString typed_buffer;
};

// The instance the program runs with.
app_state& current_app_state();
