/*
 * Drives the Qt views of the payment window and the mixed-payment window on top of their
 * controllers, run offscreen as main sets up. Each test builds the controller through the fixture,
 * wraps it in its view and shows it. It then checks visible captions and typed text, and after
 * clicks and key presses it checks the controller's result. What is under test is how the view
 * hands input to the controller and closes itself afterwards.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/key_bindings.h"
#include "payment/payment_db_fixture.h"
#include "payment/tfm_divide_pay.h"
#include "payment/tfm_divide_pay_view.h"
#include "payment/tfm_pay_form_view.h"
#include "ui/view_helpers.h"

namespace {
class PayViewsTest : public PaymentDbTest {};
BRISOLA_ON_ENGINES(PayViewsTest);

// Hidden labels are skipped, so captions of widgets the view keeps hidden don't count as shown.
QStringList label_texts(const QWidget* window) {
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisible()) {
            texts.append(label->text());
        }
    }
    return texts;
}

TEST_P(PayViewsTest, ThePaymentWindowShowsItsCaptionsAndPassesClicksAndKeys) {
    order_header_struct header = new_header();
    header.total_sum = 12.5;
    TFM_PAY_FORM& pay_form = open_form(header);
    TFM_PAY_FORM_View view(pay_form);
    view.show();
    EXPECT_EQ(view.windowTitle(), "ОПЛАТА");
    const QStringList labels = label_texts(&view);
    // "12.50" is the amount due for 12.5, which is shown with two decimals.
    for (const QString caption : {"К оплате:", "Введите сумму от клиента", "Сдача:", "12.50"}) {
        EXPECT_TRUE(labels.contains(caption)) << caption.toStdString();
    }
    QStringList buttons = visible_captions(&view);
    for (const QString caption :
         {"Оплата", "Без сдачи", "Разн. виды опл.", "Выйти", "0", "9", ".", "C", "←"}) {
        EXPECT_TRUE(buttons.contains(caption)) << caption.toStdString();
    }
    // Opened for the purpose "pay", the window doesn't show the prepayment button.
    EXPECT_FALSE(buttons.contains("Предоплата"));
    EXPECT_EQ(view.findChild<QComboBox*>("cmb_types")->currentText(), "Наличные");

    // The amount filter drops the x, and the field ends up as "20.5"; the change label reads 8,
    // i.e. 20.5 less 12.5.
    type_keys(&view, "2x0");
    button_with(&view, ".")->click();
    button_with(&view, "5")->click();
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_result")->text(), "20.5");
    EXPECT_TRUE(label_texts(&view).contains("8"));
    button_with(&view, "Оплата")->click();
    EXPECT_TRUE(pay_form.result());
    // Paying copies the typed amount into the header and closes the window.
    EXPECT_DOUBLE_EQ(header.sum_from_client, 20.5);
    EXPECT_FALSE(view.isVisible());
}

// The window's keys follow the outlet's bindings ("pay_form"): Enter pays the amount typed, Insert pays
// without change, and a key rebound in the table does what its row says; other keys type the amount.
TEST_P(PayViewsTest, ThePaymentWindowsKeysFollowTheBindings) {
    // The binding table is loaded and filled, then the cancel action of pay_form is moved to F6,
    // so F6 below must cancel through the table rather than a fixed key.
    load_tables({"c_key_bindings"});
    ensure_key_bindings(db());
    exec("UPDATE c_key_bindings SET key_value = 'F6', key_system = '117' WHERE form = 'pay_form' AND "
         "action = 'btn_cancelClick'");
    struct key_case {
        const char* name;
        QString typed;
        int key;
        bool paid;
        double from_client;
    };
    // Insert with nothing typed records the full 12.5 as handed over, i.e. payment without change.
    const key_case cases[] = {
        {"Enter pays the amount typed", "20", Qt::Key_Return, true, 20},
        {"Insert pays without change", "", Qt::Key_Insert, true, 12.5},
        {"F6, rebound, cancels", "20", Qt::Key_F6, false, 0},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        order_header_struct header = new_header();
        header.total_sum = 12.5;
        TFM_PAY_FORM& pay_form = open_form(header);
        TFM_PAY_FORM_View view(pay_form);
        view.show();
        type_keys(&view, c.typed);
        EXPECT_EQ(view.findChild<QLineEdit*>("edt_result")->text(), c.typed);
        press_key(&view, c.key);
        // Every key here must finish the form; only the first two count as paid.
        EXPECT_TRUE(pay_form.finished());
        EXPECT_EQ(pay_form.result(), c.paid);
        if (c.paid) {
            EXPECT_DOUBLE_EQ(header.sum_from_client, c.from_client);
        }
    }
}

// Keys typed on a keyboard reach the amount wherever the window put its focus, not the types' list.
TEST_P(PayViewsTest, KeysTypedOnAKeyboardReachTheAmount) {
    order_header_struct header = new_header();
    header.total_sum = 12.5;
    TFM_PAY_FORM& pay_form = open_form(header);
    TFM_PAY_FORM_View view(pay_form);
    view.show();
    view.activateWindow();
    QApplication::setActiveWindow(&view);
    // When no child has focus the keys go to the view itself. Either way they must land in
    // edt_result and leave the type list on cash.
    QWidget* focused = view.focusWidget() != nullptr ? view.focusWidget() : &view;
    type_keys(focused, "15");
    EXPECT_EQ(view.findChild<QLineEdit*>("edt_result")->text(), "15");
    EXPECT_EQ(view.findChild<QComboBox*>("cmb_types")->currentText(), "Наличные");
}

TEST_P(PayViewsTest, TheMixedPaymentWindowShowsItsCaptionsAndPassesClicks) {
    TFM_DIVIDE_PAY divide(*work, deposits, 21, 7);
    divide.open(1000);
    TFM_DIVIDE_PAY_View view(divide);
    view.show();
    EXPECT_EQ(view.windowTitle(), "Смешанная оплата счета");
    const QStringList labels = label_texts(&view);
    for (const QString caption :
         {"Всего: 1000", "Осталось: 1000", "От клиента:0", "Сдача: 0", "Наличные: 0"}) {
        EXPECT_TRUE(labels.contains(caption)) << caption.toStdString();
    }
    for (const QString caption :
         {"Наличные", "Карта", "Внести", "Обнулить тип оплаты", "Оплата", "Отменить"}) {
        EXPECT_TRUE(visible_captions(&view).contains(caption)) << caption.toStdString();
    }
    button_with(&view, "Карта")->click();
    // The keypad answer is queued before the press on edt_sum asks for it. The 1200 typed ends up
    // as a card share of 1000, the whole amount due, with the window's warning shown.
    dialogs->answer_keypad("1200", "Введите сумму");
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.findChild<QLineEdit*>("edt_sum"), &press);
    }
    button_with(&view, "Внести")->click();
    EXPECT_TRUE(label_texts(&view).contains("Карта: 1000"));
    EXPECT_TRUE(label_texts(&view).contains(divide.warning()));
    button_with(&view, "Оплата")->click();
    EXPECT_TRUE(divide.accepted());
    EXPECT_FALSE(view.isVisible());
}

}  // namespace
