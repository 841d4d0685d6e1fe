#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include "ui/dialogs.h"

class interface_dictionary;

enum class message_sound { none, error, information, warning, question, beep };

// "0" error beep, "1" and "4" information, "2" warning, "5" question, "6" plain beep, anything else none.
message_sound message_sound_of(const QString& sound);

// The shared message dialog: a yes/no question in mode "dlg", a help box when the mode contains
// "HELP", otherwise a plain message that is read. Captions come from the interface dictionary when
// one is loaded, read anew for every message.
class TFM_MESSAGE : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeight = 300;
    static constexpr int kHelpHeight = 530;

    TFM_MESSAGE(const message_request& request, const interface_dictionary* dictionary,
                QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("ВНИМАНИЕ!"); }
    QString text() const { return request_.text; }
    bool is_question() const { return request_.mode == "dlg"; }
    bool is_help() const { return !is_question() && request_.mode.contains("HELP"); }
    int height() const { return is_help() ? kHelpHeight : kHeight; }
    // Button captions, left to right: "Да", "Нет" for a question, otherwise "Прочитано".
    QStringList buttons() const;
    QString yes_caption() const { return yes_; }
    QString no_caption() const { return no_; }
    QString read_caption() const { return read_; }
    // The help box: the mode text, an empty line and the dictionary's two help lines; empty unless help.
    QString help_text() const;
    // Empty unless the sync warning was asked for.
    QString sync_warning_text() const;
    message_sound sound() const { return message_sound_of(request_.sound); }

    // Starts the auto-close timer when the message closes itself.
    void shown();
    const QTimer& auto_close_timer() const { return auto_close_; }
    // The auto-close time is up: nobody answered, so a question counts as "Нет".
    void auto_close_elapsed();

    void press(const QString& button_caption);
    void press_enter();
    void press_escape();
    // The window was closed without a button: a question counts as "Нет".
    void press_close();

    bool finished() const { return finished_; }
    bool result() const { return result_; }

signals:
    void done(bool result);

private:
    void finish(bool result);

    message_request request_;
    QString yes_;
    QString no_;
    QString read_;
    QString sync_line_;
    QString help_lines_;
    QTimer auto_close_;
    bool finished_ = false;
    bool result_ = false;
};
