/*
 * Shows a TFM_VIRTUAL_BOARD as a modal dialog. Both keyboards are built up front and only the
 * current language's one is visible, so switching language never rebuilds buttons. Every button
 * and the line edit forward straight to the controller. The controller's changed() signal redraws
 * the field, key captions, shift state and language button through render(). done(), from either
 * accept or close, ends the dialog. The controller is held by reference and must outlive the view.
 * Password mode and the two button captions are read once in the constructor, so they must be set
 * before it runs.
 */
#include "ui/tfm_virtual_board_view.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kKeyWidth = 64;
// The space key is as wide as five ordinary keys: 5 × 64 = 320 pixels.
constexpr int kSpaceWidth = 5 * kKeyWidth;
// Added to the wider language caption so the text does not touch the button's edges.
constexpr int kCaptionPadding = 40;
}  // namespace

TFM_VIRTUAL_BOARD_View::TFM_VIRTUAL_BOARD_View(TFM_VIRTUAL_BOARD& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    if (!controller.title().isEmpty()) {
        auto* title = new QLabel(controller.title(), this);
        title->setObjectName("lbl_title");
        title->setFont(touch_font(14, true));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
    }

    field_ = new QLineEdit(this);
    field_->setObjectName("edt_text");
    field_->setFont(touch_font(18));
    // The field is eight pixels shorter than a key: 64 - 8 = 56.
    field_->setMinimumHeight(kTouchKeyHeight - 8);
    // Read only here, so set_password() after construction has no effect on the field.
    if (controller.password()) {
        field_->setEchoMode(QLineEdit::Password);
    }
    // textEdited fires for user typing but not for setText(), so physical-keyboard input reaches
    // the controller without render()'s own updates being sent back.
    connect(field_, &QLineEdit::textEdited, &controller, &TFM_VIRTUAL_BOARD::set_field);
    layout->addWidget(field_);

    // Both keyboards are added to the layout; render() hides the one not in use.
    russian_ = build_keyboard(board_language::russian);
    english_ = build_keyboard(board_language::english);
    layout->addWidget(russian_);
    layout->addWidget(english_);

    auto* bottom = new QHBoxLayout;
    language_ = touch_button(controller.language_caption(), this, 14);
    language_->setObjectName("btn_language");
    // Wide enough for the caption of either keyboard, so switching does not move the buttons.
    const QFontMetrics metrics = language_->fontMetrics();
    language_->setMinimumWidth(
        qMax(metrics.horizontalAdvance(controller.language_caption(board_language::russian)),
             metrics.horizontalAdvance(controller.language_caption(board_language::english))) +
        kCaptionPadding);
    connect(language_, &QPushButton::clicked, &controller, &TFM_VIRTUAL_BOARD::switch_language);
    bottom->addWidget(language_);
    bottom->addStretch();
    for (const auto& [caption, action] :
         {std::pair{controller.close_caption(), &TFM_VIRTUAL_BOARD::close},
          std::pair{controller.accept_caption(), &TFM_VIRTUAL_BOARD::accept}}) {
        QPushButton* button = touch_button(caption, this);
        button->setMinimumWidth(kTouchButtonWidth);
        connect(button, &QPushButton::clicked, &controller, action);
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);

    connect(&controller, &TFM_VIRTUAL_BOARD::changed, this, &TFM_VIRTUAL_BOARD_View::render);
    // Accept and close both end in done(), so either one finishes the dialog through
    // QDialog::accept(). Callers tell them apart by the controller, not by what exec() returns.
    connect(&controller, &TFM_VIRTUAL_BOARD::done, this, [this] { accept(); });
    // The window keeps the width of the wider keyboard whichever is shown.
    setMinimumWidth(qMax(russian_->sizeHint().width(), english_->sizeHint().width()) +
                    layout->contentsMargins().left() + layout->contentsMargins().right());
    // The first render hides the other language's keyboard and shows any text already in the
    // controller's field.
    render();
    // Keys never take focus, so physical typing keeps going into the field.
    field_->setFocus();
}

QWidget* TFM_VIRTUAL_BOARD_View::build_keyboard(board_language language) {
    auto* keyboard = new QWidget(this);
    auto* rows = new QVBoxLayout(keyboard);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const QStringList& row : TFM_VIRTUAL_BOARD::rows(language)) {
        auto* keys = new QHBoxLayout;
        keys->setSpacing(4);
        keys->addStretch();
        for (const QString& key : row) {
            QPushButton* button = touch_button(key, keyboard, 18);
            // Only the space key is wide; every other key, shift and back-space included, is 64
            // pixels.
            button->setFixedWidth(key == TFM_VIRTUAL_BOARD::kSpaceKey ? kSpaceWidth : kKeyWidth);
            // Only shift is checkable, which is how render() finds the button that should mirror
            // the shift state.
            button->setCheckable(key == TFM_VIRTUAL_BOARD::kShiftKey);
            // The lambda captures the lower-case key from rows(), not the caption shown;
            // press_key() applies the shift itself.
            connect(button, &QPushButton::clicked, this, [this, key] { controller_.press_key(key); });
            // keys_ holds the buttons of both keyboards, so render() updates hidden keys too and
            // switching language shows them current.
            keys_.append({button, key});
            keys->addWidget(button);
        }
        keys->addStretch();
        rows->addLayout(keys);
    }
    return keyboard;
}

void TFM_VIRTUAL_BOARD_View::render() {
    // The text is written only when it differs, so the line edit and its cursor are left alone
    // while the user types.
    if (field_->text() != controller_.field()) {
        field_->setText(controller_.field());
    }
    const bool russian = controller_.language() == board_language::russian;
    russian_->setVisible(russian);
    english_->setVisible(!russian);
    language_->setText(controller_.language_caption());
    // Captions follow the shift on every key. Special keys keep their text because key_caption()
    // returns them unchanged.
    for (const auto& [button, key] : keys_) {
        button->setText(controller_.key_caption(key));
        if (button->isCheckable()) {
            button->setChecked(controller_.shifted());
        }
    }
}

void TFM_VIRTUAL_BOARD_View::keyPressEvent(QKeyEvent* event) {
    // Enter accepts and Escape closes through the controller. This intercepts QDialog's own Escape
    // handling, and any other key falls through to QDialog.
    if (!dialog_key(
            event, [this] { controller_.accept(); }, [this] { controller_.close(); })) {
        QDialog::keyPressEvent(event);
    }
}

void TFM_VIRTUAL_BOARD_View::closeEvent(QCloseEvent* event) {
    // Closing the window counts as "Закрыть". If the board has already finished, close() does
    // nothing and the earlier result stands.
    controller_.close();
    event->accept();
}
