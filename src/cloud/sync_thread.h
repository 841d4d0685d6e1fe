#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QThread>
#include <functional>

#include "data/db_connection.h"

class SyncDisplay;
class TDM_BASE;
class TDM_HTTP;
struct app_state;

// What the upload of the terminal's own documents gets from the run: the thread's two connections.
struct sync_upload_context {
    TDM_HTTP& http;
    QSqlDatabase db;
    QSqlDatabase logs;
    QString base_type;
    app_state& state;
};
using sync_upload = std::function<void(const sync_upload_context&)>;

// One synchronisation run: sign-in, download, upload, stock balances and the clean-up of old orders, on
// database connections of its own. Every change of the main screen is handed to the user-interface
// thread and waited for, so that thread must keep its event loop turning while a run exists.
class TSyncThread : public QThread {
    Q_OBJECT
public:
    // What the run needs from the user-interface thread, copied there before the thread starts.
    struct run_setup {
        int iteration = 0;
        QString base_type;
        bool warn_about_remains = false;
        int warehouseid = 0;
        sync_upload upload;
        // Local work that follows fresh data (search indexes), run on the thread's connection.
        std::function<void(QSqlDatabase db, const QString& base_type)> after_download;
        // Run on the user-interface thread with the result line (the suspicious action of a new database).
        std::function<void()> report_new_database;
    };

    // `ui` lives on the user-interface thread and carries the handed-over calls to `display`.
    TSyncThread(TDM_BASE& base, TDM_HTTP& http, app_state& state, QObject& ui, SyncDisplay& display,
                run_setup setup);
    ~TSyncThread() override;

    // The iteration number as the run left it (read after the thread has finished).
    int iteration() const { return setup_.iteration; }

protected:
    void run() override;

private:
    void Execute();
    bool sign_in();
    void data_steps(bool online);
    void guarded(const QString& stage, const std::function<void()>& step);
    void show_result_line();
    // Runs `change` on the user-interface thread and waits for it.
    void show(const std::function<void()>& change);
    void show_log(const QString& text);
    void show_labels();

    TDM_BASE& base_;
    TDM_HTTP& http_;
    app_state& state_;
    QObject& ui_;
    SyncDisplay& display_;
    run_setup setup_;
    DbConnection ThConnection;
    DbConnection ThConnection_logs;
};
