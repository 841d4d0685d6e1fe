/*
 * Talks to an iKKM cash register over HTTP form posts: /apicheck for its status and /api for a
 * receipt, both carrying the api key. Address and key are read from the options on every call, and
 * are "0" when unset. Each reply is parsed as a whole number, which getIKKMErr turns into "ok" or
 * an operator message. A successful receipt reply is a new key, which is written back to the
 * option for the next request.
 */
#include "printing/ikkm_register.h"

#include <map>
#include <optional>

#include "cloud/form_encoding.h"
#include "cloud/tdm_http.h"
#include "data/c_base.h"
#include "data/diag_log.h"

namespace {
// Receipt text is wrapped to 24 characters per line.
constexpr int kLineWidth = 24;
const char* const kAddressOption = "iKKMip";
const char* const kKeyOption = "iKKMapiKey";
const char* const kNoKey = "0";
const char* const kReady = "checkFR_OK";

// Messages for the known negative reply codes, built once on first use.
const std::map<qint64, QString>& device_messages() {
    static const std::map<qint64, QString> messages = {
        {-1,
         "Неверный web-api ключ! Нужно настроить новый ключ для iKKM. Для настройки выключите web-кассу "
         "на iKKM, после выключения, в верхней части настроек Web-кассы отобразится \"Web-api ключ\", "
         "впишите этот ключ в поле API-ключ."},
        {-2, "Происходит регистрация повторите запрос позже!"},
        {-3, "Смена привысила 24 часа! Необходимо закрыть смену! (выполняется на iKKM)"},
        {-4, "Оффлайн период более 72 часов! Нужно решить проблему связи и разблокировать ккм"},
        {-5, "Низкий заряд батареи ккм! Нужно зарядить ккм."},
        {-6, "Принтер не готов! Нужно проверить бумагу."},
        {-7, "Ошибка запроса проверьте передаваемые параметры"},
        {-8, "Ошибка метода! Только /api или /apicheck"},
        {-9, "Ошибка значений параметров! Передавать только цифры (кроме параметра print)"},
        {-10, "Значение cash меньше sale (buy…) проверьте логику работы с API"},
        {-11, "Смена открыта другим кассиром закрыть смену"},
        {-12,
         "Значение cash меньше чем расчетная итоговая сумма может возникнуть если налог насчитывается "
         "поверх суммы"},
        {-99, "Ошибка iKKM смотрите журнал событий на iKKM"},
    };
    return messages;
}

// The reply as a whole number, when it is one.
std::optional<qint64> reply_code(const QString& reply) {
    bool number = false;
    // Surrounding whitespace such as a trailing line break is ignored. Any other text makes the
    // reply not a number.
    const qint64 code = reply.trimmed().toLongLong(&number);
    return number ? std::optional<qint64>(code) : std::nullopt;
}
}  // namespace

QString getIKKMErr(const QString& reply) {
    // An empty reply means the device did not answer at all.
    if (reply.trimmed().isEmpty()) {
        return "Нет связи с устройством iKKM! Возможно iKKM выключен или на iKKM не запущен сервис "
               "\"Web-касса\"";
    }
    const std::optional<qint64> code = reply_code(reply);
    if (!code) {
        return "iKKM:" + reply + "\r\n" + "Ответ устройства не является целым числом.";
    }
    // Zero and every positive number count as success.
    if (*code >= 0) {
        return "ok";
    }
    // The whole range -100 to -199 gets one message: the register is blocked by the fiscal data
    // operator.
    if (*code >= -199 && *code <= -100) {
        return "Ккм заблокирован ОФД см документацию ОФД (отнять100)";
    }
    const auto known = device_messages().find(*code);
    if (known != device_messages().end()) {
        return known->second;
    }
    // A code the device's documentation does not list: shown with its number so support can look it up.
    return "Неизвестный код ответа iKKM: " + QString::number(*code);
}

QStringList ikkm_receipt_lines(const fiscal_receipt& receipt, const money_text_fn& money_text) {
    QStringList lines;
    lines += "BRISOLA";
    // Number and opening time share one line, wrapped when it is longer than 24 characters. The
    // info string follows only when it is set.
    lines += wrap_to_width("Чек №" + receipt.number + " " + receipt.opened.toString("dd.MM.yyyy hh:mm:ss"),
                           kLineWidth);
    if (!receipt.info_string.isEmpty()) {
        lines += wrap_to_width(receipt.info_string, kLineWidth);
    }
    lines += receipt_item_lines(receipt, kLineWidth, money_text);
    return lines;
}

ikkm_register::ikkm_register(TDM_HTTP& http, QSqlDatabase db, money_text_fn money_text)
    : http_(http), db_(db), money_text_(std::move(money_text)) {}

QString ikkm_register::address() const {
    return get_option(kAddressOption, kNoKey, db_);
}

QString ikkm_register::api_key() const {
    return get_option(kKeyOption, kNoKey, db_);
}

QString ikkm_register::getFR_iKKMstatus() {
    QString reply;
    // Only the key is sent, and the reply is waited for up to kCheckTimeOutMs.
    http_.postQuery_iKKM(address(), "/apicheck", reply, kCheckTimeOutMs, {form_line("key", api_key())});
    // Any reply the table reads as success means ready: a positive one must never let a receipt pass
    // as registered without being sent.
    const QString message = getIKKMErr(reply);
    return message == "ok" ? QString(kReady) : message;
}

QString ikkm_register::printOniKKM(const fiscal_receipt& receipt, const QString& operation) {
    // Only cash payments can go to the device. Card, other and mixed payments are refused before
    // the device is contacted.
    switch (receipt.payment) {
        case fiscal_payment_class::cash:
            break;
        case fiscal_payment_class::card:
            return "Нельзя оплатить счет типом оплаты \"Карта\" использую iKKM";
        case fiscal_payment_class::other:
        case fiscal_payment_class::mixed:
            return "Нельзя оплатить счет другим типом оплаты  использую iKKM";
    }

    const QString status = getFR_iKKMstatus();
    if (status != kReady) {
        diag_log("iKKM: " + status);
        return status;
    }

    // Amounts go as whole units. A sale sends the total and the cash received; any other operation
    // is sent as a return with cash equal to the total.
    const QString total = QString::number(whole_units(receipt.total));
    QStringList fields;
    if (operation == "sale") {
        fields << form_line("sale", total)
               << form_line("cash", QString::number(whole_units(receipt.received)));
    } else {
        fields << form_line("saleReturn", total) << form_line("cash", total);
    }
    fields << form_line("print", ikkm_receipt_lines(receipt, money_text_).join("\r\n"));
    fields << form_line("key", api_key());

    QString reply;
    http_.postQuery_iKKM(address(), "/api", reply, kReceiptTimeOutMs, fields);
    const std::optional<qint64> code = reply_code(reply);
    // A reply of 1 or more is the device's new api key and is saved. A failure to save is only
    // logged, and the receipt still counts as done.
    if (code && *code >= 1) {
        if (!set_option(kKeyOption, reply.trimmed(), db_)) {
            diag_log(
                "iKKM: не удалось сохранить новый ключ устройства, следующий чек потребует настройки ключа");
        }
        return "ok";
    }
    // Any other reply goes through getIKKMErr. A reply of 0 lands here and comes back "ok" without
    // a key being stored.
    const QString message = getIKKMErr(reply);
    if (message != "ok") {
        diag_log("iKKM: " + message);
    }
    return message;
}
