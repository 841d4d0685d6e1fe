/*
 * Builds the payment dialog over a TFM_PAY_FORM. The type list, the amount field, the on-screen
 * keypad and the five action buttons all call the controller. Each changed signal rerenders every
 * widget from its getters and button states. Physical keys pass through the controller's key
 * bindings before typing into the amount, and done ends the dialog as Accepted or Rejected.
 */
#include "payment/tfm_pay_form_view.h"

#include <functional>

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/key_bindings.h"
#include "ui/tfm_key_board.h"
#include "ui/touch_style_view.h"

namespace {
// The keypad, row by row: digits, the decimal point and the clear key.
const char* const kKeys[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", ".", "0", "C"};
// kKeys fills the grid three per row, so "." at position 9 lands in row 3, column 0, and "C" at
// position 11 lands in row 3, column 2.
constexpr int kKeyColumns = 3;

QLabel* caption_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(touch_font(14, true));
    return label;
}
}  // namespace

TFM_PAY_FORM_View::TFM_PAY_FORM_View(TFM_PAY_FORM& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    types_ = new QComboBox(this);
    types_->setObjectName("cmb_types");
    types_->setFont(touch_font(16));
    types_->setMinimumHeight(48);
    // Types are chosen by touch: keys typed on a keyboard belong to the amount, not to the list.
    types_->setFocusPolicy(Qt::NoFocus);
    // With no types, the list shows a single "ОШИБКА" row; picking it is ignored by select_type's
    // range check.
    if (controller.types().isEmpty()) {
        types_->addItem(QStringLiteral("ОШИБКА"));
    }
    for (const TFM_PAY_FORM::type_entry& type : controller.types()) {
        types_->addItem(type.name);
    }
    // activated fires only on a user's pick, so rendering current() never calls select_type back.
    connect(types_, &QComboBox::activated, this, [this](int index) { controller_.select_type(index); });
    layout->addWidget(types_);

    auto* due_row = new QHBoxLayout;
    due_row->addWidget(caption_label(QStringLiteral("К оплате:"), this));
    due_ = caption_label(QString(), this);
    due_->setObjectName("lbl_due");
    due_row->addWidget(due_, 1);
    layout->addLayout(due_row);

    layout->addWidget(caption_label(QStringLiteral("Введите сумму от клиента"), this));
    auto* amount_row = new QHBoxLayout;
    amount_ = new QLineEdit(this);
    amount_->setObjectName("edt_result");
    amount_->setFont(touch_font(20, true));
    amount_->setReadOnly(true);
    // The field is read-only and unfocusable, so the amount changes only through type_key and the
    // controller's checks apply to every character.
    amount_->setFocusPolicy(Qt::NoFocus);
    amount_->setMinimumHeight(kTouchKeyHeight);
    amount_row->addWidget(amount_, 1);
    QPushButton* back = touch_button(QStringLiteral("←"), this, 20);
    back->setObjectName("btn_back");
    connect(back, &QPushButton::clicked, this, [this] { controller_.keypad_back(); });
    // The back key joins keypad_, so it is locked together with the keypad.
    keypad_.append(back);
    amount_row->addWidget(back);
    layout->addLayout(amount_row);

    auto* pad = new QGridLayout;
    pad->setSpacing(4);
    int position = 0;
    for (const char* key : kKeys) {
        const QString caption = QString::fromUtf8(key);
        QPushButton* button = touch_button(caption, this, 20);
        // Keys are told apart by caption, and a digit's caption converts to its value.
        connect(button, &QPushButton::clicked, this, [this, caption] {
            if (caption == "C") {
                controller_.keypad_clear();
            } else if (caption == ".") {
                controller_.keypad_decimal();
            } else {
                controller_.keypad_digit(caption.toInt());
            }
        });
        keypad_.append(button);
        pad->addWidget(button, position / kKeyColumns, position % kKeyColumns);
        ++position;
    }
    layout->addLayout(pad);

    auto* change_row = new QHBoxLayout;
    change_row->addWidget(caption_label(QStringLiteral("Сдача:"), this));
    change_ = caption_label(QString(), this);
    change_->setObjectName("lbl_change");
    change_row->addWidget(change_, 1);
    layout->addLayout(change_row);

    wait_ = new QLabel(QStringLiteral("Ожидайте..."), this);
    wait_->setObjectName("lbl_wait");
    wait_->setFont(touch_font(12));
    wait_->hide();
    layout->addWidget(wait_);

    buttons_ = new QGridLayout;
    pay_ = add_button("btn_pay", QStringLiteral("Оплата"), &TFM_PAY_FORM::btn_payClick);
    without_change_ = add_button("btn_pay_without_cash", QStringLiteral("Без сдачи"),
                                 &TFM_PAY_FORM::btn_pay_without_cashClick);
    divide_ = add_button("btn_divide", QStringLiteral("Разн. виды опл."), &TFM_PAY_FORM::btn_divideClick);
    prepay_ = add_button("btn_prepay", QStringLiteral("Предоплата"), &TFM_PAY_FORM::btn_prepayClick);
    cancel_ = add_button("btn_cancel", QStringLiteral("Выйти"), &TFM_PAY_FORM::btn_cancelClick);
    // "Оплата" takes the row of the mixed-payment button when that one is not offered.
    buttons_->addWidget(pay_, 0, 0, 1, controller.pay_widened ? 2 : 1);
    buttons_->addWidget(divide_, 0, 1);
    buttons_->addWidget(without_change_, 1, 0);
    buttons_->addWidget(prepay_, 1, 1);
    buttons_->addWidget(cancel_, 2, 0, 1, 2);
    layout->addLayout(buttons_);

    connect(&controller, &TFM_PAY_FORM::changed, this, &TFM_PAY_FORM_View::render);
    connect(&controller, &TFM_PAY_FORM::done, this,
            [this](bool result) { done(result ? Accepted : Rejected); });
    render();
}

QPushButton* TFM_PAY_FORM_View::add_button(const QString& name, const QString& caption,
                                           void (TFM_PAY_FORM::*click)()) {
    QPushButton* button = touch_button(caption, this);
    button->setObjectName(name);
    button->setMinimumHeight(kTouchKeyHeight);
    // The member pointer is captured and invoked on the controller, so the button runs the
    // handler's own guards.
    connect(button, &QPushButton::clicked, this, [this, click] {
        TFM_PAY_FORM& target = controller_;
        std::invoke(click, target);
    });
    return button;
}

void TFM_PAY_FORM_View::show_state(QPushButton* button, const TFM_PAY_FORM::button_state& state) {
    // Visibility and enabled state come straight from the controller's button_state, so the view
    // keeps no button state of its own.
    button->setVisible(state.visible);
    button->setEnabled(state.enabled);
}

void TFM_PAY_FORM_View::render() {
    if (controller_.current() >= 0) {
        // This is skipped when current() is -1, leaving the "ОШИБКА" row shown; the blocker keeps
        // the index change from emitting signals.
        const QSignalBlocker blocker(types_);
        types_->setCurrentIndex(controller_.current());
    }
    due_->setText(controller_.due_text());
    amount_->setText(controller_.edt_result());
    change_->setText(controller_.change_text());
    wait_->setVisible(controller_.wait_notice_shown());
    // keypad_enabled is a plain field, so a change to it shows only after the next changed signal.
    for (QPushButton* key : keypad_) {
        key->setEnabled(controller_.keypad_enabled);
    }
    show_state(pay_, controller_.btn_pay);
    show_state(without_change_, controller_.btn_pay_without_cash);
    show_state(divide_, controller_.btn_divide);
    show_state(prepay_, controller_.btn_prepay);
    show_state(cancel_, controller_.btn_cancel);
}

void TFM_PAY_FORM_View::keyPressEvent(QKeyEvent* event) {
    // The outlet's key bindings first (Enter pays, Insert pays without change, Escape cancels by
    // default); other keys type into the amount.
    const int key = virtual_key_code(event->key());
    // A code of 0 skips the bindings.
    if (key != 0 && controller_.key_pressed(key)) {
        return;
    }
    switch (event->key()) {
        case Qt::Key_Escape:
            controller_.btn_cancelClick();
            return;
        case Qt::Key_Backspace:
            controller_.type_key(kBackspace);
            return;
        // Enter is swallowed, and no key reaches QDialog::keyPressEvent, so the dialog's own
        // default-button and Escape handling never act.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return;
        default:
            break;
    }
    for (const QChar typed : event->text()) {
        // Only printable characters are passed on, one at a time; type_key silently refuses any it
        // does not accept.
        if (typed.isPrint()) {
            controller_.type_key(typed);
        }
    }
}

void TFM_PAY_FORM_View::closeEvent(QCloseEvent* event) {
    // Closing by the frame cancels; after take, the cancel does nothing because done was already
    // emitted.
    controller_.btn_cancelClick();
    event->accept();
}
