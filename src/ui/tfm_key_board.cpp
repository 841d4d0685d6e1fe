/*
 * Implements the keypad model. Every character, whether typed or from a pad key, goes through
 * keypad_filter, which accepts it, refuses it or turns it into a weighing; field changes go
 * through set_field, which emits changed only when the text really differs. confirm and cancel
 * finish just once: keypad_result computes the answer, done carries it, and the field stays fixed
 * from then on.
 */
#include "ui/tfm_key_board.h"

namespace {
bool is_plain_digit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool is_decimal_separator(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}
}  // namespace

typed_key keypad_filter(QChar typed, const QString& field, bool password, bool decimals) {
    if (password) {
        return typed_key::pass;
    }
    // In number mode digits, Backspace and these symbols pass even without decimals.
    if (is_plain_digit(typed) || typed == kBackspace || QStringLiteral("!#%&;=?@^").contains(typed)) {
        return typed_key::pass;
    }
    if (!decimals) {
        return typed_key::refuse;
    }
    // "*" weighs only with decimals; without them it was already refused above.
    if (typed == QLatin1Char('*')) {
        return typed_key::weigh;
    }
    // One separator at most: with "12" a "," passes, with "1.5" a further "." is refused.
    if (is_decimal_separator(typed) && !field.contains(QLatin1Char('.')) &&
        !field.contains(QLatin1Char(','))) {
        return typed_key::pass;
    }
    return typed_key::refuse;
}

QString keypad_result(bool confirmed, const QString& field, const keypad_request& request) {
    if (!confirmed) {
        return request.initial;
    }
    if (request.password) {
        return field;
    }
    // A number field confirmed empty answers with the initial text rather than an empty one.
    if (field.isEmpty()) {
        return request.initial;
    }
    // A comma becomes a point: "1,5" is answered as "1.5".
    return QString(field).replace(QLatin1Char(','), QLatin1Char('.'));
}

const QList<QStringList>& TFM_KEY_BOARD::rows() {
    static const QList<QStringList> pad{
        {"7", "8", "9", kClearKey},
        {"4", "5", "6", kWeightKey},
        {"1", "2", "3", "/"},
        {"0", ".", "-", "+"},
        {kConfirmKey},
    };
    return pad;
}

TFM_KEY_BOARD::TFM_KEY_BOARD(const keypad_request& request, std::function<QString()> weigh, QObject* parent)
    : QObject(parent), request_(request), weigh_(std::move(weigh)) {}

QString TFM_KEY_BOARD::shown_field() const {
    return request_.password ? QString(field_.size(), QLatin1Char('*')) : field_;
}

bool TFM_KEY_BOARD::key_enabled(const QString& key) const {
    // These three keys stay disabled in number mode, where the filter would refuse them anyway.
    if (key == "/" || key == "-" || key == "+") {
        return request_.password;
    }
    return true;
}

void TFM_KEY_BOARD::type(QChar typed) {
    switch (keypad_filter(typed, field_, request_.password, request_.decimals)) {
        case typed_key::pass:
            // Backspace on "123" leaves "12"; on an empty field left(-1) returns the whole empty
            // string, so set_field sees no change.
            set_field(typed == kBackspace ? field_.left(field_.size() - 1) : field_ + typed);
            break;
        case typed_key::weigh:
            weigh();
            break;
        case typed_key::refuse:
            break;
    }
}

void TFM_KEY_BOARD::press_key(const QString& key) {
    if (!key_enabled(key)) {
        return;
    }
    if (key == kClearKey) {
        clear();
    } else if (key == kWeightKey) {
        weigh();
    } else if (key == kConfirmKey) {
        confirm();
    } else if (key.size() == 1) {
        // A pad key types its character the way the keyboard would, so both obey the same filter.
        type(key.front());
    }
}

void TFM_KEY_BOARD::clear() {
    set_field(QString());
}

void TFM_KEY_BOARD::weigh() {
    // Without a weigh function the field becomes "0", the same answer as having no scale reader.
    set_field(weigh_ ? weigh_() : QStringLiteral("0"));
}

void TFM_KEY_BOARD::confirm() {
    finish(true);
}

void TFM_KEY_BOARD::cancel() {
    finish(false);
}

void TFM_KEY_BOARD::set_field(const QString& text) {
    // After finishing, the field no longer changes; the same text again raises no changed signal.
    if (finished_ || text == field_) {
        return;
    }
    field_ = text;
    emit changed();
}

void TFM_KEY_BOARD::finish(bool confirmed) {
    // A second confirm or cancel is ignored, so the result of the first one stands.
    if (finished_) {
        return;
    }
    finished_ = true;
    result_ = keypad_result(confirmed, field_, request_);
    emit done(result_);
}
