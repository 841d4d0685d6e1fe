/*
 * Places pop-ups in a stack and times them. popup_stack hands out rects from the bottom up and
 * counts open ones. TFM_POPUP starts a single-shot hide timer when shown and emits expired when
 * time is up.
 */
#include "ui/tfm_popup.h"

QRect popup_stack::place(const QRect& screen) {
    const int bottom = screen.y() + screen.height() - kBottomGap;
    // On a 0,0,1024x768 screen, bottom is 718. The first top is 658, the next is 598.
    int top = bottom - next_top_offset_ - kHeight;
    if (top < screen.y() + kHighestTop) {
        next_top_offset_ = 0;
        top = bottom - kHeight;
    }
    next_top_offset_ += kHeight;
    ++open_;
    return QRect(screen.x() + screen.width() - kRightGap, top, kWidth, kHeight);
}

void popup_stack::release() {
    // Only the last release resets the offset; an extra release below zero is ignored.
    if (open_ > 0 && --open_ == 0) {
        next_top_offset_ = 0;
    }
}

TFM_POPUP::TFM_POPUP(const QString& title, const QString& text, QObject* parent)
    : QObject(parent), title_(title), text_(text) {
    hide_timer_.setSingleShot(true);
    hide_timer_.setInterval(kShowMs);
    connect(&hide_timer_, &QTimer::timeout, this, &TFM_POPUP::time_up);
}

void TFM_POPUP::shown() {
    hide_timer_.start();
}

void TFM_POPUP::time_up() {
    hide_timer_.stop();
    emit expired();
}
