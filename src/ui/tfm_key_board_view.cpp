/*
 * Builds the keypad dialog for a TFM_KEY_BOARD controller and passes all input to it. Pad buttons
 * send their own caption through press_key. Physical keys map to confirm, cancel or type. The
 * cancel button and closing the window both call cancel. The controller keeps the entered value:
 * the view copies shown_field() into the read-only field on each changed signal and accepts itself
 * on done.
 */
#include "ui/tfm_key_board_view.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/touch_style_view.h"

namespace {
constexpr int kKeyWidth = 96;
constexpr int kColumns = 4;
}  // namespace

TFM_KEY_BOARD_View::TFM_KEY_BOARD_View(TFM_KEY_BOARD& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    // Empty unless the value is a password, so in the plain case the style sheets set below change
    // nothing.
    const QString red = controller.password() ? QStringLiteral("color: #d00000;") : QString();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* prompt = new QLabel(controller.prompt(), this);
    prompt->setObjectName("lbl_prompt");
    prompt->setFont(touch_font(14, true));
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setWordWrap(true);
    prompt->setStyleSheet(red);
    layout->addWidget(prompt);

    field_ = new QLineEdit(this);
    field_->setObjectName("edt_value");
    field_->setFont(touch_font(20, true));
    field_->setAlignment(Qt::AlignCenter);
    field_->setReadOnly(true);
    // With no focus the field never edits itself, so every key press reaches this dialog's
    // keyPressEvent and goes through the controller.
    field_->setFocusPolicy(Qt::NoFocus);
    field_->setMinimumHeight(kTouchKeyHeight);
    layout->addWidget(field_);

    auto* pad = new QGridLayout;
    pad->setSpacing(4);
    const QList<QStringList>& rows = TFM_KEY_BOARD::rows();
    for (int row = 0; row < rows.size(); ++row) {
        // A row holding one key stretches it over all four columns; any other row puts one key in
        // each cell.
        const int span = rows[row].size() == 1 ? kColumns : 1;
        for (int column = 0; column < rows[row].size(); ++column) {
            const QString key = rows[row][column];
            QPushButton* button = touch_button(key, this, 20);
            button->setMinimumWidth(kKeyWidth);
            // Set once here: render only refreshes the field, so this state does not follow later
            // changes in the controller.
            button->setEnabled(controller.key_enabled(key));
            button->setStyleSheet(red);
            connect(button, &QPushButton::clicked, this, [this, key] { controller_.press_key(key); });
            pad->addWidget(button, row, column, 1, span);
        }
    }
    layout->addLayout(pad);
    // Escape's twin for a terminal with no keyboard: the prompt's answer is then its initial value.
    QPushButton* cancel = touch_button(QStringLiteral("Отмена"), this, 16);
    cancel->setObjectName("btn_cancel");
    connect(cancel, &QPushButton::clicked, &controller_, &TFM_KEY_BOARD::cancel);
    layout->addWidget(cancel);

    connect(&controller, &TFM_KEY_BOARD::changed, this, &TFM_KEY_BOARD_View::render);
    connect(&controller, &TFM_KEY_BOARD::done, this, [this] { accept(); });
    render();
}

void TFM_KEY_BOARD_View::render() {
    field_->setText(controller_.shown_field());
}

void TFM_KEY_BOARD_View::keyPressEvent(QKeyEvent* event) {
    // Handled keys return without calling QDialog's handler, so Enter and Escape never accept or
    // reject the dialog on their own.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            controller_.confirm();
            return;
        case Qt::Key_Escape:
            controller_.cancel();
            return;
        case Qt::Key_Backspace:
            controller_.type(kBackspace);
            return;
        default:
            break;
    }
    // Other keys may carry several characters or none; only printable ones are passed on, so
    // arrows and function keys do nothing.
    for (const QChar typed : event->text()) {
        if (typed.isPrint()) {
            controller_.type(typed);
        }
    }
}

void TFM_KEY_BOARD_View::closeEvent(QCloseEvent* event) {
    controller_.cancel();
    event->accept();
}
