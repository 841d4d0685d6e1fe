/*
 * Turns a message_request into a question, a help box or a plain message. It also maps the
 * request's sound code. Views call press, press_enter, press_escape or press_close, and the timer
 * calls auto_close_elapsed. All of these end in finish, which records the result once and emits
 * done.
 */
#include "ui/tfm_message.h"

#include "ui/interface_dictionary.h"

namespace {
constexpr int kGroup = 9;
}  // namespace

// Text that is not a whole number gives none. Unlisted numbers also give none, for example "3".
message_sound message_sound_of(const QString& sound) {
    bool number = false;
    const int code = sound.trimmed().toInt(&number);
    if (!number) {
        return message_sound::none;
    }
    switch (code) {
        case 0:
            return message_sound::error;
        case 1:
        case 4:
            return message_sound::information;
        case 2:
            return message_sound::warning;
        case 5:
            return message_sound::question;
        case 6:
            return message_sound::beep;
        default:
            return message_sound::none;
    }
}

TFM_MESSAGE::TFM_MESSAGE(const message_request& request, const interface_dictionary* dictionary,
                         QObject* parent)
    : QObject(parent),
      request_(request),
      yes_(dictionary_caption(dictionary, kGroup, 1, QStringLiteral("Да"))),
      no_(dictionary_caption(dictionary, kGroup, 3, QStringLiteral("Нет"))),
      read_(dictionary_caption(dictionary, kGroup, 2, QStringLiteral("Прочитано"))),
      sync_line_(dictionary_caption(dictionary, kGroup, 4,
                                    QStringLiteral("* Не рекомендуется отменять синхронизацию, в этом случае "
                                                   "достоверность данных в базе не гарантируется."))) {
    // The help lines exist only in a dictionary; without one the help box holds the mode text alone.
    if (dictionary != nullptr) {
        // When only one line exists the other side of the newline is empty, for example
        // "\nsecond".
        const QString first = dictionary->entry(kGroup, 5);
        const QString second = dictionary->entry(kGroup, 6);
        if (!first.isEmpty() || !second.isEmpty()) {
            help_lines_ = first + "\n" + second;
        }
    }
    auto_close_.setSingleShot(true);
    connect(&auto_close_, &QTimer::timeout, this, &TFM_MESSAGE::auto_close_elapsed);
}

QStringList TFM_MESSAGE::buttons() const {
    return is_question() ? QStringList{yes_, no_} : QStringList{read_};
}

QString TFM_MESSAGE::help_text() const {
    if (!is_help()) {
        return QString();
    }
    return help_lines_.isEmpty() ? request_.mode : request_.mode + "\n\n" + help_lines_;
}

QString TFM_MESSAGE::sync_warning_text() const {
    return request_.sync_warning ? sync_line_ : QString();
}

void TFM_MESSAGE::shown() {
    // A zero or negative time never starts the timer, even when auto_close is set.
    if (request_.auto_close && request_.close_after_ms > 0) {
        auto_close_.start(request_.close_after_ms);
    }
}

void TFM_MESSAGE::press(const QString& button_caption) {
    // A press is matched by caption text. An unknown caption does nothing. If yes and no read the
    // same, the press counts as yes.
    if (is_question()) {
        if (button_caption == yes_) {
            finish(true);
        } else if (button_caption == no_) {
            finish(false);
        }
    } else if (button_caption == read_) {
        finish(true);
    }
}

void TFM_MESSAGE::press_enter() {
    // Enter agrees, even to a question.
    finish(true);
}

void TFM_MESSAGE::press_escape() {
    // Escape is ignored unless the message is a question.
    if (is_question()) {
        finish(false);
    }
}

void TFM_MESSAGE::press_close() {
    finish(!is_question());
}

void TFM_MESSAGE::auto_close_elapsed() {
    finish(!is_question());
}

void TFM_MESSAGE::finish(bool result) {
    // Only the first answer counts; later presses, the timer or a close leave the result
    // unchanged.
    if (finished_) {
        return;
    }
    // Stopping the timer keeps a late timeout from firing after a button answered.
    auto_close_.stop();
    finished_ = true;
    result_ = result;
    emit done(result);
}
