/*
 * Holds the splash status and visibility; hide signals only when shown.
 */
#include "ui/tfm_logo.h"

void TFM_LOGO::show_status(const QString& status) {
    status_ = status;
    visible_ = true;
    emit changed();
}

void TFM_LOGO::hide() {
    if (!visible_) {
        return;
    }
    visible_ = false;
    emit changed();
}
