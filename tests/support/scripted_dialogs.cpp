/*
 * Implements the scripted dialog double on per-kind answer queues. Each dialog call appends its
 * visible text to shown_, logs its request where the kind has a log, and pops the front answer
 * through take(). take() reports an empty queue, or a text lacking the expected fragment, as a
 * non-fatal test failure. Construction installs the object as the dialog service; destruction
 * uninstalls it and reports every answer still queued.
 */
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {
// Reports one non-fatal failure per leftover entry, naming its kind and the fragment it expected,
// which prints empty for an answer queued without one.
template <typename Answers>
void fail_on_leftovers(const Answers& answers, const char* kind) {
    for (const auto& left : answers) {
        ADD_FAILURE() << "a queued " << kind
                      << " answer was never asked for: " << left.expected.toStdString();
    }
}

// With no caption the columns stand in, e.g. columns {"No", "Name"} give "No | Name".
QString row_choice_text(const row_choice_request& request) {
    return request.caption.isEmpty() ? request.columns.join(" | ") : request.caption;
}
}  // namespace

ScriptedDialogs::ScriptedDialogs() {
    install_dialog_service(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    // Uninstalled first; the leftover queues are then reported in a fixed order of kinds.
    install_dialog_service(nullptr);
    fail_on_leftovers(answers_, "question");
    fail_on_leftovers(keypad_answers_, "keypad");
    fail_on_leftovers(text_answers_, "text keyboard");
    fail_on_leftovers(edit_answers_, "text edit");
    fail_on_leftovers(row_answers_, "row choice");
}

void ScriptedDialogs::answer(bool yes, const QString& expected) {
    answers_.push_back({yes, expected});
}

void ScriptedDialogs::answer_keypad(const QString& text, const QString& expected) {
    keypad_answers_.push_back({text, expected});
}

void ScriptedDialogs::answer_text(const QString& text, const QString& expected) {
    text_answers_.push_back({text, expected});
}

void ScriptedDialogs::answer_edit(std::optional<QString> text, const QString& expected) {
    edit_answers_.push_back({std::move(text), expected});
}

void ScriptedDialogs::answer_row(std::optional<int> row, const QString& expected) {
    row_answers_.push_back({row, expected});
}

// Only the records are cleared; queued answers stay and the destructor still checks them.
void ScriptedDialogs::forget() {
    shown_.clear();
    requests_.clear();
    keypad_requests_.clear();
    row_requests_.clear();
    text_requests_.clear();
    popups_.clear();
}

template <typename Answer>
std::optional<Answer> ScriptedDialogs::take(std::deque<queued<Answer>>& answers, const char* kind,
                                            const QString& text, const QString& searched) {
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << kind << ": " << text.toStdString();
        return std::nullopt;
    }
    // The entry is popped before the check, so a mismatched answer is still used up and the next
    // dialog of its kind takes the one after it.
    const queued<Answer> next = answers.front();
    answers.pop_front();
    // Example: text "Delete order 42?" with expected "order" passes, while expected "Remove" fails
    // the test yet its queued answer is still returned.
    if (!next.expected.isEmpty() && !(searched.isNull() ? text : searched).contains(next.expected)) {
        ADD_FAILURE() << kind << " \"" << text.toStdString() << "\" does not contain \""
                      << next.expected.toStdString() << "\"";
    }
    return next.answer;
}

bool ScriptedDialogs::show_message(const message_request& request) {
    shown_.append(request.text);
    requests_.push_back(request);
    // Only mode "dlg" consumes an answer; any other mode returns true and leaves the question
    // queue untouched, and an unexpected question counts as declined.
    if (request.mode != "dlg") {
        return true;
    }
    return take(answers_, "question", request.text).value_or(false);
}

QString ScriptedDialogs::ask_keypad(const keypad_request& request) {
    shown_.append(request.prompt);
    keypad_requests_.push_back(request);
    // An unexpected keypad answers as if cancelled.
    return take(keypad_answers_, "keypad", request.prompt).value_or(request.initial);
}

QString ScriptedDialogs::ask_text(const QString& title) {
    shown_.append(title);
    return take(text_answers_, "text keyboard", title).value_or(QString());
}

std::optional<QString> ScriptedDialogs::edit_text(const text_request& request) {
    // With no edit answer queued the call goes to the base class, and nothing is recorded here.
    if (edit_answers_.empty()) {
        return DialogService::edit_text(request);
    }
    shown_.append(request.title);
    text_requests_.push_back(request);
    const std::optional<std::optional<QString>> edited = take(edit_answers_, "text edit", request.title);
    // The outer optional is empty only when take() found no answer; otherwise the queued inner
    // value, text or none, is returned.
    return edited ? *edited : std::nullopt;
}

std::optional<int> ScriptedDialogs::choose_row(const row_choice_request& request) {
    const QString text = row_choice_text(request);
    shown_.append(text);
    row_requests_.push_back(request);
    // Unlike the recorded text, this always holds the caption and every column, so expected may
    // match any of them: caption "Tables" with columns {"No", "Name"} gives "Tables | No | Name".
    const QString searched = request.caption + " | " + request.columns.join(" | ");
    const std::optional<std::optional<int>> row = take(row_answers_, "row choice", text, searched);
    return row ? *row : std::nullopt;
}

void ScriptedDialogs::show_popup(const QString& title, const QString& text) {
    // Popups take no answer and do not enter shown_.
    popups_.push_back({title, text});
}
