#include "ui/touch_style_view.h"

#include <QKeyEvent>
#include <QPushButton>

QFont touch_font(int point_size, bool bold) {
    QFont font(QStringLiteral("Arial"), point_size);
    font.setBold(bold);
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
