#include "app/window_mode_view.h"

#include <QScreen>
#include <QWidget>

#include "app/window_mode.h"

void apply_window_mode(QWidget* screen) {
    const window_mode mode = current_window_mode();
    screen->setWindowFlags(mode.flags);
    // Without a window manager "maximised" means nothing, so the size is set as well.
    if (screen->screen() != nullptr) {
        screen->setGeometry(screen->screen()->availableGeometry());
    }
    screen->showMaximized();
}
