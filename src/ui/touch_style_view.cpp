/*
 * Shared helpers for the touch screens: a process-wide low-graphics flag, touch-sized fonts and
 * buttons, and the Enter/Escape dispatch the dialogs use. The flag turns antialiasing off both on
 * the application font and on every font touch_font() makes afterwards.
 */
#include "ui/touch_style_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {
bool g_low_graphics = false;
}

void set_low_graphics(bool low) {
    g_low_graphics = low;
    QFont font = QApplication::font();
    // Turning the mode off restores the default strategy on the application font.
    font.setStyleStrategy(low ? QFont::NoAntialias : QFont::PreferDefault);
    QApplication::setFont(font);
}

bool low_graphics() {
    return g_low_graphics;
}

QFont touch_font(int point_size, bool bold) {
    QFont font(QStringLiteral("Arial"), point_size);
    font.setBold(bold);
    // Fonts made before set_low_graphics() keep the strategy they were made with.
    if (g_low_graphics) {
        font.setStyleStrategy(QFont::NoAntialias);
    }
    return font;
}

QPushButton* touch_button(const QString& caption, QWidget* parent, int point_size) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(touch_font(point_size, true));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setMinimumHeight(kTouchKeyHeight);
    return button;
}

bool dialog_key(const QKeyEvent* event, const std::function<void()>& enter,
                const std::function<void()>& escape) {
    // Modifiers are not checked, so Shift+Enter also runs enter.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enter();
            return true;
        case Qt::Key_Escape:
            escape();
            return true;
        default:
            return false;
    }
}
