#pragma once

#include <QObject>
#include <QPointer>

#include "ui/dialogs.h"
#include "ui/tfm_popup.h"

class QWidget;

// The program's dialog service: each prompt is its controller shown in its modal window; pop-ups
// stack over the main screen.
class WidgetDialogs : public QObject, public DialogService {
    Q_OBJECT
public:
    // The pop-ups stack over this window; until one is set, over the primary screen.
    void set_main_window(QWidget* window) { main_window_ = window; }

    bool show_message(const message_request& request) override;
    QString ask_keypad(const keypad_request& request) override;
    QString ask_text(const QString& title) override;
    std::optional<QString> edit_text(const text_request& request) override;
    std::optional<int> choose_row(const row_choice_request& request) override;
    void show_popup(const QString& title, const QString& text) override;

private:
    QRect main_screen() const;

    QPointer<QWidget> main_window_;
    popup_stack popups_;
};
