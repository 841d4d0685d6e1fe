#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "app/disk_space.h"
#include "app/main_screen_port.h"
#include "cloud/sync_display.h"
#include "data/app_state.h"
#include "data/outlet_config.h"

class TDM_BASE;
class TFM_CONNECT;
class TFM_LOGO;

// What the main screen needs from the rest of the program. Unset hooks do nothing (or refuse, for
// the questions), so a test sets only what it looks at.
struct main_screen_services {
    TDM_BASE* base = nullptr;
    TFM_LOGO* logo = nullptr;
    std::function<bool()> open_database;                      // default: connect_from_settings
    std::function<bool(TFM_CONNECT& wizard)> connect_wizard;  // shows the connection wizard modally
    std::function<bool()> sign_in;                            // workplace sign-in at start-up
    std::function<bool(const QString& code)> check_password;  // code entry
    std::function<void(int interface_code)> open_interface;   // a role chosen on the role panel
    std::function<bool()> ask_exit_password;                  // the outlet password "pwdexit"
    std::function<bool()> check_cloud;                        // the cloud connection check
    std::function<void()> cloud_logout;                       // log out and forget the stored cookies
    std::function<void()> start_sync;
    std::function<void()> open_settings;  // asks its password and opens the settings
    std::function<void()> open_time_tracking;  // "УРВ": the staff time tracking screen
    std::function<void()> open_cooked;         // "Готовые блюда": the dishes the kitchen has ready
    std::function<void()> open_chat;           // the chat window
    std::function<void()> shutdown_system;
    std::function<void()> open_support;                       // the support screen
    std::function<void(const QString& path)> open_help_file;  // shows a help file
    std::function<QStringList()> partner_lines;               // dealer name, phone, e-mail; empty: none
    std::function<void(bool low)> apply_low_graphics;
    std::function<void()> quit;  // ends the event loop
    volume_space_source volume = platform_volume_space;
};

// The main screen: start-up steps, the code pad, the side menu, the status labels and the timers
// of the background duties. Its view renders these fields and forwards input.
class TFM_MAIN : public QObject, public MainScreenPort, public SyncDisplay {
    Q_OBJECT
public:
    TFM_MAIN(app_state& state, ap_config_struct& config, main_screen_services services,
             QObject* parent = nullptr);

    static constexpr const char* kCaption = "Brisola Фронт-Офис";

    void FormCreate();
    // False when the database or the sign-in failed: the process must end.
    bool FormShow();
    // The screen became active again.
    void FormActivate();

    // Code pad and keyboard.
    void press_key(int key);
    void submit_code();
    void choose_role(int interface_code);
    // A key typed while the main screen has focus; `in_code_field` when the code field had it.
    void key_typed(const QString& text, bool enter, bool in_code_field);
    // While the role panel is shown, a digit 1-9 opens the role at that position and Escape goes back
    // to the code pad. True when the key was taken.
    bool role_panel_key(int key);
    // A touch beside the role panel closes it, as Escape does.
    void touched_beside_role_panel();

    // Side menu.
    void toggle_menu();
    void close_menu();
    void press_close();
    // The system asks the program to end (shut-down, a service stop, Ctrl+C in a console): it ends as
    // "Закрыть" does, without the exit password, which keeps operators in, not the system.
    void end_by_system();
    void press_sync();
    void press_settings() override;
    void press_chat();
    void press_urv();
    void press_cooked();
    void press_support();

    // Help: F1 (or Alt + right click on the logo) and the two help pictures.
    void press_help();
    void press_code_help();
    void press_no_internet_help();

    // MainScreenPort.
    void toggle_diag_list() override;
    void run_sync_timer_tick() override;
    void show_role_panel(const QList<role_entry>& roles) override;
    void hide_role_panel() override;
    void show_code_pad() override;

    // SyncDisplay.
    void set_outlet_names(const QString& outlet_name, const QString& workplace_name) override;
    void updateStatus(bool running) override;
    void show_sync_stage(const QString& stage) override;
    void hide_no_internet() override;
    void show_last_sync(const QString& text) override;
    void sync_ended() override;

    // Rendered state.
    QString code_field;
    bool code_pad_visible = true;
    bool role_panel_visible = false;
    QList<role_entry> roles;
    bool menu_open = false;
    bool diag_list_visible = false;
    bool https_visible = false;
    bool prebeta_visible = false;
    bool no_internet_visible = false;
    disk_space_report disk;
    QString outlet_name;
    QString workplace_name;
    QString version_label;
    QString info_label;
    QString contact_text;
    QString partner_text;  // non-empty: the partner panel replaces the contact panel
    bool low_graphics = false;
    bool sync_visible = true;
    bool settings_visible = true;
    bool urv_visible = false;
    bool cook_visible = false;
    bool chat_visible = false;
    QString chat_badge;
    bool progress_visible = false;  // the progress bar and its stage label
    QString progress_label;
    int progress_value = 0;
    int progress_max = 100;
    int rec_count = 0;
    QString last_sync_text;

    // The timers; each long tick switches its timer off while it works.
    QTimer Timer;
    QTimer tmr_pb;
    QTimer Timer_posua;
    QTimer tmr_chat;
    QTimer TimerReqList;
    QTimer TimerChekINet;
    QTimer TimerMenuHide;
    QTimer TimerReservation;
    QTimer TimerTarifEndSession;

    bool screen_visible = true;  // the view keeps this up to date

signals:
    void changed();
    void window_mode_changed();

private:
    void setup_timers();
    void TimerTimer();
    void tmr_pbTimer();
    void tmr_chatTimer();
    void TimerChekINetTimer();
    bool check_account();
    int chat_rows(bool* ok) const;
    bool exit_steps();

    int first_sync_retry_ms_ = 0;  // the wait before the next try while the outlet's data are missing

    app_state& state_;
    ap_config_struct& config_;
    main_screen_services services_;
};

// Opens the database named by the settings, makes sure c_base and the log database exist and
// records the dialect. When that fails (always on a first run, with no "base_type") the connection
// wizard is shown through `wizard`; unset, nobody answers it and the start ends.
bool connect_from_settings(TDM_BASE& base, app_state& state,
                           const std::function<bool(TFM_CONNECT& wizard)>& wizard = {},
                           TFM_LOGO* logo = nullptr);
