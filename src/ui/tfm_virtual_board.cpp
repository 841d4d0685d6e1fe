/*
 * Holds the state of the on-screen keyboard: the typed field, the language shown, the shift toggle
 * and the final result. Every visible change is announced through changed(). Key presses, language
 * switches and field edits are ignored once finish() has run, so accept() or close() sets result_
 * and emits done() at most once. Captions come from the interface dictionary, falling back to
 * Russian defaults. rows() builds each language's key layout on its first call.
 */
#include "ui/tfm_virtual_board.h"

#include "ui/interface_dictionary.h"

namespace {
// Dictionary group that every caption of this dialog is read from; the constructor asks for items
// 1 to 4 of it.
constexpr int kGroup = 10;

// Splits a row into one-character keys, so "ё12" gives "ё", "1" and "2"; each key is one QChar.
QStringList keys_of(const QString& row) {
    QStringList keys;
    for (const QChar c : row) {
        keys.append(QString(c));
    }
    return keys;
}

QList<QStringList> keyboard(std::initializer_list<const char*> rows) {
    QList<QStringList> keys;
    for (const char* row : rows) {
        keys.append(keys_of(QString::fromUtf8(row)));
    }
    // Every keyboard ends with the same shift, space and back-space row. press_key() recognises
    // these keys by these exact strings.
    keys.append(
        {TFM_VIRTUAL_BOARD::kShiftKey, TFM_VIRTUAL_BOARD::kSpaceKey, TFM_VIRTUAL_BOARD::kBackspaceKey});
    return keys;
}
}  // namespace

const QList<QStringList>& TFM_VIRTUAL_BOARD::rows(board_language language) {
    // Function-local statics are built on the first call and then shared by every board and view,
    // so the returned reference stays valid for the rest of the program.
    static const QList<QStringList> russian =
        keyboard({"ё1234567890-", "йцукенгшщзхъ", "фывапролджэ", "ячсмитьбю.,"});
    static const QList<QStringList> english =
        keyboard({"1234567890-", "qwertyuiop", "asdfghjkl@", "zxcvbnm.,_"});
    // Any value other than russian gets the English rows.
    return language == board_language::russian ? russian : english;
}

TFM_VIRTUAL_BOARD::TFM_VIRTUAL_BOARD(const QString& title, const interface_dictionary* dictionary,
                                     QObject* parent)
    : QObject(parent),
      title_(title),
      close_(dictionary_caption(dictionary, kGroup, 1, QStringLiteral("Закрыть"))),
      accept_(dictionary_caption(dictionary, kGroup, 3, QStringLiteral("Принять"))),
      russian_caption_(dictionary_caption(dictionary, kGroup, 2, QStringLiteral("Сменить язык: РУССКИЙ"))),
      english_caption_(dictionary_caption(dictionary, kGroup, 4, QStringLiteral("Сменить язык: АНГЛИСКИЙ"))) {
    // Without a dictionary the board keeps the Russian default, and so does any dictionary
    // language other than 1.
    if (dictionary != nullptr && dictionary->language() == 1) {
        language_ = board_language::english;
    }
}

QString TFM_VIRTUAL_BOARD::language_caption(board_language language) const {
    return language == board_language::russian ? russian_caption_ : english_caption_;
}

QString TFM_VIRTUAL_BOARD::key_caption(const QString& key) const {
    // The special keys keep their captions whether or not shift is on.
    if (key == kShiftKey || key == kSpaceKey || key == kBackspaceKey) {
        return key;
    }
    // With shift on, "й" is shown and typed as "Й". Typing a key does not release shift; only the
    // shift key toggles it.
    return shifted_ ? key.toUpper() : key;
}

void TFM_VIRTUAL_BOARD::set_field(const QString& text) {
    // An unchanged text emits nothing, so the view is not redrawn for it.
    if (finished_ || text == field_) {
        return;
    }
    field_ = text;
    emit changed();
}

void TFM_VIRTUAL_BOARD::press_key(const QString& key) {
    if (finished_) {
        return;
    }
    if (key == kShiftKey) {
        shifted_ = !shifted_;
        emit changed();
    } else if (key == kBackspaceKey) {
        // On an empty field size() - 1 is -1, for which left() returns the whole, empty, string.
        // set_field() then sees no change and sends no signal.
        set_field(field_.left(field_.size() - 1));
    } else if (key == kSpaceKey) {
        set_field(field_ + ' ');
    } else {
        // The key is appended as currently captioned, so with shift on "q" adds "Q".
        set_field(field_ + key_caption(key));
    }
}

void TFM_VIRTUAL_BOARD::switch_language() {
    if (finished_) {
        return;
    }
    // Only the language flips; the field and the shift state are kept.
    language_ = language_ == board_language::russian ? board_language::english : board_language::russian;
    emit changed();
}

void TFM_VIRTUAL_BOARD::set_captions(const QString& accept, const QString& close) {
    // An empty argument keeps the caption that came from the dictionary or its default.
    if (!accept.isEmpty()) {
        accept_ = accept;
    }
    if (!close.isEmpty()) {
        close_ = close;
    }
}

void TFM_VIRTUAL_BOARD::accept() {
    // The flag is set only while unfinished, so accept() after close() leaves accepted() false;
    // finish() then ignores the call.
    if (!finished_) {
        accepted_ = true;
    }
    finish(field_);
}

void TFM_VIRTUAL_BOARD::close() {
    finish(QString());
}

// Single exit point: the first call fixes result_ and emits done(), and any later call does
// nothing.
void TFM_VIRTUAL_BOARD::finish(const QString& result) {
    if (finished_) {
        return;
    }
    finished_ = true;
    result_ = result;
    emit done(result);
}
