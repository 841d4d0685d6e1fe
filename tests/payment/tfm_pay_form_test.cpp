/*
 * Tests the payment window: which payment types it lists, how typed or keypad amounts are checked
 * against the amount due, and the card, terminal, deposit, prepayment, mixed and automatic ways of
 * paying. PaymentDbTest supplies open_form, new_header, saved_order and stubs for dialogs,
 * deposits and plugins; each test sets config or settings before it opens a window. Results are
 * read back from the header the window was given: payment_id for a single type, payTypes for
 * shares, and sum_from_client for the amount received.
 */
#include <gtest/gtest.h>

#include "data/settings_store.h"
#include "payment/fiscal_exemption.h"
#include "payment/payment_db_fixture.h"
#include "payment/tfm_divide_pay.h"
#include "ui/tfm_key_board.h"

namespace {
class PayFormTest : public PaymentDbTest {};
BRISOLA_ON_ENGINES(PayFormTest);

TEST_P(PayFormTest, TheListOffersTheLiveTypesTheDepositOnlyWithItsModuleAndTheTerminalsBySetting) {
    const struct {
        bool use_deposit;
        bool smart_pos;
        QString senim;
        QStringList names;
    } cases[] = {
        {true, false, "0", {"Наличные", "Карта", "Депозит", "Бонусы"}},
        {false, false, "0", {"Наличные", "Карта", "Бонусы"}},
        {false, true, "1", {"Наличные", "Карта", "Бонусы", "Smart POS Terminal", "Senim"}},
        {true, false, "true", {"Наличные", "Карта", "Депозит", "Бонусы", "Senim"}},
    };
    // The deposit appears only with m_usedeposit, the terminal entry only with sposterminal_plg,
    // and the senim_plg setting adds its entry for "1" and "true" but not for "0". Cash is always
    // selected first.
    for (const auto& c : cases) {
        config.m_usedeposit = c.use_deposit;
        config.sposterminal_plg = c.smart_pos;
        write_setting("senim_plg", c.senim);
        order_header_struct header = new_header();
        header.total_sum = 10;
        TFM_PAY_FORM& pay_form = open_form(header);
        EXPECT_EQ(type_names(pay_form), c.names);
        EXPECT_EQ(pay_form.current(), 0);
    }
}

// Opening resets the header's received amount and shares, shows the due as 999.00, and for the
// plain pay purpose shows pay, pay-without-cash and divide but not prepay.
TEST_P(PayFormTest, OpeningShowsTheButtonsOfThePurposeAndTheAmountDue) {
    order_header_struct header = new_header();
    header.total_sum = 999;
    header.sum_from_client = 50;
    header.payTypes = {{1, 5, 0}};
    TFM_PAY_FORM& pay_form = open_form(header);
    EXPECT_EQ(pay_form.due_text(), "999.00");
    EXPECT_EQ(header.sum_from_client, 0);
    EXPECT_TRUE(header.payTypes.empty());
    EXPECT_TRUE(pay_form.btn_pay.visible && pay_form.btn_pay_without_cash.visible &&
                pay_form.btn_divide.visible);
    EXPECT_FALSE(pay_form.btn_prepay.visible);
    EXPECT_FALSE(pay_form.pay_widened);

    // With mixed payment disallowed, the divide button is hidden and the pay button widens to take
    // its place.
    config.allowdividepaytype = 0;
    TFM_PAY_FORM& without_divide = open_form(header);
    EXPECT_FALSE(without_divide.btn_divide.visible);
    EXPECT_TRUE(without_divide.pay_widened);

    // The prePay purpose shows only prepay and cancel.
    TFM_PAY_FORM& prepay = open_form(header, "prePay");
    EXPECT_FALSE(prepay.btn_pay.visible || prepay.btn_pay_without_cash.visible || prepay.btn_divide.visible);
    EXPECT_TRUE(prepay.btn_prepay.visible);
    EXPECT_TRUE(prepay.btn_cancel.visible);
}

TEST_P(PayFormTest, PayTakesAnAmountThatCoversTheAmountDue) {
    const struct {
        double due;
        QString keys;
        QString message;  // empty: paid
        QString change;
        double received;
    } cases[] = {
        {100, "100", "", "0", 100},    {100, "99.99", "Сумма от клиента меньше итоговой суммы!", "0", 0},
        {12.5, "12,5", "", "0", 12.5}, {12.5, "12.5", "", "0", 12.5},
        {12.5, "20", "", "7.5", 20},   {100, "", "Проверьте введенную сумму!", "0", 0},
    };
    // Change is what exceeds the due: 20 on 12.5 gives 7.5. A comma and a point both give 12.5.
    // 99.99 on 100, or nothing typed, is refused with a dialog, the window stays open and
    // payment_id stays 0.
    for (const auto& c : cases) {
        dialogs->forget();
        order_header_struct header = new_header();
        header.total_sum = c.due;
        TFM_PAY_FORM& pay_form = open_form(header);
        pay_form.select_type(index_of(pay_form, "Наличные"));
        type(pay_form, c.keys);
        EXPECT_EQ(pay_form.change_text(), c.change) << c.keys.toStdString();
        pay_form.btn_payClick();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(pay_form.finished() && pay_form.result()) << c.keys.toStdString();
            EXPECT_EQ(header.payment_id, 1);
            EXPECT_DOUBLE_EQ(header.sum_from_client, c.received);
            EXPECT_TRUE(header.payTypes.empty());
        } else {
            EXPECT_FALSE(pay_form.finished()) << c.keys.toStdString();
            EXPECT_EQ(dialogs->shown(), QStringList{c.message});
            EXPECT_EQ(header.payment_id, 0);
        }
    }
}

TEST_P(PayFormTest, TheKeypadTypesThroughTheSameRules) {
    order_header_struct header = new_header();
    header.total_sum = 10;
    TFM_PAY_FORM& pay_form = open_form(header);
    // On an empty field the first decimal point is ignored, then 1 and 2 give "12".
    pay_form.keypad_decimal();
    for (int digit : {1, 2}) {
        pay_form.keypad_digit(digit);
    }
    // The second point in a row adds nothing, so 5 makes "12.5" and the change against 10 is 2.5.
    pay_form.keypad_decimal();
    pay_form.keypad_decimal();
    pay_form.keypad_digit(5);
    EXPECT_EQ(pay_form.edt_result(), "12.5");
    EXPECT_EQ(pay_form.change_text(), "2.5");
    // Back removes only the last character; clear empties the field and the change drops to 0.
    pay_form.keypad_back();
    EXPECT_EQ(pay_form.edt_result(), "12.");
    pay_form.keypad_clear();
    EXPECT_EQ(pay_form.edt_result(), "");
    EXPECT_EQ(pay_form.change_text(), "0");
}

TEST_P(PayFormTest, CardAndTerminalEntriesTakeTheAmountDueWithoutChange) {
    config.sposterminal_plg = true;
    RecordingPlugins plugins;
    order_header_struct header = new_header();
    header.total_sum = 250;
    TFM_PAY_FORM& pay_form = open_form(header);
    // The card type hides pay and disables the keypad, so digits add nothing; the card amount is
    // the due amount.
    pay_form.select_type(index_of(pay_form, "Карта"));
    EXPECT_FALSE(pay_form.btn_pay.visible);
    EXPECT_FALSE(pay_form.keypad_enabled);
    pay_form.keypad_digit(5);
    EXPECT_EQ(pay_form.edt_result(), "");

    // The terminal entry leaves only pay-without-cash enabled.
    pay_form.select_type(index_of(pay_form, "Smart POS Terminal"));
    EXPECT_TRUE(pay_form.btn_pay_without_cash.enabled);
    EXPECT_FALSE(pay_form.btn_pay.enabled || pay_form.btn_divide.enabled || pay_form.btn_prepay.enabled ||
                 pay_form.keypad_enabled);
    // The plugin stub gets the entry name and the full 250, and the header records card type 2
    // with 250 received.
    pay_form.btn_pay_without_cashClick();
    EXPECT_TRUE(pay_form.result());
    EXPECT_EQ(plugins.calls, QStringList{"Smart POS Terminal 250"});
    EXPECT_EQ(header.payment_id, 2) << "recorded in the card type";
    EXPECT_EQ(header.sum_from_client, 250);

    // When the plugin refuses, the window still closes, but with a false result.
    plugins.pays = false;
    order_header_struct refused = new_header();
    refused.total_sum = 250;
    TFM_PAY_FORM& second = open_form(refused);
    second.select_type(index_of(second, "Smart POS Terminal"));
    second.btn_pay_without_cashClick();
    EXPECT_TRUE(second.finished());
    EXPECT_FALSE(second.result());
}

// With no plugin stub the terminal library fails to load, and its loading error is the single
// dialog shown.
TEST_P(PayFormTest, WithoutATerminalLibraryTheTerminalPaymentFailsWithTheLoadingError) {
    config.sposterminal_plg = true;
    order_header_struct header = new_header();
    header.total_sum = 250;
    TFM_PAY_FORM& pay_form = open_form(header);
    pay_form.select_type(index_of(pay_form, "Smart POS Terminal"));
    pay_form.btn_pay_without_cashClick();
    EXPECT_FALSE(pay_form.result());
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown()[0].startsWith("Ошибка загрузки \"POS_Terminal.dll\"...\r\n"));
}

TEST_P(PayFormTest, TheDepositOffersTheWholeBalanceOrSaysWhyNot) {
    const struct {
        int discount_id;
        bool internet;
        QString reply;
        QString message;  // empty: the balance is offered
        QString amount;
    } cases[] = {
        {20, true, "150.75", "", "150"},
        {20, true, "0", "У клиента нет денег на депозите! Сумма=0", ""},
        {20, true, "-5", "У клиента нет денег на депозите! Сумма=-5", ""},
        {20, true, "abc", "Ошибка при получении суммы депозита клиента...abc \"abc\" не является числом", ""},
        {20, true, "timeout",
         "Ошибка при получении суммы депозита клиента...timeout \"timeout\" не является числом", ""},
        {20, true, "", "У клиента нет денег на депозите... \"\" не является числом", ""},
        {20, false, "150", "Отсутсвует интернет подключение... ", ""},
        {21, true, "150", "Клиент не учавствует в депозитной системе...", ""},
    };
    // Each case types 77 first, then picks the deposit. A positive balance replaces the field with
    // the whole units of the balance, 150.75 to 150, giving 30 change against 120 due, and asks
    // the stub once, with 7. Zero, negative or non-numeric replies, no internet, or discount 21
    // show one dialog and go back to cash.
    for (const auto& c : cases) {
        dialogs->forget();
        deposits.internet = c.internet;
        deposits.reply = c.reply;
        deposits.asked.clear();
        order_header_struct header = new_header();
        header.total_sum = 120;
        header.discount_id = c.discount_id;
        TFM_PAY_FORM& pay_form = open_form(header);
        type(pay_form, "77");
        pay_form.select_type(index_of(pay_form, "Депозит"));
        EXPECT_FALSE(pay_form.wait_notice_shown());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join("|").toStdString();
            EXPECT_EQ(pay_form.current(), index_of(pay_form, "Депозит"));
            EXPECT_EQ(pay_form.edt_result(), c.amount);
            EXPECT_EQ(pay_form.change_text(), "30");
            EXPECT_FALSE(pay_form.keypad_enabled);
            EXPECT_FALSE(pay_form.btn_pay_without_cash.visible);
            EXPECT_FALSE(pay_form.type_key('1')) << "the deposit type locks the field";
            EXPECT_EQ(deposits.asked, QList<int>{7});
        } else {
            EXPECT_EQ(dialogs->shown(), QStringList{c.message}) << c.reply.toStdString();
            EXPECT_EQ(pay_form.current(), 0) << "back to the first entry";
            EXPECT_EQ(pay_form.edt_result(), "");
            EXPECT_TRUE(pay_form.type_key('1'));
        }
        // With discount 21 or no internet, the deposit service is never asked.
        if (c.discount_id == 21 || !c.internet) {
            EXPECT_TRUE(deposits.asked.isEmpty());
        }
    }
}

TEST_P(PayFormTest, APrepaymentMustLeaveSomethingToPay) {
    order_header_struct header = saved_order(100);
    TFM_PAY_FORM& pay_form = open_form(header, "prePay");
    // 100 would pay the whole 100 due, so the prepayment is refused with a dialog and the window
    // stays open.
    type(pay_form, "100");
    pay_form.btn_prepayClick();
    EXPECT_FALSE(pay_form.finished());
    EXPECT_EQ(dialogs->shown(), QStringList{"Введенной суммой можно оплатить счет!"});

    // Two backspaces leave "1"; then ",5" makes 1.5, which leaves 98.5 to pay.
    pay_form.type_key(kBackspace);
    pay_form.type_key(kBackspace);
    pay_form.type_key(',');
    pay_form.type_key('5');
    pay_form.btn_prepayClick();
    ASSERT_TRUE(pay_form.result());
    // A prepayment records a cash share of 1.5 in payTypes and leaves payment_id at 0.
    EXPECT_EQ(pay_form.taken(), TFM_PAY_FORM::outcome::prepayment);
    EXPECT_EQ(header.payment_id, 0);
    EXPECT_DOUBLE_EQ(header.sum_from_client, 1.5);
    ASSERT_EQ(header.payTypes.size(), 1u);
    EXPECT_EQ(header.payTypes[0].id_pay, 1);
    EXPECT_DOUBLE_EQ(header.payTypes[0].sum_pay, 1.5);
}

TEST_P(PayFormTest, TheRestOfAPrepaidOrderIsOneMoreShare) {
    order_header_struct header = saved_order(1000);
    // A saved share of 300 under price type 1 together with sum_from_client 300 makes 700 due out
    // of 1000.
    exec(
        "INSERT INTO t_order_price_type (isgroup, orderid, pricetypeid, sum, sum_client) VALUES (0, ?, 1, "
        "300, 0)",
        {header.id});
    header.sum_from_client = 300;
    TFM_PAY_FORM& pay_form = open_form(header);
    EXPECT_EQ(pay_form.due_text(), "700");
    pay_form.select_type(index_of(pay_form, "Карта"));
    // The rest, 700 by card, is added as one more share, and the order's total stays at 1000.
    pay_form.btn_pay_without_cashClick();
    ASSERT_TRUE(pay_form.result());
    EXPECT_EQ(header.payment_id, 0);
    ASSERT_EQ(header.payTypes.size(), 1u);
    EXPECT_EQ(header.payTypes[0].id_pay, 2);
    EXPECT_DOUBLE_EQ(header.payTypes[0].sum_pay, 700);
    EXPECT_DOUBLE_EQ(header.total_sum, 1000) << "the order's total stays";
}

TEST_P(PayFormTest, ANonFiscalTypeSkipsTheFiscalReceiptWhenARegistrarIsUsed) {
    const struct {
        int use_FR;
        QString type;
        bool mixed;
        bool skipped;
    } cases[] = {
        {1, "Бонусы", false, true},  {1, "Наличные", false, false}, {1, "Карта", false, false},
        {0, "Бонусы", false, false}, {1, "Бонусы", true, false},
    };
    // Only a single bonus payment with use_FR 1 skips the receipt; cash, card, no registrar, or
    // bonuses inside a mixed payment keep it.
    for (const auto& c : cases) {
        config.use_FR = c.use_FR;
        // Set before opening, so the check shows that opening clears it.
        set_skip_fiscal_check(true);
        order_header_struct header = new_header();
        header.total_sum = 40;
        TFM_PAY_FORM& pay_form = open_form(header);
        EXPECT_FALSE(skip_fiscal_check()) << "cleared on opening";
        pay_form.select_type(index_of(pay_form, c.type));
        if (c.mixed) {
            // Scripts the mixed window: all 40 as one share, then pay.
            pay_form.set_divide_pay_runner([](TFM_DIVIDE_PAY& divide) {
                divide.edt_sum = "40";
                divide.btn_addClick();
                divide.btn_payClick();
            });
            pay_form.btn_divideClick();
        } else {
            pay_form.btn_pay_without_cashClick();
        }
        ASSERT_TRUE(pay_form.result());
        EXPECT_EQ(skip_fiscal_check(), c.skipped) << c.type.toStdString() << " use_FR " << c.use_FR;
    }
    // Clears the flag afterwards so it does not carry into other tests.
    set_skip_fiscal_check(false);
}

TEST_P(PayFormTest, AMixedPaymentTakesEveryOfferedShare) {
    order_header_struct header = new_header();
    header.total_sum = 1000;
    header.discount_id = 21;
    TFM_PAY_FORM& pay_form = open_form(header);
    // The mixed window is scripted to take the whole 1000 in its first type, then pay.
    pay_form.set_divide_pay_runner([](TFM_DIVIDE_PAY& divide) {
        divide.edt_sum = "1000";
        divide.btn_addClick();
        divide.btn_payClick();
    });
    pay_form.btn_divideClick();
    ASSERT_TRUE(pay_form.result());
    EXPECT_EQ(pay_form.taken(), TFM_PAY_FORM::outcome::mixed);
    EXPECT_EQ(header.payment_id, 0);
    EXPECT_DOUBLE_EQ(header.sum_from_client, 1000);
    // Every type the mixed window offered is stored in order, including the card share of 0.
    ASSERT_EQ(header.payTypes.size(), 2u);
    EXPECT_EQ(header.payTypes[0].id_pay, 1);
    EXPECT_DOUBLE_EQ(header.payTypes[0].sum_pay, 1000);
    EXPECT_EQ(header.payTypes[1].id_pay, 2);
    EXPECT_DOUBLE_EQ(header.payTypes[1].sum_pay, 0);

    order_header_struct cancelled = new_header();
    cancelled.total_sum = 1000;
    TFM_PAY_FORM& second = open_form(cancelled);
    // Cancelling the mixed window returns to the payment window, which stays open.
    second.set_divide_pay_runner([](TFM_DIVIDE_PAY& divide) { divide.btn_cancelClick(); });
    second.btn_divideClick();
    EXPECT_FALSE(second.finished()) << "the payment window stays";
}

TEST_P(PayFormTest, TheSerialPortRegistrarRefusesAMixedPayment) {
    // which_fr_use 1 refuses a mixed payment before the mixed window opens, with a dialog.
    config.which_fr_use = 1;
    order_header_struct header = new_header();
    header.total_sum = 10;
    TFM_PAY_FORM& pay_form = open_form(header);
    bool opened = false;
    pay_form.set_divide_pay_runner([&opened](TFM_DIVIDE_PAY&) { opened = true; });
    pay_form.btn_divideClick();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(pay_form.finished());
    EXPECT_EQ(dialogs->shown(), QStringList{"Нельзя оплачивать несколькими видами оплаты на ФР ПОРТ 300"});
}

TEST_P(PayFormTest, AutomaticModeTakesTheFirstTypeWithoutChangeAndCancelReturnsFalse) {
    order_header_struct header = new_header();
    header.total_sum = 55.5;
    // Automatic mode closes the window on opening, with type 1 and the exact due of 55.5 received,
    // so no change.
    TFM_PAY_FORM& pay_form = open_form(header, "pay", true);
    EXPECT_TRUE(pay_form.isBot());
    EXPECT_TRUE(pay_form.finished());
    EXPECT_TRUE(pay_form.result());
    EXPECT_EQ(header.payment_id, 1);
    EXPECT_DOUBLE_EQ(header.sum_from_client, 55.5);

    order_header_struct other = new_header();
    other.total_sum = 10;
    TFM_PAY_FORM& cancelled = open_form(other);
    // Cancel closes the window with a false result and leaves payment_id at 0.
    cancelled.btn_cancelClick();
    EXPECT_TRUE(cancelled.finished());
    EXPECT_FALSE(cancelled.result());
    EXPECT_EQ(other.payment_id, 0);
}

}  // namespace
