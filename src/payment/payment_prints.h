#pragma once

#include <QString>

class TDM_PRINT;

// The paper that follows a payment and is not a kitchen ticket or guest bill (those go through
// order_followups()): the paid bill and the prepayment receipt. The printing module's adapter is
// installed by the program; until then nothing is printed and every print succeeds.
class payment_prints {
public:
    virtual ~payment_prints() = default;
    // The paid bill: "ok" or the error text, not yet shown.
    virtual QString print_ord_pay(int order_id) {
        (void)order_id;
        return QStringLiteral("ok");
    }
    // The prepayment receipt; a failure has been shown.
    virtual bool printPrepay(int order_id) {
        (void)order_id;
        return true;
    }
};

// nullptr installs the default that prints nothing.
void install_payment_prints(payment_prints* prints);
payment_prints& current_payment_prints();

// The printing module on its main connection.
class tdm_print_payment_prints : public payment_prints {
public:
    explicit tdm_print_payment_prints(TDM_PRINT& print) : print_(print) {}
    QString print_ord_pay(int order_id) override;
    bool printPrepay(int order_id) override;

private:
    TDM_PRINT& print_;
};
