#include "cloud/sync_scheduler.h"

#include <QCoreApplication>
#include <exception>

#include "cloud/sync_sql.h"
#include "data/app_state.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/dialect.h"
#include "data/outlet_config.h"
#include "data/schema_guard.h"
#include "data/settings_store.h"
#include "data/strange_actions.h"
#include "data/tdm_base.h"
#include "data/workplace.h"

namespace {
const char* const kIterationSetting = "sync_iteration";

void write_iteration(int iteration) {
    write_setting(kIterationSetting, QString::number(iteration));
}

// Each key is written empty in one transaction; false with *error when any of them was not.
bool empty_stamps(QSqlDatabase db, const QString& base_type, const QStringList& keys, QString* error) {
    sync_transaction transaction(db, base_type);
    if (!transaction.begun(error)) {
        return false;
    }
    for (const QString& key : keys) {
        if (!set_option(key, QString(), db)) {
            *error = "не удалось очистить отметку " + key;
            return false;
        }
    }
    return transaction.commit(error);
}
}  // namespace

SyncScheduler::SyncScheduler(TDM_BASE& base, TDM_HTTP& http, app_state& state, ap_config_struct& config,
                             QObject* parent)
    : QObject(parent),
      base_(base),
      http_(http),
      state_(state),
      config_(config),
      iteration_(read_setting_int(kIterationSetting, 0)) {}

SyncScheduler::~SyncScheduler() {
    // The screen may be going too: the last steps of a run show nothing.
    display_.target = nullptr;
    stop();
}

void SyncScheduler::set_display(SyncDisplay* display) {
    display_.target = display;
}

void SyncScheduler::set_timer_tick(std::function<void()> tick) {
    tick_ = std::move(tick);
}

void SyncScheduler::set_upload(sync_upload upload) {
    upload_ = std::move(upload);
}

void SyncScheduler::set_after_download(std::function<void(QSqlDatabase, const QString&)> step) {
    after_download_ = std::move(step);
}

bool SyncScheduler::running() const {
    return thread_ != nullptr;
}

// One workplace synchronises a database that several share; a local file always belongs to this one.
bool SyncScheduler::synchronises_here() {
    return !is_mysql(state_.base_type) || is_sync_owner(base_.dbConnect(), state_);
}

bool SyncScheduler::start() {
    if (!synchronises_here() || state_.off_sync != 0) {
        return false;
    }
    write_iteration(iteration_);
    if (thread_ != nullptr) {
        return false;
    }
    display_.updateStatus(true);

    TSyncThread::run_setup setup;
    setup.iteration = iteration_;
    setup.base_type = state_.base_type;
    setup.warn_about_remains = config_.warn_about_remains == 1;
    setup.warehouseid = config_.warehouseid;
    setup.upload = upload_;
    setup.after_download = after_download_;
    setup.report_new_database = [this] { report_new_database(); };
    thread_ = std::make_unique<TSyncThread>(base_, http_, state_, *this, display_, std::move(setup));
    state_.sync_running = true;
    const int run = ++run_;
    connect(thread_.get(), &QThread::finished, this, [this, run] { ThreadTerminate(run); });
    // Every second run is the heavier one; the terminal stays responsive during it.
    thread_->start(iteration_ == 2 ? QThread::LowestPriority : QThread::NormalPriority);
    return true;
}

void SyncScheduler::ThreadTerminate(int run) {
    if (run != run_ || thread_ == nullptr) {
        return;
    }
    const std::unique_ptr<TSyncThread> ended = std::move(thread_);
    ended->wait();
    iteration_ = ended->iteration();
    // Kept now as well, so a restart before the next run does not repeat the first-run table list.
    write_iteration(iteration_);
    state_.sync_running = false;
    // Data just downloaded take effect; the screen then knows whether the outlet's data came.
    load_outlet_config(base_.dbConnect(), state_, config_);
    display_.sync_ended();
    emit run_finished();
}

void SyncScheduler::stop() {
    if (thread_ == nullptr) {
        return;
    }
    const int run = run_;
    thread_->requestInterruption();
    // The thread waits for its screen changes and prompts on this thread: serve them while waiting.
    // Serving them may deliver the end handler too, which lets the thread go.
    while (thread_ != nullptr && !thread_->wait(10)) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    ThreadTerminate(run);
}

bool SyncScheduler::run_for_tables(const QStringList& keys, bool keep_stamps) {
    const auto fail = [&keys](const QString& error) {
        diag_log("Ошибка при вызове синхронизации для \"" + keys.join("\r\n") + "\" \r\n" + error);
        return false;
    };
    try {
        QString error;
        if (!keep_stamps && !empty_stamps(base_.dbConnect(), state_.base_type, keys, &error)) {
            return fail(error);
        }
        if (tick_) {
            tick_();
        } else {
            start();
        }
        return true;
    } catch (const std::exception& failure) {
        return fail(QString::fromLocal8Bit(failure.what()));
    }
}

// A new local database is worth one record per process, not one per run.
void SyncScheduler::report_new_database() {
    if (new_database_reported_ || !config_table_created_in_process()) {
        return;
    }
    // Without the cloud's structure (a first run that failed) there is nowhere to record it yet: a later
    // run does.
    if (!table_exists(base_.dbConnect(), state_.base_type, "z_strange_actions")) {
        return;
    }
    new_database_reported_ = true;
    add_strange_action(strange_database_change, 0, 0, 0);
}

void SyncScheduler::display_relay::updateStatus(bool running) {
    if (target != nullptr) {
        target->updateStatus(running);
    }
}

void SyncScheduler::display_relay::show_sync_stage(const QString& stage) {
    if (target != nullptr) {
        target->show_sync_stage(stage);
    }
}

void SyncScheduler::display_relay::set_outlet_names(const QString& outlet_name,
                                                    const QString& workplace_name) {
    if (target != nullptr) {
        target->set_outlet_names(outlet_name, workplace_name);
    }
}

void SyncScheduler::display_relay::hide_no_internet() {
    if (target != nullptr) {
        target->hide_no_internet();
    }
}

void SyncScheduler::display_relay::show_last_sync(const QString& text) {
    if (target != nullptr) {
        target->show_last_sync(text);
    }
}

void SyncScheduler::display_relay::sync_ended() {
    if (target != nullptr) {
        target->sync_ended();
    }
}
