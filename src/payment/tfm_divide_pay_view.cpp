/*
 * Builds the mixed-payment dialog over a TFM_DIVIDE_PAY controller and keeps it in step with it.
 * Every button, the amount field and closing the window call the controller. Every changed signal
 * rerenders all widgets from the controller's getters. The controller's done signal ends the
 * dialog as Accepted or Rejected, so the window itself never decides the result.
 */
#include "payment/tfm_divide_pay_view.h"

#include <functional>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "ui/touch_style_view.h"

TFM_DIVIDE_PAY_View::TFM_DIVIDE_PAY_View(TFM_DIVIDE_PAY& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* types = new QHBoxLayout;
    // One checkable button per offered type. The index each lambda captures is its position in
    // types(), which is what select_type expects and what render compares with current().
    for (int index = 0; index < controller.types().size(); ++index) {
        QPushButton* button = touch_button(controller.types().at(index).pay_type_name, this);
        button->setCheckable(true);
        button->setMinimumHeight(kTouchKeyHeight);
        connect(button, &QPushButton::clicked, this, [this, index] { controller_.select_type(index); });
        type_buttons_.append(button);
        types->addWidget(button);
    }
    layout->addLayout(types);

    // add_label appends to the dialog's layout, so the labels appear top to bottom in this call
    // order, with the amount field below them.
    total_ = add_label("lbl_total", 14);
    remaining_ = add_label("lbl_remaining", 14);
    from_client_ = add_label("lbl_from_client", 14);
    change_ = add_label("lbl_change", 14);
    share_ = add_label("lbl_share", 14);

    amount_ = new QLineEdit(this);
    amount_->setObjectName("edt_sum");
    amount_->setFont(touch_font(20, true));
    amount_->setReadOnly(true);
    amount_->setMinimumHeight(kTouchKeyHeight);
    // The field is read-only, and the filter turns a press on it into edt_sumClick, which opens
    // the keypad.
    amount_->installEventFilter(this);
    layout->addWidget(amount_);

    notice_ = add_label("lbl_notice", 11);
    notice_->setStyleSheet("color: #c00000;");
    warning_ = add_label("lbl_warning", 11);
    warning_->setStyleSheet("color: #c00000;");
    // The warning text is set once here; render only shows or hides it afterwards.
    warning_->setText(controller.warning());

    auto* share_buttons = new QHBoxLayout;
    for (const auto& [name, caption, click] :
         {std::tuple{"btn_add", "Внести", &TFM_DIVIDE_PAY::btn_addClick},
          std::tuple{"btn_reset", "Обнулить тип оплаты", &TFM_DIVIDE_PAY::btn_resetClick}}) {
        QPushButton* button = touch_button(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        // The member pointer is copied into the lambda and std::invoke calls it on the controller,
        // so each table row needs no handler of its own.
        connect(button, &QPushButton::clicked, this, [this, click = click] {
            TFM_DIVIDE_PAY& target = controller_;
            std::invoke(click, target);
        });
        share_buttons->addWidget(button);
    }
    layout->addLayout(share_buttons);
    auto* closing = new QHBoxLayout;
    for (const auto& [name, caption, click] :
         {std::tuple{"btn_pay", "Оплата", &TFM_DIVIDE_PAY::btn_payClick},
          std::tuple{"btn_cancel", "Отменить", &TFM_DIVIDE_PAY::btn_cancelClick}}) {
        QPushButton* button = touch_button(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, click = click] {
            TFM_DIVIDE_PAY& target = controller_;
            std::invoke(click, target);
        });
        closing->addWidget(button);
    }
    layout->addLayout(closing);

    connect(&controller, &TFM_DIVIDE_PAY::changed, this, &TFM_DIVIDE_PAY_View::render);
    connect(&controller, &TFM_DIVIDE_PAY::done, this,
            [this](bool accepted) { done(accepted ? Accepted : Rejected); });
    render();
}

QLabel* TFM_DIVIDE_PAY_View::add_label(const QString& name, int point_size) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFont(touch_font(point_size, true));
    label->setWordWrap(true);
    layout()->addWidget(label);
    return label;
}

void TFM_DIVIDE_PAY_View::render() {
    for (int index = 0; index < type_buttons_.size(); ++index) {
        type_buttons_[index]->setChecked(index == controller_.current());
    }
    total_->setText(controller_.total_text());
    remaining_->setText(controller_.remaining_text());
    from_client_->setText(controller_.from_client_text());
    change_->setText(controller_.change_text());
    share_->setText(controller_.share_text());
    amount_->setText(controller_.edt_sum);
    amount_->setEnabled(!controller_.amount_locked());
    notice_->setText(controller_.notice());
    notice_->setVisible(!controller_.notice().isEmpty());
    warning_->setVisible(controller_.warning_shown());
}

bool TFM_DIVIDE_PAY_View::eventFilter(QObject* watched, QEvent* event) {
    // Consuming the press keeps the read-only field from handling it; every other event goes on to
    // QDialog.
    if (watched == amount_ && event->type() == QEvent::MouseButtonPress) {
        controller_.edt_sumClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFM_DIVIDE_PAY_View::closeEvent(QCloseEvent* event) {
    // Closing the window by its frame counts as "Отменить".
    controller_.btn_cancelClick();
    event->accept();
}
