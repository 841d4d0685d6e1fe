#pragma once

#include <QList>
#include <QString>

// One role an employee may open: what the role panel shows and what opening it needs.
struct role_entry {
    int interface_code = 0;              // s_interfaces.value
    QString interface_name = QString();  // s_interfaces.name, the button caption
    int employee_id = 0;
    QString employee_name = QString();
};

// What the code-entry logic does to the main screen. The main screen implements it; tests record the
// calls.
class MainScreenPort {
public:
    virtual ~MainScreenPort() = default;
    // Service code one: show or hide the diagnostic list.
    virtual void toggle_diag_list() = 0;
    // Service code two: act as the "Настройки" button.
    virtual void press_settings() = 0;
    // Runs the synchronisation timer's tick now.
    virtual void run_sync_timer_tick() = 0;
    // Shows the role panel with these roles (in panel order), hides the code pad and focuses the screen.
    virtual void show_role_panel(const QList<role_entry>& roles) = 0;
    virtual void hide_role_panel() = 0;
    // Shows the code pad with its prompt and focuses the code field.
    virtual void show_code_pad() = 0;
};
