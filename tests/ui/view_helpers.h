#pragma once

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// The visible buttons of a window, by caption, in creation order.
inline QStringList visible_captions(const QWidget* window) {
    QStringList captions;
    for (const QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isVisible()) {
            captions.append(button->text());
        }
    }
    return captions;
}

// The one visible button with this caption; fails the test when there is none or several.
inline QPushButton* button_with(const QWidget* window, const QString& caption) {
    QPushButton* found = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text() == caption) {
            EXPECT_EQ(found, nullptr) << "two buttons \"" << caption.toStdString() << "\"";
            found = button;
        }
    }
    EXPECT_NE(found, nullptr) << "no button \"" << caption.toStdString() << "\"";
    return found;
}

// A key press delivered the way the platform delivers it: to the focused widget, or to `window`
// when nothing inside has the focus; ignored events travel up to the parents.
inline void press_key(QWidget* window, int key, const QString& text = QString()) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
}

inline void type_keys(QWidget* window, const QString& text) {
    for (const QChar c : text) {
        press_key(window, 0, QString(c));
    }
}
