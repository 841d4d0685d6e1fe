#pragma once

#include <QSqlDatabase>
#include <QString>
#include <initializer_list>

class TDM_HTTP;

// Where the payment windows ask for a client's deposit balance: the cloud in the program, a double in
// tests.
class DepositSource {
public:
    virtual ~DepositSource() = default;
    virtual bool internet_available() = 0;
    // The reply of the deposit request for the client, as received (or the transport's fixed answer).
    virtual QString deposit_reply(int client_id) = 0;
};

// The cloud: the internet check, then POST "/front/php_local/get_deposit.php" "clientid=<id>" on a
// signed-in session.
class CloudDepositSource : public DepositSource {
public:
    CloudDepositSource(TDM_HTTP& http, QSqlDatabase db) : http_(http), db_(db) {}
    bool internet_available() override;
    QString deposit_reply(int client_id) override;

private:
    TDM_HTTP& http_;
    QSqlDatabase db_;
};

// How the deposit type may be used for an order: the balance to offer, or why not.
struct deposit_check {
    enum class status {
        allowed,            // balance > 0
        not_participating,  // the order's discount does not take part in the deposit system
        no_internet,
        no_money,   // balance <= 0
        bad_reply,  // a reply that is not a number
        empty_reply,
        failed,  // any other error (reading the discount)
    };
    status result = status::failed;
    double balance = 0;
    QString reply;
    QString error;  // what went wrong, for the message
};

// Whether the discount lets the client pay from the deposit in this work mode: waiter (3) with
// useCumulativeSystemInCafe, or one of `fast_food_modes` with useCumulativeSystemInFastFood. `error` is
// set when the discount can't be read.
bool deposit_allowed(QSqlDatabase db, int discount_id, int mode, std::initializer_list<int> fast_food_modes,
                     QString* error);

// The whole check: the discount, the internet and the balance from `source`.
deposit_check check_deposit(DepositSource& source, QSqlDatabase db, int discount_id, int client_id, int mode,
                            std::initializer_list<int> fast_food_modes);
