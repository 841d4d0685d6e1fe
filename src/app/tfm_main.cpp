/*
 * Holds the main screen's state: TFM_MAIN owns the timers and the flags and texts a view reads,
 * runs the startup sequence and routes user actions to the hooks in main_screen_services.
 * FormCreate runs first and reads settings and outlet names. FormShow then opens the database,
 * signs in, checks the account and, only if all succeed, starts the workplace session, loads the
 * outlet config and starts the timers. Each state change emits changed, and visibility flag
 * changes also emit window_mode_changed. The sync cycle runs TimerTimer, then the start_sync hook,
 * then sync_ended, which sets the next interval.
 */
#include "app/tfm_main.h"

#include <QDateTime>
#include <algorithm>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <cstdlib>
#include <stdexcept>

#include "app/db_file_name.h"
#include "app/key_bindings.h"
#include "app/sessions.h"
#include "app/tfm_connect.h"
#include "app/tfm_main_layout.h"
#include "cloud/cloud_address.h"
#include "data/c_base.h"
#include "data/deployment.h"
#include "data/diag_log.h"
#include "data/formats.h"
#include "data/settings_store.h"
#include "data/start_parameters.h"
#include "data/tdm_base.h"
#include "data/workplace.h"
#include "ui/dialogs.h"
#include "ui/tfm_logo.h"

namespace {
// The terminal's local version as the launcher reads it.
const QString kLocalVersion = QStringLiteral("1,1014");
// Ten minutes between synchronisations on the normal schedule; sync_ended returns Timer to it once
// the outlet's data is present.
constexpr int kSyncPeriodMs = 600000;
// The retry after a failed first sync starts at one second and doubles up to the one-minute limit
// below.
constexpr int kFirstSyncRetryMs = 1000;
constexpr int kFirstSyncRetryLimitMs = 60000;

// __DATE__ pads a one-digit day with a second space, as in "Mar  5 2024"; simplified collapses it
// so the "MMM d" format parses, and the C locale matches the English month names.
QDateTime build_time() {
    const QString stamp = QStringLiteral(__DATE__ " " __TIME__).simplified();
    return QLocale::c().toDateTime(stamp, "MMM d yyyy HH:mm:ss");
}

// Hooks are optional; an empty one is skipped rather than called.
void call(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}
}  // namespace

// A fresh TFM_CONNECT is made for each call; the wizard callback is passed along for connectForm
// to use.
bool connect_from_settings(TDM_BASE& base, app_state& state,
                           const std::function<bool(TFM_CONNECT& wizard)>& wizard, TFM_LOGO* logo) {
    TFM_CONNECT connect(base, state, logo);
    return connect.connectForm(wizard);
}

TFM_MAIN::TFM_MAIN(app_state& state, ap_config_struct& config, main_screen_services services, QObject* parent)
    : QObject(parent), state_(state), config_(config), services_(std::move(services)) {
    setup_timers();
}

void TFM_MAIN::setup_timers() {
    struct timer_setup {
        QTimer* timer;
        int interval;
        bool on;
    };
    // Only the reservation and tariff timers start here; the rest start later, in FormShow,
    // updateStatus or toggle_menu.
    const timer_setup setups[] = {
        {&Timer, kSyncPeriodMs, false},        {&tmr_pb, 1000, false},
        {&Timer_posua, 15000, false},          {&tmr_chat, 10000, false},
        {&TimerReqList, 120000, false},        {&TimerChekINet, 60000, false},
        {&TimerMenuHide, 7000, false},         {&TimerReservation, 600000, true},
        {&TimerTarifEndSession, 600000, true},
    };
    for (const timer_setup& setup : setups) {
        setup.timer->setInterval(setup.interval);
        if (setup.on) {
            setup.timer->start();
        }
    }
    connect(&Timer, &QTimer::timeout, this, &TFM_MAIN::TimerTimer);
    connect(&tmr_pb, &QTimer::timeout, this, &TFM_MAIN::tmr_pbTimer);
    connect(&tmr_chat, &QTimer::timeout, this, &TFM_MAIN::tmr_chatTimer);
    connect(&TimerChekINet, &QTimer::timeout, this, &TFM_MAIN::TimerChekINetTimer);
    // Works as a one-shot: it stops itself and closes the menu seven seconds after the last
    // toggle.
    connect(&TimerMenuHide, &QTimer::timeout, this, [this] {
        TimerMenuHide.stop();
        close_menu();
    });
    // The power watchdog, the requests poll and the two reminders come with their own screens; until
    // then their timers tick without an effect.
}

void TFM_MAIN::FormCreate() {
    close_menu();
    apply_cloud_address(state_);
    https_visible = state_.use_https;
    prebeta_visible = state_.prebeta;
    emit window_mode_changed();
    state_.version_caption = "Версия от " + format_date_time(build_time());
    write_setting("local_version", kLocalVersion);
    // Written only when empty, so a settings password set later is kept across restarts.
    if (read_setting("settings_pwd").isEmpty()) {
        write_setting("settings_pwd", deployment().default_settings_password());
    }
    state_.off_sync = read_setting_int("off_sync", 0);
    disk = check_disk_space(state_.exe_dir, services_.volume);
    resolve_db_file_name(state_);
    start_names names;
    start_parameters(state_, &names);
    set_outlet_names(names.ap_name, names.wp_name);
    // Literal backslash-n sequences in the deployment value become real line breaks.
    contact_text = deployment().value("support/contacts").replace("\\n", "\n");
    emit changed();
}

bool TFM_MAIN::FormShow() {
    // A missing setting reads as 0, so low graphics is the default.
    low_graphics = read_setting("quality_visible").toInt() == 0;
    if (services_.apply_low_graphics) {
        services_.apply_low_graphics(low_graphics);
    }
    TimerChekINet.stop();
    version_label = " Brisola.FrontOffice." + state_.file_version;
    set_format_settings();
    if (services_.logo != nullptr) {
        services_.logo->show_status("Подключение к базе...");
    }
    // When the open_database hook is set it replaces the connect wizard entirely; without it a
    // base object is required.
    const auto open_database = [this] {
        if (services_.open_database) {
            return services_.open_database();
        }
        return services_.base != nullptr &&
               connect_from_settings(*services_.base, state_, services_.connect_wizard, services_.logo);
    };
    if (!open_database()) {
        return false;
    }
    if (services_.logo != nullptr) {
        services_.logo->show_status("Авторизация в облаке...");
    }
    // With no sign_in hook the cloud step counts as passed.
    if (services_.sign_in && !services_.sign_in()) {
        return false;
    }
    if (!check_account()) {
        return false;
    }
    if (services_.logo != nullptr) {
        services_.logo->hide();
    }

    QSqlDatabase db = services_.base->dbConnect();
    create_workplace_session(db, state_);
    is_sync_owner(db, state_);
    const QString config_error = load_outlet_config(db, state_, config_);
    // With a config error the first sync is due in one second instead of the full period;
    // otherwise the connection check runs at once.
    if (!config_error.isEmpty()) {
        Timer.setInterval(1000);
    } else {
        services_.base->tmr_check_connTimer();
    }
    Timer.start();

    info_label = " " + state_.version_caption + "\r\n Тип базы:" + state_.base_type;
    partner_text.clear();
    if (services_.partner_lines) {
        const QStringList partner = services_.partner_lines();
        if (!partner.value(0).isEmpty()) {
            // Partner lines are joined with a blank line between them and a leading space each,
            // and only if the first line is non-empty.
            partner_text = " " + partner.join("\r\n\r\n ");
        }
    }
    Timer_posua.stop();
    if (read_setting("use_posua") == "1") {
        Timer_posua.start();
    }
    // The flag is set to "1" for this whole run and cleared to "0" only by exit_steps or
    // end_by_system, so a crash leaves "1" for the next start to see.
    state_.previous_run_unclean = read_setting("NotCorectTerminated") == "1";
    write_setting("NotCorectTerminated", "1");
    urv_visible = get_option("m_useurvr", "0", db) == "1";
    TimerReqList.stop();
    if (read_setting("RequestListMessage") == "1") {
        TimerReqList.start();
    }
    if (!state_.outlet_data_missing) {
        bool ok = false;
        const int rows = chat_rows(&ok);
        rec_count = ok ? rows : 0;
        tmr_chat.start();
        chat_visible = read_setting("chat") == "1";
    }
    // Sync stays visible unless off_sync is set, or the terminal is not the sync owner on a
    // non-SQLite base; e.g. a MySQL terminal that is not the owner hides it.
    sync_visible = !((!config_.sync_owner && state_.base_type != "sqlite") || state_.off_sync != 0);
    cook_visible = read_setting("cook_ready") == "1";
    ensure_key_bindings(db);
    TimerChekINet.start();
    emit changed();
    emit window_mode_changed();
    return true;
}

// Several terminals share a MySQL database; one that belongs to another cloud account is either
// kept on purpose or left for a database of this account's own.
bool TFM_MAIN::check_account() {
    // Checked only for MySQL when both account ids are known (non-zero) and differ; in every other
    // case the database is accepted.
    if (state_.base_type != "mysql" || state_.account_id == 0 || state_.cloud_account_id == 0 ||
        state_.account_id == state_.cloud_account_id.load()) {
        return true;
    }
    // A yes keeps the current database.
    if (show_message("Обнаружено не соответсвие данных текущего \"Аккаунта\" с данными в \"Локальной Базе\". "
                     "Продолжить?",
                     "dlg")) {
        return true;
    }
    // Otherwise base_name is switched to the account's own and the connection is redone, e.g.
    // cloud account 42 gives "brisola_42".
    write_setting("base_name", "brisola_" + QString::number(state_.cloud_account_id.load()));
    return services_.base != nullptr &&
           connect_from_settings(*services_.base, state_, services_.connect_wizard, services_.logo);
}

void TFM_MAIN::FormActivate() {
    TimerReservation.start();
    TimerTarifEndSession.start();
}

void TFM_MAIN::press_key(int key) {
    // A key that apply_code_pad_key reports as completing the code submits it at once.
    if (apply_code_pad_key(code_field, key)) {
        submit_code();
        return;
    }
    emit changed();
}

void TFM_MAIN::submit_code() {
    // Copied before clearing, so the pad is empty before the check_password hook runs.
    const QString code = code_field;
    code_field.clear();
    emit changed();
    if (services_.check_password) {
        services_.check_password(code);
    }
}

void TFM_MAIN::choose_role(int interface_code) {
    if (services_.open_interface) {
        services_.open_interface(interface_code);
    }
}

void TFM_MAIN::touched_beside_role_panel() {
    if (role_panel_visible) {
        hide_role_panel();
        show_code_pad();
    }
}

bool TFM_MAIN::role_panel_key(int key) {
    if (!role_panel_visible) {
        return false;
    }
    if (key == Qt::Key_Escape) {
        hide_role_panel();
        show_code_pad();
        return true;
    }
    // Digits 1 to 9 pick a role by position: Key_3 gives position 3 and roles[2]. A digit past the
    // list is still consumed but chooses nothing; Key_0 falls outside the range and is not
    // handled.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        const int position = key - Qt::Key_0;
        if (position <= roles.size()) {
            choose_role(roles.at(position - 1).interface_code);
        }
        return true;
    }
    return false;
}

void TFM_MAIN::key_typed(const QString& text, bool enter, bool in_code_field) {
    // Text accumulates until Enter, and the whole buffer is then compared with the commands below.
    if (!enter) {
        state_.typed_buffer += text;
        return;
    }
    // "exit" and the second service code work from any field; the first code and plain code
    // submission only from the code field.
    if (state_.typed_buffer == "exit") {
        press_close();
        return;
    }
    // An empty configured code never matches anything.
    const QString second_code = deployment().value("security/service_code_2");
    if (!second_code.isEmpty() && state_.typed_buffer == second_code) {
        press_settings();
        return;
    }
    if (!in_code_field) {
        return;
    }
    const QString first_code = deployment().value("security/service_code_1");
    if (!first_code.isEmpty() && state_.typed_buffer == first_code) {
        toggle_diag_list();
        return;
    }
    submit_code();
}

void TFM_MAIN::toggle_menu() {
    menu_open = !menu_open;
    // Restarting the timer makes the menu close seven seconds after the last toggle.
    TimerMenuHide.stop();
    TimerMenuHide.start();
    emit changed();
}

void TFM_MAIN::close_menu() {
    menu_open = false;
    emit changed();
}

void TFM_MAIN::press_close() {
    close_menu();
    // Exit is refused while a synchronisation runs; the message has a 3000 timeout argument.
    if (state_.sync_running) {
        show_message("Дождитесь окончания синхронизации...", QString(), true, false, "4", 3000);
        return;
    }
    code_pad_visible = false;
    emit changed();
    bool ended = false;
    // exit_steps throws only when the clean-exit flag cannot be written; the program then logs it,
    // marks the run unclean and quits anyway.
    try {
        ended = exit_steps();
    } catch (const std::exception& error) {
        diag_log(QString("Ошибка при выходе из программы... ") + error.what());
        write_setting("NotCorectTerminated", "1");
        call(services_.quit);
        return;
    }
    // A refused exit password brings back the code pad.
    if (!ended) {
        show_code_pad();
    }
}

void TFM_MAIN::end_by_system() {
    Timer.stop();
    // The session is ended only over an open connection.
    if (services_.base != nullptr && services_.base->dbConnect().isOpen()) {
        kill_workplace_session(services_.base->dbConnect(), state_);
    }
    // The database is closed by the terminal once its threads have stopped: a synchronisation may run.
    if (!write_setting("NotCorectTerminated", "0")) {
        diag_log("Не удалось записать настройку NotCorectTerminated");
    }
    call(services_.quit);
}

// False when the exit password was refused.
bool TFM_MAIN::exit_steps() {
    // Without an exit-password hook the exit is always refused.
    if (!services_.ask_exit_password || !services_.ask_exit_password()) {
        return false;
    }
    // The cloud logout happens only when the cloud is reachable.
    if (services_.check_cloud && services_.check_cloud()) {
        call(services_.cloud_logout);
    }
    if (services_.base != nullptr) {
        kill_workplace_session(services_.base->dbConnect(), state_);
        services_.base->disconnectDB();
    }
    resolve_db_file_name(state_);
    if (config_.switch_off_after_close) {
        call(services_.shutdown_system);
    }
    // The clean-exit flag is written last, just before quitting, so any earlier step left
    // unfinished keeps the run marked unclean.
    if (!write_setting("NotCorectTerminated", "0")) {
        throw std::runtime_error("не удалось записать настройку NotCorectTerminated");
    }
    call(services_.quit);
    return true;
}

void TFM_MAIN::press_sync() {
    close_menu();
    // Runs only when no sync is running and the user confirms the warning.
    if (!state_.sync_running &&
        show_message("Внимание! Будет проведена синхронизация данных", "dlg", false, true, "5")) {
        run_sync_timer_tick();
    }
}

void TFM_MAIN::press_settings() {
    close_menu();
    role_panel_visible = false;
    code_pad_visible = false;
    emit changed();
    call(services_.open_settings);
    // After the settings hook returns, the flags are re-read so the screen shows what the settings
    // changed; chat now also needs m_usechats.
    code_pad_visible = true;
    chat_visible = read_setting("chat") == "1" && config_.m_usechats;
    cook_visible = read_setting("cook_ready") == "1";
    https_visible = state_.use_https;
    emit changed();
    emit window_mode_changed();
}

void TFM_MAIN::press_chat() {
    close_menu();
    // The badge is cleared and the row count becomes the new baseline for tmr_chatTimer; on a
    // query failure the old count is kept.
    chat_badge.clear();
    bool ok = false;
    const int rows = chat_rows(&ok);
    if (ok) {
        rec_count = rows;
    }
    emit changed();
    call(services_.open_chat);
}

void TFM_MAIN::press_urv() {
    close_menu();
    call(services_.open_time_tracking);
}

void TFM_MAIN::press_cooked() {
    close_menu();
    call(services_.open_cooked);
}

void TFM_MAIN::press_support() {
    close_menu();
    call(services_.open_support);
}

void TFM_MAIN::press_help() {
    const QString path = state_.exe_dir + "/hlp.chm";
    // Help opens only when hlp.chm sits next to the executable and a hook is given.
    if (QFileInfo::exists(path) && services_.open_help_file) {
        services_.open_help_file(path);
    }
}

void TFM_MAIN::press_code_help() {
    show_message("Код сотрудника для входа в рабочий интерфейс",
                 "HELP: Каждый сотрудник имеет персональный код, когда сотрудник вводит свой код, программа "
                 "открывает ему доступ к его интерфейсу, для установки кода нужно:\r\n1) Зайти в личный "
                 "кабинет;\r\n2) На рабочем столе выбрать справочник \"Сотрудники\";\r\n3) Выбрать нужного "
                 "сотрудника и на вкладке \"Основное\" ввести код в поле \"Пароль\", код должен состоять "
                 "только из цифр.");
}

void TFM_MAIN::press_no_internet_help() {
    show_message("Нет соединения с личным кабинетом",
                 "HELP: ВНИМАНИЕ! При отсутсвии интернета пропадает связь с личным кабинетом. В связи с этим "
                 "программа не может выгрузить данные в личный кабинет, а также получить изменения данных с "
                 "сервера!");
}

void TFM_MAIN::toggle_diag_list() {
    diag_list_visible = !diag_list_visible;
    emit changed();
}

void TFM_MAIN::run_sync_timer_tick() {
    TimerTimer();
}

void TFM_MAIN::show_role_panel(const QList<role_entry>& entries) {
    roles = entries;
    role_panel_visible = true;
    code_pad_visible = false;
    emit changed();
}

void TFM_MAIN::hide_role_panel() {
    role_panel_visible = false;
    emit changed();
}

void TFM_MAIN::show_code_pad() {
    code_pad_visible = true;
    emit changed();
}

void TFM_MAIN::set_outlet_names(const QString& outlet, const QString& workplace) {
    outlet_name = outlet;
    workplace_name = workplace;
    emit changed();
}

void TFM_MAIN::updateStatus(bool running) {
    progress_label = "Синхронизация";
    progress_visible = running;
    // The progress bar restarts from 0 on each status change; tmr_pb animates it only while
    // running.
    progress_value = 0;
    if (running) {
        tmr_pb.start();
    } else {
        tmr_pb.stop();
    }
    emit changed();
}

void TFM_MAIN::show_sync_stage(const QString& stage) {
    progress_label = stage;
    emit changed();
}

void TFM_MAIN::hide_no_internet() {
    no_internet_visible = false;
    emit changed();
}

void TFM_MAIN::show_last_sync(const QString& text) {
    last_sync_text = text;
    emit changed();
}

void TFM_MAIN::sync_ended() {
    // A fresh terminal gets its key-binding table from its first synchronisation: the defaults go in
    // then, not only at the next start.
    if (services_.base != nullptr && !state_.outlet_data_missing) {
        ensure_key_bindings(services_.base->dbConnect());
    }
    // Without its outlet's data a terminal cannot work: it tries again soon, waiting twice as long after
    // each failure up to a minute, and keeps the normal schedule once the data came.
    if (state_.outlet_data_missing) {
        // Backoff example: 0 becomes 1000, then 2000, 4000, and so on up to 32000, then 60000, and
        // it stays at 60000.
        first_sync_retry_ms_ = std::min(first_sync_retry_ms_ == 0 ? kFirstSyncRetryMs : first_sync_retry_ms_ * 2,
                                        kFirstSyncRetryLimitMs);
        Timer.setInterval(first_sync_retry_ms_);
        return;
    }
    // Once data arrived, the backoff is reset so a later loss of outlet data starts again from one
    // second.
    first_sync_retry_ms_ = 0;
    Timer.setInterval(kSyncPeriodMs);
}

void TFM_MAIN::TimerTimer() {
    // Stopped first and started last, so the next tick counts from the end of this one and picks
    // up any interval set meanwhile.
    Timer.stop();
    // lag_sync is written only after the commit, so a failed clear is tried again on the next
    // tick.
    if (read_setting("lag_sync").isEmpty() && services_.base != nullptr) {
        // A terminal that never recorded a lagging synchronisation reloads remains and items in full.
        QSqlDatabase db = services_.base->dbConnect();
        if (services_.base->begin_transaction()) {
            if (set_option("temp_remains_dt", "", db) && set_option("s_items", "", db)) {
                services_.base->commit_transaction();
                write_setting("lag_sync", "0");
            } else {
                services_.base->rollback_transaction();
            }
        }
    }
    // While the screen is hidden the sync is skipped but the timer keeps running.
    if (screen_visible) {
        call(services_.start_sync);
    }
    Timer.start();
}

void TFM_MAIN::tmr_pbTimer() {
    tmr_pb.stop();
    // Cycles from 0 to progress_max and wraps: with progress_max 100, 100 becomes 0.
    progress_value = progress_value + 1 > progress_max ? 0 : progress_value + 1;
    emit changed();
    tmr_pb.start();
}

// On no base or a failed query, ok is false and 0 is returned, so callers can tell an empty table
// from an error.
int TFM_MAIN::chat_rows(bool* ok) const {
    *ok = false;
    if (services_.base == nullptr) {
        return 0;
    }
    QSqlQuery query(services_.base->dbConnect());
    if (!query.exec("SELECT COUNT(*) FROM chat") || !query.next()) {
        return 0;
    }
    *ok = true;
    return query.value(0).toInt();
}

void TFM_MAIN::tmr_chatTimer() {
    if (read_setting("chat") != "1") {
        return;
    }
    bool ok = false;
    const int rows = chat_rows(&ok);
    // A failed query or an unchanged count leaves the badge as it is.
    if (!ok || rows == rec_count) {
        return;
    }
    // The badge shows the change since the last baseline and replaces the previous badge: count 5
    // then 8 shows "3".
    chat_badge = QString::number(std::abs(rows - rec_count));
    rec_count = rows;
    emit changed();
}

void TFM_MAIN::TimerChekINetTimer() {
    if (!services_.check_cloud) {
        return;
    }
    // The warning is shown exactly while check_cloud reports no connection.
    no_internet_visible = !services_.check_cloud();
    emit changed();
}
