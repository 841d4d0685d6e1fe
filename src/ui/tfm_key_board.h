#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

#include "ui/dialogs.h"

// What a character typed into the keypad's field does.
enum class typed_key {
    pass,    // goes into the field (Backspace deletes the last character)
    refuse,  // ignored
    weigh,   // fills the field with the scale's weight
};

inline constexpr QChar kBackspace = QChar(0x08);

// Password mode lets everything through. Number mode lets through digits, Backspace and
// ! # % & ; = ? @ ^; with decimals one "." or "," while the field holds neither, and "*" weighs.
typed_key keypad_filter(QChar typed, const QString& field, bool password, bool decimals);

// Confirmed: the field as typed in password mode; in number mode the field with "," made "." or, when
// empty, the initial text. Cancelled: the initial text.
QString keypad_result(bool confirmed, const QString& field, const keypad_request& request);

// The shared keypad for quantities, amounts, percents, codes and passwords.
class TFM_KEY_BOARD : public QObject {
    Q_OBJECT
public:
    static inline const QString kClearKey = QStringLiteral("C");
    static inline const QString kWeightKey = QStringLiteral("Вес");
    static inline const QString kConfirmKey = QStringLiteral("Подтвердить");
    // The pad row by row; "Подтвердить" fills the last row.
    static const QList<QStringList>& rows();

    // `weigh` reads the scale; the program passes read_scale_weight.
    TFM_KEY_BOARD(const keypad_request& request, std::function<QString()> weigh, QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Клавиатура"); }
    QString prompt() const { return request_.prompt; }
    bool password() const { return request_.password; }
    QString field() const { return field_; }
    // The field as shown: one "*" per character in password mode.
    QString shown_field() const;
    // "/", "-" and "+" work only in password mode.
    bool key_enabled(const QString& key) const;

    // A character typed on the keyboard, through the filter.
    void type(QChar typed);
    // A key of the pad: a character key types its character, the others do their action.
    void press_key(const QString& key);
    void clear();
    void weigh();
    void confirm();
    void cancel();

    bool finished() const { return finished_; }
    QString result() const { return result_; }

signals:
    void changed();
    void done(const QString& result);

private:
    void set_field(const QString& text);
    void finish(bool confirmed);

    keypad_request request_;
    std::function<QString()> weigh_;
    QString field_;
    bool finished_ = false;
    QString result_;
};
