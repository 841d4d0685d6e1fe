#pragma once

#include <QPushButton>
#include <QString>

// A touch button whose caption wraps at spaces and, where it still does not fit, is drawn in smaller
// type: long dish names on tiles and crowded button columns on a narrow screen keep their captions
// whole. It never takes the keyboard focus. text() stays the caption as given.
class touch_caption_button : public QPushButton {
public:
    touch_caption_button(const QString& caption, QWidget* parent, int point_size);
    // Narrow enough for its longest word: squeezed, the caption wraps between words at its own size.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The width of the caption's longest word with the caption's margins.
    int widest_word() const;
};
