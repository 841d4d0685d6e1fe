/*
 * Runs one synchronisation on a worker thread. Execute opens the thread's own connection, sends
 * statistics, signs in, checks the internet and opens a log connection. It then runs the data
 * steps, each under guarded, so a step that throws is logged and the next one still runs. Every
 * display change and log line goes through show, which runs it directly on the user-interface
 * thread or blocks on a queued call to ui_. Once interruption is requested, the remaining steps
 * are skipped, but the connections still close and the status still goes off.
 */
#include "cloud/sync_thread.h"

#include <exception>

#include "cloud/sync_display.h"
#include "cloud/tdm_http.h"
#include "cloud/tdm_sync.h"
#include "data/app_state.h"
#include "data/action_log.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"

namespace {
const QString kAccountCheckFailed = QStringLiteral("Ошибка при проверке соединения с аккаунтом... ");

QString what(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}
}  // namespace

TSyncThread::TSyncThread(TDM_BASE& base, TDM_HTTP& http, app_state& state, QObject& ui, SyncDisplay& display,
                         run_setup setup)
    : base_(base), http_(http), state_(state), ui_(ui), display_(display), setup_(std::move(setup)) {}

TSyncThread::~TSyncThread() {
    // Waits for run() to return before the connections and setup held as members are destroyed.
    wait();
}

void TSyncThread::run() {
    Execute();
}

void TSyncThread::Execute() {
    show_log("Синхронизация началась...");
    try {
        // The connection is kept in a member, so the reset after the try block closes it even when
        // a step throws.
        ThConnection = base_.ConnectSync();
        if (!isInterruptionRequested()) {
            http_.send_statistic(ThConnection.db());
        }
        if (!isInterruptionRequested() && sign_in()) {
            show_labels();
            const bool online = http_.check_internet_connection();
            // Offline, the download and upload calls are skipped, but after_download, the remains
            // step and the order clean-up still run.
            if (online) {
                show([this] { display_.hide_no_internet(); });
            } else {
                show_labels();
                show_log(kAccountCheckFailed);
            }
            ThConnection_logs = base_.ConnectSyncLogs();
            const thread_action_log action_log(ThConnection_logs.name());
            data_steps(online);
            if (!isInterruptionRequested()) {
                show_result_line();
            }
            // This is the normal path's close. The resets after the catch blocks cover a throw.
            ThConnection_logs.reset();
            base_.DisconnectSync();
        }
    } catch (const std::exception& error) {
        show_log(what(error));
    } catch (...) {
        show_log("Ошибка в потоке синхронизации...");
    }
    // Whatever happened above, the connections close and the display goes off.
    ThConnection_logs.reset();
    ThConnection.reset();
    show_log("Синхронизация закончилась...");
    show([this] { display_.updateStatus(false); });
}

// The account check first, then a cookie login that refreshes who this workplace is.
bool TSyncThread::sign_in() {
    if (!http_.auth(ThConnection.db())) {
        show_labels();
        show_log(kAccountCheckFailed);
        return false;
    }
    if (isInterruptionRequested()) {
        return false;
    }
    if (!http_.tryLoginUseCookies(ThConnection.db(), true)) {
        show_labels();
        show_log(kAccountCheckFailed);
        // Only this failure path calls DisconnectSync. Execute resets the connection member either
        // way.
        base_.DisconnectSync();
        return false;
    }
    return true;
}

void TSyncThread::data_steps(bool online) {
    // The iteration as the run began, read before any step. The remains step is told whether it
    // was 1.
    const int started_with = setup_.iteration;
    TDM_SYNC download(http_, ThConnection.db(), setup_.base_type);
    guarded("Получение данных", [&] {
        if (online) {
            download.sync(setup_.iteration);
        }
        if (setup_.after_download) {
            setup_.after_download(ThConnection.db(), setup_.base_type);
        }
    });
    guarded("Отправка данных", [&] {
        if (online && setup_.upload) {
            setup_.upload({http_, ThConnection.db(), ThConnection_logs.db(), setup_.base_type, state_});
        }
    });
    if (setup_.warn_about_remains) {
        guarded("Загрузка остатков",
                [&] { download.remains_update(ThConnection.db(), setup_.warehouseid, started_with == 1); });
    }
    guarded("Удаление чеков из прошлых смен",
            [&] { TDM_SYNC::delete_orders(ThConnection.db(), setup_.base_type, state_.idap.load(), true); });
}

// One step's failure is logged and the next step still runs.
void TSyncThread::guarded(const QString& stage, const std::function<void()>& step) {
    if (isInterruptionRequested()) {
        return;
    }
    try {
        show([this, stage] { display_.show_sync_stage(stage); });
        step();
    } catch (const std::exception& error) {
        show_log(what(error));
    } catch (...) {
        show_log("Ошибка на этапе синхронизации: " + stage);
    }
}

void TSyncThread::show_result_line() {
    QSqlDatabase db = ThConnection.db();
    // Each option falls back to the placeholder text when it has never been written.
    const QString text = "  Данные получены:    " + get_option("dt_recieved", "НЕ ПОЛУЧЕНО", db) + "\r\n" +
                         "  Данные отправлены: " + get_option("dt_send", "НЕТ ДАННЫХ", db) + "\r\n";
    show([this, text] {
        // Runs in the same user-interface call, just before the result text is shown.
        if (setup_.report_new_database) {
            setup_.report_new_database();
        }
        display_.show_last_sync(text);
    });
}

void TSyncThread::show(const std::function<void()>& change) {
    // A blocking queued call made from the receiver's own thread would wait on itself forever, so
    // here the change runs directly.
    if (QThread::currentThread() == ui_.thread()) {
        change();
        return;
    }
    // Blocks until the user-interface event loop has run the change. A stalled loop stalls the
    // worker with it.
    QMetaObject::invokeMethod(&ui_, change, Qt::BlockingQueuedConnection);
}

void TSyncThread::show_log(const QString& text) {
    show([text] { diag_log(text); });
}

void TSyncThread::show_labels() {
    // The identity is copied under its mutex on the worker thread, so the display receives a
    // consistent snapshot.
    show([this, id = http_.identity()] { display_.set_outlet_names(id.ap_name, id.wp_name); });
}
