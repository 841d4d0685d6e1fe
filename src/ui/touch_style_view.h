#pragma once

#include <QFont>
#include <QString>
#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

// Touch-sized controls in the terminal's font, "Arial" (Liberation Sans where Arial is not installed).
inline constexpr int kTouchKeyHeight = 64;
inline constexpr int kTouchButtonWidth = 180;

QFont touch_font(int point_size, bool bold = false);
// Low-graphics mode: plain (non-antialiased) text on every screen, for slow terminals.
void set_low_graphics(bool low);
bool low_graphics();
// A button that never takes the keyboard focus, so Enter and Escape always reach the dialog.
QPushButton* touch_button(const QString& caption, QWidget* parent, int point_size = 16);

// Enter and Return run `enter`, Escape runs `escape`; true when the key was one of them.
bool dialog_key(const QKeyEvent* event, const std::function<void()>& enter,
                const std::function<void()>& escape);
