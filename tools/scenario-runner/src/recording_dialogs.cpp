/*
 * Wraps the real widget dialogs so that the runner sees each prompt: every DialogService call
 * first sends a JSON message over the RunnerLink, then passes the same request to the
 * WidgetDialogs member and returns its answer unchanged. Dialogs go under the "dialog" key with a
 * "kind" of "message", "keypad", "keyboard" or "choice", and pop-ups go under their own "popup"
 * key. The message is sent before the modal window opens, so the runner already knows about the
 * prompt while the window waits for the scenario's next steps.
 */
#include "recording_dialogs.h"

#include <QJsonArray>
#include <QJsonObject>

#include "terminal_channel.h"

namespace {
// Copies the strings into a JSON array in the same order.
QJsonArray json_list(const QStringList& texts) {
    QJsonArray list;
    for (const QString& text : texts) {
        list.append(text);
    }
    return list;
}
}  // namespace

// All the message fields the runner may compare are sent: mode, the auto-close flag and delay, the
// sync warning and the sound.
bool RecordingDialogs::show_message(const message_request& request) {
    link_.send({{"dialog", QJsonObject{{"kind", "message"},
                                       {"text", request.text},
                                       {"mode", request.mode},
                                       {"auto_close", request.auto_close},
                                       {"close_after_ms", request.close_after_ms},
                                       {"sync_warning", request.sync_warning},
                                       {"sound", request.sound}}}});
    return shown_.show_message(request);
}

QString RecordingDialogs::ask_keypad(const keypad_request& request) {
    link_.send({{"dialog", QJsonObject{{"kind", "keypad"},
                                       {"text", request.prompt},
                                       {"password", request.password},
                                       {"initial", request.initial}}}});
    return shown_.ask_keypad(request);
}

QString RecordingDialogs::ask_text(const QString& title) {
    link_.send({{"dialog", QJsonObject{{"kind", "keyboard"}, {"text", title}}}});
    return shown_.ask_text(title);
}

// This is reported with the same "keyboard" kind as ask_text, so the runner sees the two calls
// alike.
std::optional<QString> RecordingDialogs::edit_text(const text_request& request) {
    link_.send({{"dialog", QJsonObject{{"kind", "keyboard"}, {"text", request.title}}}});
    return shown_.edit_text(request);
}

std::optional<int> RecordingDialogs::choose_row(const row_choice_request& request) {
    QJsonArray rows;
    for (const QStringList& row : request.rows) {
        rows.append(json_list(row));
    }
    // A choice with no caption is described by its column titles joined with " | ": columns Name
    // and Price give "Name | Price".
    link_.send({{"dialog", QJsonObject{{"kind", "choice"},
                                       {"text", request.caption.isEmpty() ? request.columns.join(" | ")
                                                                          : request.caption},
                                       {"columns", json_list(request.columns)},
                                       {"rows", rows}}}});
    return shown_.choose_row(request);
}

// Pop-ups carry a title beside the text and are sent under "popup", not "dialog", so they are kept
// apart from the dialogs the runner reads.
void RecordingDialogs::show_popup(const QString& title, const QString& text) {
    link_.send({{"popup", QJsonObject{{"title", title}, {"text", text}}}});
    shown_.show_popup(title, text);
}
