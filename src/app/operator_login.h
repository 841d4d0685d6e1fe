#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include "app/main_screen_port.h"
#include "data/app_state.h"
#include "data/outlet_config.h"

class TDM_BASE;

// Where the role buttons go: the panel is as wide as the template and holds two buttons a row; an odd
// last button takes the whole row. Positions are 1-based in the order of `buttons`.
struct role_panel_layout {
    int panel_height = 0;
    QList<QRect> buttons;
};
role_panel_layout construct_interface(int role_count, int template_width, int button_height);

// The caption a role is logged and counted under; empty for a code without a fixed caption.
QString interface_caption(int interface_code);

// The code pad of the main screen: a personal code chooses the employee, the employee's roles at this
// workplace open their working screens.
class OperatorLogin {
public:
    OperatorLogin(TDM_BASE& base, app_state& state, ap_config_struct& config, MainScreenPort& screen);

    // Acts on a submitted code (the caller clears the field afterwards). Returns false only when the
    // code was refused or could not be checked.
    bool checkPassword(const QString& code);
    // Opens the role's screen for the employee of the current role list, waits for it and returns the
    // terminal to the code pad. Always true: refusals are shown to the operator.
    bool open_Interface(int interface_code);

    // The role list of the last accepted code, in panel order.
    const QList<role_entry>& current_roles() const { return roles_; }
    // A role button or a digit 1-9 typed while the panel is shown; false when no role has that position.
    bool open_role_at(int position);
    // Escape or a click beside the panel.
    void close_role_panel();

    ap_config_struct& config() { return config_; }

private:
    bool check_service_codes(const QString& code);
    void ask_for_synchronisation();
    bool choose_employee(const QString& code);
    void record_statistic(int interface_code, const QString& caption);
    void work_in_role(int interface_code);

    TDM_BASE& base_;
    app_state& state_;
    ap_config_struct& config_;
    MainScreenPort& screen_;
    QList<role_entry> roles_;
};
