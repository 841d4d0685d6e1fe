#pragma once

#include <QString>
#include <Qt>

// How full-screen screens are framed: "windowed" = "1" gives a sizeable window with the system menu
// and the minimise and maximise buttons; anything else a border-less window. Both start maximised.
struct window_mode {
    bool windowed = false;
    Qt::WindowFlags flags;
};

window_mode window_mode_for(const QString& windowed_setting);
// From the setting "windowed".
window_mode current_window_mode();
