/*
 * Turns the setting "windowed" into frame flags. Only the exact text "1" gives a framed window;
 * anything else, empty included, gives a frameless one.
 */
#include "app/window_mode.h"

#include "data/settings_store.h"

window_mode window_mode_for(const QString& windowed_setting) {
    if (windowed_setting == "1") {
        return {true, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint};
    }
    return {false, Qt::Window | Qt::FramelessWindowHint};
}

window_mode current_window_mode() {
    return window_mode_for(read_setting("windowed"));
}
