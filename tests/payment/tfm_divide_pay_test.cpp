/*
 * Tests the mixed-payment window, which splits an amount due into shares across payment types.
 * open_divide builds the window on the work database with the fixture's deposit stub, a discount
 * id and 7, then opens it for the amount due. enter selects a type, types an amount and adds it as
 * that type's share. The tests check which types are offered, how a share that passes the amount
 * due is cut back with a warning, when paying accepts or cancels, the keypad for the amount field,
 * and the notice the deposit check writes.
 */
#include <gtest/gtest.h>

#include "payment/payment_db_fixture.h"
#include "payment/tfm_divide_pay.h"

namespace {
class DividePayTest : public PaymentDbTest {
protected:
    // Assigning divide destroys any earlier window, so a returned reference is valid only until
    // the next open_divide call.
    TFM_DIVIDE_PAY& open_divide(double due, int discount_id = 21) {
        divide = std::make_unique<TFM_DIVIDE_PAY>(*work, deposits, discount_id, 7);
        divide->open(due);
        return *divide;
    }
    void enter(TFM_DIVIDE_PAY& window, int type, const QString& amount) {
        window.select_type(type);
        window.edt_sum = amount;
        window.btn_addClick();
    }
    // The window goes before the database fixture is torn down.
    void TearDown() override {
        divide.reset();
        PaymentDbTest::TearDown();
    }
    std::unique_ptr<TFM_DIVIDE_PAY> divide;
};
BRISOLA_ON_ENGINES(DividePayTest);

// Names of the offered types in the window's order, for comparison with a list.
QStringList names(const TFM_DIVIDE_PAY& window) {
    QStringList result;
    for (const TFM_DIVIDE_PAY::pay_type& type : window.types()) {
        result.append(type.pay_type_name);
    }
    return result;
}

TEST_P(DividePayTest, OffersCashAndCardAndTheDepositOnlyWhenTheDiscountAllowsIt) {
    TFM_DIVIDE_PAY& plain = open_divide(1000, 21);
    EXPECT_EQ(names(plain), (QStringList{"Наличные", "Карта"}));
    ASSERT_EQ(plain.shares().size(), 2u);
    EXPECT_EQ(plain.total_text(), "Всего: 1000");
    EXPECT_EQ(plain.remaining_text(), "Осталось: 1000");
    EXPECT_EQ(plain.from_client_text(), "От клиента:0");
    EXPECT_EQ(plain.share_text(), "Наличные: 0");

    // Discount 20 adds the deposit as a third type; discount 21 does not.
    EXPECT_EQ(names(open_divide(1000, 20)), (QStringList{"Наличные", "Карта", "Депозит"}));
    state.interface = 4;  // the deposit discount is for the hall only
    EXPECT_EQ(names(open_divide(1000, 20)), (QStringList{"Наличные", "Карта"}));
}

TEST_P(DividePayTest, SharesThatExceedTheAmountDueAreCutBackWithAWarning) {
    TFM_DIVIDE_PAY& window = open_divide(1000);
    // 600 in cash leaves 400 with no warning.
    enter(window, 0, "600");
    EXPECT_EQ(window.remaining_text(), "Осталось: 400");
    EXPECT_FALSE(window.warning_shown());
    // Cash 600 plus card 500.5 would pass 1000, so the card share is cut to 400, nothing remains,
    // the warning shows and no change is given.
    enter(window, 1, "500,5");
    EXPECT_EQ(window.remaining_text(), "Осталось: 0");
    EXPECT_TRUE(window.warning_shown());
    EXPECT_EQ(
        window.warning(),
        "* При смешанной оплате итоговая сумма должна быть без сдачи! Внесенная сумма была скорректирована.");
    EXPECT_EQ(window.share_text(), "Карта: 400");
    EXPECT_EQ(window.from_client_text(), "От клиента:1000");
    EXPECT_EQ(window.change_text(), "Сдача: 0");

    // Reset clears the card share to 0; cash 600 stays, so 400 remains again.
    window.btn_resetClick();
    EXPECT_EQ(window.remaining_text(), "Осталось: 400");
    EXPECT_EQ(window.shares()[1].sum_pay, 0);
    // Text that is not a number adds nothing to the share.
    enter(window, 1, "abc");  // not a number: ignored
    EXPECT_EQ(window.shares()[1].sum_pay, 0);
    enter(window, 1, "400");
    EXPECT_FALSE(window.warning_shown());
    // Shares of exactly 1000 close the window as accepted, with 1000 as the total.
    window.btn_payClick();
    EXPECT_TRUE(window.finished());
    EXPECT_TRUE(window.accepted());
    EXPECT_DOUBLE_EQ(window.total(), 1000);
}

// 33.33 + 66.66 = 99.99 leaves 0.01, so pay closes the window without accepting.
TEST_P(DividePayTest, PayingWithSharesBelowTheAmountDueCancels) {
    TFM_DIVIDE_PAY& window = open_divide(100);
    enter(window, 0, "33.33");
    enter(window, 1, "66.66");
    EXPECT_EQ(window.remaining_text(), "Осталось: 0.01");
    window.btn_payClick();
    EXPECT_TRUE(window.finished());
    EXPECT_FALSE(window.accepted());
}

TEST_P(DividePayTest, TheAmountFieldAsksTheKeypad) {
    TFM_DIVIDE_PAY& window = open_divide(100);
    dialogs->answer_keypad("25.5", "Введите сумму");
    window.edt_sumClick();
    EXPECT_EQ(window.edt_sum, "25.5");
    ASSERT_EQ(dialogs->keypad_requests().size(), 1u);
    // The keypad is asked for an amount with decimals allowed.
    EXPECT_TRUE(dialogs->keypad_requests()[0].decimals);
}

TEST_P(DividePayTest, TheDepositCheckWritesIntoTheNoticeLine) {
    const struct {
        QString reply;
        QString notice;
        QString amount;
    } cases[] = {
        {"150.75", "", "150"},
        {"0", "У клиента нет денег на депозите!", ""},
        {"abc", "Ошибка при получении суммы депозита клиента...abc \"abc\" не является числом", ""},
        {"", "У клиента нет денег на депозите... \"\" не является числом", ""},
    };
    // Each reply gets a fresh window with discount 20. A positive balance of 150.75 fills 150,
    // keeps the deposit selected and locks the field. Any other reply writes a notice instead of a
    // dialog, returns to type 0 and leaves the field open.
    for (const auto& c : cases) {
        deposits.reply = c.reply;
        TFM_DIVIDE_PAY& window = open_divide(1000, 20);
        window.select_type(2);
        EXPECT_TRUE(dialogs->shown().isEmpty());
        EXPECT_EQ(window.notice(), c.notice) << c.reply.toStdString();
        EXPECT_EQ(window.edt_sum, c.amount);
        EXPECT_EQ(window.current(), c.notice.isEmpty() ? 2 : 0);
        EXPECT_EQ(window.amount_locked(), c.notice.isEmpty());
    }
    // Without internet the deposit check writes its own notice, and any later choice of type
    // clears it.
    deposits.internet = false;
    TFM_DIVIDE_PAY& offline = open_divide(1000, 20);
    offline.select_type(2);
    EXPECT_EQ(offline.notice(), "Отсутсвует интернет подключение... ");
    offline.select_type(1);
    EXPECT_EQ(offline.notice(), "") << "a new choice clears the notice";
}

}  // namespace
