#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>

// Where the next pop-up goes. Pop-ups stack upwards from 50 pixels above the bottom of the main
// screen, their left edge 300 pixels from its right edge; when the next top would come closer than
// 180 pixels to the screen's top the stack starts again from the bottom. Once every pop-up has
// hidden, the next one starts from the bottom too.
class popup_stack {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 60;
    static constexpr int kBottomGap = 50;
    static constexpr int kRightGap = 300;
    static constexpr int kHighestTop = 180;

    // The geometry of a new pop-up over `screen` (the main screen's geometry).
    QRect place(const QRect& screen);
    // A pop-up placed earlier has hidden.
    void release();
    int open() const { return open_; }

private:
    int open_ = 0;
    int next_top_offset_ = 0;  // how far above the bottom place the next pop-up goes
};

// One pop-up: an always-on-top notice with a bold title and a text that hides itself after 5000 ms.
class TFM_POPUP : public QObject {
    Q_OBJECT
public:
    static constexpr int kShowMs = 5000;
    static inline const char* kTitleColour = "#466e9b";
    static inline const char* kTextColour = "#6d6d6d";

    TFM_POPUP(const QString& title, const QString& text, QObject* parent = nullptr);

    QString title() const { return title_; }
    QString text() const { return text_; }
    // Starts the time the pop-up stays.
    void shown();
    const QTimer& hide_timer() const { return hide_timer_; }
    void time_up();

signals:
    void expired();

private:
    QString title_;
    QString text_;
    QTimer hide_timer_;
};
