#pragma once

#include <QStringList>
#include <deque>
#include <vector>

#include "ui/dialogs.h"

// The dialog double: questions ("dlg") take the queued answers in order, an unexpected question fails
// the test and prints its text, and every text shown is recorded for exact assertions. Installs itself
// for its lifetime.
class ScriptedDialogs : public DialogService {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queues the answer to the next question; when `expected` is given the question must contain it.
    void answer(bool yes, const QString& expected = QString());
    bool show_message(const message_request& request) override;

    QStringList shown() const { return shown_; }
    const std::vector<message_request>& requests() const { return requests_; }
    bool was_shown(const QString& text) const { return shown_.contains(text); }
    void forget() {
        shown_.clear();
        requests_.clear();
    }

private:
    struct queued {
        bool yes;
        QString expected;
    };
    std::deque<queued> answers_;
    QStringList shown_;
    std::vector<message_request> requests_;
};
