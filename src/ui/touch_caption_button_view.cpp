/*
 * Draws a push button's frame through the style but paints the caption itself. The caption is
 * word-wrapped inside a margin box and shrunk one point at a time until it fits. The minimum size
 * hint lets layouts squeeze the button down to its longest word, after which wrapping and
 * shrinking keep the caption whole.
 */
#include "ui/touch_caption_button_view.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "ui/touch_style_view.h"

namespace {
constexpr int kButtonBevel = 8;
constexpr int kSmallestCaption = 7;
constexpr int kCaptionMargin = 4;
}  // namespace

touch_caption_button::touch_caption_button(const QString& caption, QWidget* parent, int point_size)
    : QPushButton(caption, parent) {
    setFont(touch_font(point_size, true));
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    setMinimumHeight(kTouchKeyHeight);
    // A preferred horizontal policy lets layouts shrink the button to minimumSizeHint() rather
    // than to its full-text size hint.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());  // may shrink below its hint
}

int touch_caption_button::widest_word() const {
    const QFontMetrics metrics(font());
    int word_width = 0;
    static const QRegularExpression blanks("\\s+");
    for (const QString& word : text().split(blanks, Qt::SkipEmptyParts)) {
        word_width = std::max(word_width, metrics.horizontalAdvance(word));
    }
    // For example, a longest word 100 pixels wide gives 100 + 2 × 4 + 8 = 116.
    return word_width + 2 * kCaptionMargin + kButtonBevel;
}

QSize touch_caption_button::minimumSizeHint() const {
    const QSize hint = QPushButton::minimumSizeHint();
    // The result is never wider than QPushButton's own minimum; only the width is reduced, the
    // height is kept.
    return {std::min(hint.width(), widest_word()), hint.height()};
}

void touch_caption_button::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The text is cleared so the style draws only the frame and state, not a second, unwrapped
    // caption.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect box = rect().adjusted(kCaptionMargin, kCaptionMargin, -kCaptionMargin, -kCaptionMargin);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    QFont fitted = font();
    // Shrinking stops at 7 points even if the text still does not fit the box; it is then drawn at
    // that size.
    while (fitted.pointSize() > kSmallestCaption &&
           !box.contains(QFontMetrics(fitted).boundingRect(box, flags, text()))) {
        fitted.setPointSize(fitted.pointSize() - 1);
    }
    painter.setFont(fitted);
    // The caption is greyed when the button is disabled, matching what the style would have drawn.
    painter.setPen(
        option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(box, flags, text());
}
