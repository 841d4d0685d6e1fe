#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::ScriptedDialogs() { install_dialog_service(this); }

ScriptedDialogs::~ScriptedDialogs() {
    install_dialog_service(nullptr);
    for (const auto& left : answers_) {
        ADD_FAILURE() << "a queued answer was never asked for: " << left.expected.toStdString();
    }
}

void ScriptedDialogs::answer(bool yes, const QString& expected) { answers_.push_back({yes, expected}); }

bool ScriptedDialogs::show_message(const message_request& request) {
    shown_.append(request.text);
    requests_.push_back(request);
    if (request.mode != "dlg") {
        return true;
    }
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << request.text.toStdString();
        return false;
    }
    const queued next = answers_.front();
    answers_.pop_front();
    if (!next.expected.isEmpty() && !request.text.contains(next.expected)) {
        ADD_FAILURE() << "question \"" << request.text.toStdString() << "\" does not contain \""
                      << next.expected.toStdString() << "\"";
    }
    return next.yes;
}
