/*
 * This builds one touch button per operation plus Закрыть, and each click is forwarded to the
 * matching controller handler through a member pointer. render copies the controller's
 * button_state flags onto the four operation buttons on every changed signal. The done signal
 * accepts the dialog, and closing by the frame goes through the same close handler.
 */
#include "cash/tfm_cash_operations_view.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "ui/touch_style_view.h"

TFM_CASH_OPERATIONS_View::TFM_CASH_OPERATIONS_View(TFM_CASH_OPERATIONS& controller, QWidget* parent)
    : QDialog(parent), controller_(controller) {
    setWindowTitle(controller.caption());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    add_money_ = add_button("btn_add_money", QStringLiteral("Поступление денег в кассу"),
                            &TFM_CASH_OPERATIONS::btn_add_moneyClick);
    take_money_ = add_button("btn_take_money", QStringLiteral("Расход денег из кассы"),
                             &TFM_CASH_OPERATIONS::btn_take_moneyClick);
    deposit_ = add_button("btn_deposit", QStringLiteral("Пополнение депозита клиента"),
                          &TFM_CASH_OPERATIONS::btn_depositClick);
    cash_report_ = add_button("btn_cash_report", QStringLiteral("Отчет по кассе"),
                              &TFM_CASH_OPERATIONS::btn_cash_reportClick);
    // Закрыть is not kept in a member because render never changes it. It is found again by its
    // object name for the layout.
    add_button("btn_close", QStringLiteral("Закрыть"), &TFM_CASH_OPERATIONS::btn_closeClick);
    // The buttons are already parented to the dialog. Adding them here only sets the order, with
    // Закрыть last.
    for (QPushButton* button : {add_money_, take_money_, deposit_, cash_report_}) {
        layout->addWidget(button);
    }
    layout->addWidget(findChild<QPushButton*>("btn_close"));

    connect(&controller, &TFM_CASH_OPERATIONS::changed, this, &TFM_CASH_OPERATIONS_View::render);
    connect(&controller, &TFM_CASH_OPERATIONS::done, this, [this] { accept(); });
    // Rendering once here applies the controller's current state, which a changed signal emitted
    // before the connect above never delivered.
    render();
}

QPushButton* TFM_CASH_OPERATIONS_View::add_button(const QString& name, const QString& caption,
                                                  void (TFM_CASH_OPERATIONS::*click)()) {
    QPushButton* button = touch_button(caption, this);
    button->setObjectName(name);
    button->setMinimumHeight(kTouchKeyHeight);
    button->setMinimumWidth(2 * kTouchButtonWidth);
    // The lambda keeps the member pointer, so one helper serves all five buttons. std::invoke
    // calls it on controller_ when the button is clicked.
    connect(button, &QPushButton::clicked, this, [this, click] {
        TFM_CASH_OPERATIONS& target = controller_;
        std::invoke(click, target);
    });
    return button;
}

void TFM_CASH_OPERATIONS_View::render() {
    // Закрыть is not in this table, so it keeps its default visible and enabled state.
    const std::pair<QPushButton*, const TFM_CASH_OPERATIONS::button_state*> buttons[] = {
        {add_money_, &controller_.btn_add_money},
        {take_money_, &controller_.btn_take_money},
        {deposit_, &controller_.btn_deposit},
        {cash_report_, &controller_.btn_cash_report},
    };
    for (const auto& [button, state] : buttons) {
        button->setVisible(state->visible);
        button->setEnabled(state->enabled);
    }
}

void TFM_CASH_OPERATIONS_View::closeEvent(QCloseEvent* event) {
    // A frame close ends the controller the same way Закрыть does.
    controller_.btn_closeClick();
    event->accept();
}
