#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the operator does on the screen and what a scenario looks at there. Everything happens in the
// front window: the modal window that waits for the operator, else the main screen. Each function
// returns an empty text on success, else what went wrong in the operator's terms.
namespace screen_steps {

// The window the operator faces now: the active modal window, else `main_window`.
QWidget* front_window(QWidget* main_window);
// "the main screen", "\"Авторизация\"", "\"ВНИМАНИЕ!\" (message: ...)" for failure texts.
QString describe(QWidget* window);

QString press(QWidget* window, const QString& control);
// The code pad's keys, one per character, then "Подтвердить".
QString pad(QWidget* window, const QString& code);
QString touch(QWidget* window, const QString& text);
// Types into the field (object name or hint), or with an empty field into the focused control.
QString type_text(QWidget* window, const QString& field, const QString& text);
QString press_key(QWidget* window, const QString& key);
// A button of the open message.
QString answer(QWidget* window, const QString& caption);
// The open keypad: its keys (the keyboard for characters without a key), then "Подтвердить";
// "cancel" closes it with Escape.
QString keypad(QWidget* window, const QString& text);
// The open text keyboard: the text typed into its field, then "Принять"; "close" presses "Закрыть".
QString keyboard(QWidget* window, const QString& text);

// The screen as the operator sees it (the main window with the windows over it) saved as NAME.png in
// `folder`; nothing without a folder.
QString screenshot(QWidget* main_window, const QString& name, const QString& folder);

// `words` are the step's words after "expect" (for instance {"text", "lbl_outlet", "..."}).
QString expect(QWidget* window, const QStringList& words);

}  // namespace screen_steps
