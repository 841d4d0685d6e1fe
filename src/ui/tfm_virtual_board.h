#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class interface_dictionary;

enum class board_language { russian, english };

// The on-screen text keyboard: one of two touch keyboards, Russian or English, types into an empty
// field. "Принять" or Enter gives the field's text; "Закрыть" or Escape gives an empty text.
class TFM_VIRTUAL_BOARD : public QObject {
    Q_OBJECT
public:
    static inline const QString kShiftKey = QStringLiteral("⇧");
    static inline const QString kBackspaceKey = QStringLiteral("⌫");
    static inline const QString kSpaceKey = QStringLiteral("Пробел");
    // The keys of a keyboard row by row, lower case; the last row holds the shift, space and back-space.
    static const QList<QStringList>& rows(board_language language);

    // Starts on the English keyboard only when a dictionary is loaded with the English language.
    TFM_VIRTUAL_BOARD(const QString& title, const interface_dictionary* dictionary,
                      QObject* parent = nullptr);

    QString caption() const { return QStringLiteral("Виртуальная клавиатура"); }
    QString title() const { return title_; }
    QString close_caption() const { return close_; }
    QString accept_caption() const { return accept_; }
    // The language button names the keyboard now shown.
    QString language_caption() const { return language_caption(language_); }
    QString language_caption(board_language language) const;
    board_language language() const { return language_; }
    bool shifted() const { return shifted_; }
    // A key's caption as shown now: letters follow the shift.
    QString key_caption(const QString& key) const;

    QString field() const { return field_; }
    // Typing on the real keyboard edits the field directly.
    void set_field(const QString& text);
    void press_key(const QString& key);
    void switch_language();
    void accept();
    void close();

    // Captions of a dialog of its own in place of "Принять" and "Закрыть"; an empty one keeps the default.
    void set_captions(const QString& accept, const QString& close);
    // A password's field is shown masked.
    void set_password(bool password) { password_ = password; }
    bool password() const { return password_; }

    bool finished() const { return finished_; }
    // True when the text was accepted ("Принять" or Enter), even an empty one.
    bool accepted() const { return accepted_; }
    QString result() const { return result_; }

signals:
    void changed();
    void done(const QString& result);

private:
    void finish(const QString& result);

    QString title_;
    QString close_;
    QString accept_;
    QString russian_caption_;
    QString english_caption_;
    board_language language_ = board_language::russian;
    bool shifted_ = false;
    QString field_;
    bool password_ = false;
    bool finished_ = false;
    bool accepted_ = false;
    QString result_;
};
