#pragma once

#include <QWidget>

#include "ui/dialogs.h"
#include "ui/widget_dialogs_view.h"

class RunnerLink;

// The terminal's prompts under a scenario: every dialog is reported to the runner as it opens and is
// then shown in its real modal window, where the scenario's next steps answer it.
class RecordingDialogs : public DialogService {
public:
    explicit RecordingDialogs(RunnerLink& link) : link_(link) {}

    void set_main_window(QWidget* window) { shown_.set_main_window(window); }

    bool show_message(const message_request& request) override;
    QString ask_keypad(const keypad_request& request) override;
    QString ask_text(const QString& title) override;
    std::optional<QString> edit_text(const text_request& request) override;
    std::optional<int> choose_row(const row_choice_request& request) override;
    void show_popup(const QString& title, const QString& text) override;

private:
    RunnerLink& link_;
    WidgetDialogs shown_;
};
