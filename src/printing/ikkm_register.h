#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "printing/fiscal_receipt.h"
#include "printing/receipt_columns.h"

class TDM_HTTP;

// The operator's message for a reply of the network cash register: "ok" for a whole number of 0 or
// more, the device's own explanation for its negative codes, the no-link text for an empty reply.
QString getIKKMErr(const QString& reply);

// The roll of the network cash register: 24 characters a line. "BRISOLA", "Чек №" number and opening
// time, the outlet's text, the goods, service and discount.
QStringList ikkm_receipt_lines(const fiscal_receipt& receipt, const money_text_fn& money_text);

// The network cash register on the outlet's local network (registrar kind 4), reached over plain HTTP
// at the address of option "iKKMip" with the access key of option "iKKMapiKey". The device hands out a
// new key with every registered receipt; it is kept as the option at once, since the old one no longer
// opens the device. The key is never written to a log.
class ikkm_register {
public:
    // `db` holds the options; `money_text` formats the receipt's quantities, prices and sums.
    ikkm_register(TDM_HTTP& http, QSqlDatabase db, money_text_fn money_text = {});

    // "checkFR_OK" when the device is ready, otherwise the message for its reply.
    QString getFR_iKKMstatus();
    // Registers a cash receipt: `operation` "sale" is a sale, any other a return. Card and other
    // payments are refused before the device is asked anything. "ok" or the message to show.
    QString printOniKKM(const fiscal_receipt& receipt, const QString& operation);

    // How long the device may take: the status check, and the registration, which prints.
    static constexpr int kCheckTimeOutMs = 10000;
    static constexpr int kReceiptTimeOutMs = 30000;

private:
    QString address() const;
    QString api_key() const;

    TDM_HTTP& http_;
    QSqlDatabase db_;
    money_text_fn money_text_;
};
