/*
 * Tests the iKKM network cash register path. getIKKMErr turns a device reply string into a user
 * message. ikkm_register::printOniKKM checks the payment type, asks /apicheck with the stored key
 * and then sends /api with the amount, cash, printed text and key. It goes through TDM_HTTP to a
 * loopback IkkmDeviceSim whose address and key are database options. The simulator records each
 * request, so tests compare the fields sent, their order and the key left in the options. With its
 * own replies the key advances from 1001 to 1002 to 1003; with scripted replies it stays at 1001.
 */
#include <gtest/gtest.h>

#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_log.h"
#include "printing/ikkm_register.h"
#include "support/db_fixture.h"
#include "support/ikkm_device_sim.h"

namespace {
// Expected for an empty or blank reply and for a device that does not answer at all.
const QString kNoLink =
    "Нет связи с устройством iKKM! Возможно iKKM выключен или на iKKM не запущен сервис \"Web-касса\"";
const QString kBadKey =
    "Неверный web-api ключ! Нужно настроить новый ключ для iKKM. Для настройки выключите web-кассу на iKKM, "
    "после выключения, в верхней части настроек Web-кассы отобразится \"Web-api ключ\", впишите этот ключ в "
    "поле API-ключ.";
const QString kShiftOver = "Смена привысила 24 часа! Необходимо закрыть смену! (выполняется на iKKM)";
const QString kBadRequest = "Ошибка запроса проверьте передаваемые параметры";
const QString kOfdBlock = "Ккм заблокирован ОФД см документацию ОФД (отнять100)";

// Codes -100 through -199 share the OFD-block message. Numbers without a message of their own,
// such as -13 and -200, get the unknown-code text with the number. Non-integers, -7.5 included,
// get a text quoting the raw reply. A trailing CRLF is ignored, and any non-negative number such
// as 4711 means ok.
TEST(IkkmReplyTable, EveryReplyGetsItsMessage) {
    const struct {
        QString reply;
        QString message;
    } cases[] = {
        {"", kNoLink},
        {"  ", kNoLink},
        {"0", "ok"},
        {"4711", "ok"},
        {"-1", kBadKey},
        {"-2", "Происходит регистрация повторите запрос позже!"},
        {"-3", kShiftOver},
        {"-4", "Оффлайн период более 72 часов! Нужно решить проблему связи и разблокировать ккм"},
        {"-5", "Низкий заряд батареи ккм! Нужно зарядить ккм."},
        {"-6", "Принтер не готов! Нужно проверить бумагу."},
        {"-7", kBadRequest},
        {"-7\r\n", kBadRequest},
        {"-8", "Ошибка метода! Только /api или /apicheck"},
        {"-9", "Ошибка значений параметров! Передавать только цифры (кроме параметра print)"},
        {"-10", "Значение cash меньше sale (buy…) проверьте логику работы с API"},
        {"-11", "Смена открыта другим кассиром закрыть смену"},
        {"-12",
         "Значение cash меньше чем расчетная итоговая сумма может возникнуть если налог насчитывается "
         "поверх суммы"},
        {"-99", "Ошибка iKKM смотрите журнал событий на iKKM"},
        {"-100", kOfdBlock},
        {"-150", kOfdBlock},
        {"-199", kOfdBlock},
        {"-200", "Неизвестный код ответа iKKM: -200"},
        {"-13", "Неизвестный код ответа iKKM: -13"},
        {"abc", "iKKM:abc\r\nОтвет устройства не является целым числом."},
        {"-7.5", "iKKM:-7.5\r\nОтвет устройства не является целым числом."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getIKKMErr(c.reply), c.message) << "reply \"" << c.reply.toStdString() << "\"";
    }
}

// The total is clear_sum plus service: 1500.5 + 150 = 1650.5. The guest hands over 2000 in cash,
// and the second item's long name forces a wrapped line in the printed text.
fiscal_receipt cash_sale() {
    fiscal_receipt receipt;
    receipt.order_id = 31;
    receipt.number = "57";
    receipt.opened = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    receipt.info_string = "Спасибо за покупку!";
    receipt.lines = {{"Кофе", 150, 2, 300}, {"Круассан с шоколадом и миндалём", 1200.5, 1, 1200.5}};
    receipt.clear_sum = 1500.5;
    receipt.service_percent = 10;
    receipt.service_sum = 150;
    receipt.total = 1650.5;
    receipt.received = 2000;
    receipt.payment = fiscal_payment_class::cash;
    return receipt;
}

// A network cash register simulated on loopback, its address and key in the options of a database on
// either engine.
class IkkmRegisterTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The options written below need a config table that passed its check.
        ASSERT_NE(checkConfigTable(db(), state.base_type), config_table_state::failed);
        // The simulator is started with key 1001, the same value stored as iKKMapiKey, so the
        // first /apicheck uses a key it knows.
        device = std::make_unique<IkkmDeviceSim>(dir.filePath("ikkm.journal"), 1001);
        ASSERT_TRUE(device->start()) << device->error().toStdString();
        ASSERT_TRUE(set_option("iKKMip", device->address(), db()));
        ASSERT_TRUE(set_option("iKKMapiKey", "1001", db()));
        http = std::make_unique<TDM_HTTP>(state);
        DiagList::instance().clear();
    }
    void TearDown() override {
        device.reset();
        http.reset();
        DbTest::TearDown();
    }

    QString print(const fiscal_receipt& receipt, const QString& operation = "sale") {
        // Each call builds a fresh registrar over the shared HTTP client and the test database.
        ikkm_register registrar(*http, db());
        return registrar.printOniKKM(receipt, operation);
    }
    QString key() { return get_option("iKKMapiKey", "<none>", db()); }

    std::unique_ptr<IkkmDeviceSim> device;
    std::unique_ptr<TDM_HTTP> http;
};

TEST_P(IkkmRegisterTest, CardAndOtherPaymentsAreRefusedBeforeTheDeviceIsAsked) {
    const struct {
        fiscal_payment_class payment;
        QString message;
    } cases[] = {
        {fiscal_payment_class::card, "Нельзя оплатить счет типом оплаты \"Карта\" использую iKKM"},
        {fiscal_payment_class::other, "Нельзя оплатить счет другим типом оплаты  использую iKKM"},
        {fiscal_payment_class::mixed, "Нельзя оплатить счет другим типом оплаты  использую iKKM"},
    };
    for (const auto& c : cases) {
        fiscal_receipt receipt = cash_sale();
        receipt.payment = c.payment;
        EXPECT_EQ(print(receipt), c.message);
    }
    // The refusals happen before any HTTP request, so the simulator recorded nothing.
    EXPECT_TRUE(device->requests().empty());
}

TEST_P(IkkmRegisterTest, CashSaleSendsItsFieldsInOrderAndKeepsTheNewKey) {
    ASSERT_EQ(print(cash_sale()), "ok");

    const auto requests = device->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/apicheck");
    EXPECT_EQ(requests[0].names(), QStringList({"key"}));
    EXPECT_EQ(requests[0].field("key"), "1001");
    EXPECT_EQ(requests[1].path, "/api");
    EXPECT_EQ(requests[1].names(), QStringList({"sale", "cash", "print", "key"}));
    EXPECT_EQ(requests[1].field("sale"), "1650");  // 1650.5: half to even
    // The cash field carries the amount received, 2000, not the total.
    EXPECT_EQ(requests[1].field("cash"), "2000");
    EXPECT_EQ(requests[1].field("key"), "1001");
    // Lines are at most 24 characters wide. The receipt header breaks before ":02", and the item
    // name is split after "шоколадом ". In "2 x 150              300", quantity and price sit left
    // and the sum is padded right to 24. The service charge follows as its own line with quantity
    // 1, and the lines are joined with CRLF.
    const QStringList printed = {
        "BRISOLA",
        "Чек №57 05.03.2024 09:07",
        ":02",
        "Спасибо за покупку!",
        "1) Кофе",
        "2 x 150              300",
        "2) Круассан с шоколадом ",
        "и миндалём",
        "1 x 1200.5        1200.5",
        "Обслуживание, 10%",
        "1 x 150              150",
    };
    EXPECT_EQ(requests[1].field("print"), printed.join("\r\n"));

    // The device answered with its next key: kept as the protected option, never in c_base or a log.
    EXPECT_EQ(key(), "1002");
    EXPECT_EQ(count_rows("c_base", "key_name = 'iKKMapiKey'"), 0);
    for (const QString& line : DiagList::instance().lines()) {
        EXPECT_FALSE(line.contains("1002")) << line.toStdString();
    }

    // The next receipt opens the device with that key.
    ASSERT_EQ(print(cash_sale()), "ok");
    // The second /apicheck and /api carry the key left by the first print.
    EXPECT_EQ(device->requests().back().field("key"), "1002");
    EXPECT_EQ(key(), "1003");
    EXPECT_EQ(device->journal().count("----"), 2);
}

TEST_P(IkkmRegisterTest, ReturnSendsTheTotalAsSaleReturnAndCash) {
    fiscal_receipt receipt = cash_sale();
    // The sign is dropped when sending: saleReturn and cash both get the rounded absolute total,
    // 1650. The cash is not the 2000 received.
    receipt.total = -1650.5;  // a return order's lines count negative
    ASSERT_EQ(print(receipt, "return"), "ok");
    const auto sent = device->requests().back();
    EXPECT_EQ(sent.names(), QStringList({"saleReturn", "cash", "print", "key"}));
    EXPECT_EQ(sent.field("saleReturn"), "1650");
    EXPECT_EQ(sent.field("cash"), "1650");
}

// A scripted reply on /api, even an ok one or an HTTP 500 whose body holds -7, leaves the key at
// 1001. A refusal on /apicheck stops before any /api request.
TEST_P(IkkmRegisterTest, DeviceRefusalsBecomeMessagesAndKeepTheKey) {
    const struct {
        QString path;
        IkkmDeviceSim::reply reply;
        QString result;
        int receipts_sent;
    } cases[] = {
        // An error reply carries the device's code in its body.
        {"/api", {500, "-7"}, kBadRequest, 1},
        {"/api", {200, "0"}, "ok", 1},
        {"/api", {200, "-150"}, kOfdBlock, 1},
        {"/api", {200, ""}, kNoLink, 1},
        {"/apicheck", {200, "-3"}, kShiftOver, 0},
        {"/apicheck", {200, "-1"}, kBadKey, 0},
        {"/apicheck", {200, "Busy"}, "iKKM:Busy\r\nОтвет устройства не является целым числом.", 0},
    };
    for (const auto& c : cases) {
        // A fresh simulator per case, its address written to the options so it is asked instead of
        // the fixture's device.
        IkkmDeviceSim scripted(dir.filePath("scripted.journal"));
        ASSERT_TRUE(scripted.start());
        ASSERT_TRUE(set_option("iKKMip", scripted.address(), db()));
        scripted.script(c.path, {c.reply});
        EXPECT_EQ(print(cash_sale()), c.result) << c.path.toStdString() << " " << c.reply.body.toStdString();
        // Zero for /apicheck failures: the receipt itself was never sent.
        EXPECT_EQ(scripted.request_count("/api"), c.receipts_sent) << c.reply.body.toStdString();
        EXPECT_EQ(key(), "1001");
    }
}

TEST_P(IkkmRegisterTest, DeviceThatDoesNotAnswerGivesTheNoLinkMessage) {
    IkkmDeviceSim switched_off(dir.filePath("off.journal"));
    ASSERT_TRUE(switched_off.start());
    const QString address = switched_off.address();
    // Starting then stopping gives an address on which nothing listens.
    switched_off.stop();
    ASSERT_TRUE(set_option("iKKMip", address, db()));
    ikkm_register registrar(*http, db());
    // Both the status query and a print report the no-link message.
    EXPECT_EQ(registrar.getFR_iKKMstatus(), kNoLink);
    EXPECT_EQ(print(cash_sale()), kNoLink);
}

BRISOLA_ON_ENGINES(IkkmRegisterTest);
}  // namespace
