#pragma once

#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "ui/dialogs.h"

// The dialog double. Questions ("dlg"), keypad prompts, text keyboards and row choices each take the
// answers queued for their kind, in order; a prompt with no answer queued fails the test and prints
// its text. Every dialog shown is recorded in order for exact assertions. Installs itself for its
// lifetime; an answer left unused fails the test.
class ScriptedDialogs : public DialogService {
public:
    struct popup {
        QString title;
        QString text;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queues the answer to the next question; when `expected` is given the question must contain it.
    void answer(bool yes, const QString& expected = QString());
    // Queues what the operator types on the next keypad; `expected` must be in its prompt.
    void answer_keypad(const QString& text, const QString& expected = QString());
    // Queues what the operator accepts on the next text keyboard (empty: closed); `expected` must be
    // in its title.
    void answer_text(const QString& text, const QString& expected = QString());
    // Queues the outcome of the next text edit: the accepted text (which may be empty), or none when the
    // keyboard was closed; `expected` must be in its title. Without one queued, an edit takes the next
    // text keyboard answer, an empty one meaning "closed".
    void answer_edit(std::optional<QString> text, const QString& expected = QString());
    // Queues the row chosen in the next row choice (none: cancelled); `expected` must be in its
    // caption or one of its column titles.
    void answer_row(std::optional<int> row, const QString& expected = QString());

    bool show_message(const message_request& request) override;
    QString ask_keypad(const keypad_request& request) override;
    QString ask_text(const QString& title) override;
    std::optional<QString> edit_text(const text_request& request) override;
    std::optional<int> choose_row(const row_choice_request& request) override;
    void show_popup(const QString& title, const QString& text) override;

    // One line per dialog, in order: a message's text, a keypad's prompt, a text keyboard's title, a
    // row choice's caption (or its column titles joined by " | " when it has none).
    QStringList shown() const { return shown_; }
    const std::vector<message_request>& requests() const { return requests_; }
    const std::vector<keypad_request>& keypad_requests() const { return keypad_requests_; }
    const std::vector<row_choice_request>& row_requests() const { return row_requests_; }
    const std::vector<text_request>& text_requests() const { return text_requests_; }
    const std::vector<popup>& popups() const { return popups_; }
    bool was_shown(const QString& text) const { return shown_.contains(text); }
    void forget();

private:
    template <typename Answer>
    struct queued {
        Answer answer;
        QString expected;
    };
    template <typename Answer>
    // The next answer of a kind; `expected` is looked for in `searched`, or in `text` when null.
    static std::optional<Answer> take(std::deque<queued<Answer>>& answers, const char* kind,
                                      const QString& text, const QString& searched = QString());

    std::deque<queued<bool>> answers_;
    std::deque<queued<QString>> keypad_answers_;
    std::deque<queued<QString>> text_answers_;
    std::deque<queued<std::optional<QString>>> edit_answers_;
    std::deque<queued<std::optional<int>>> row_answers_;
    QStringList shown_;
    std::vector<message_request> requests_;
    std::vector<keypad_request> keypad_requests_;
    std::vector<row_choice_request> row_requests_;
    std::vector<text_request> text_requests_;
    std::vector<popup> popups_;
};
