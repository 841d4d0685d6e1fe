/*
 * Builds the payment tests' database and fakes on top of OrderDbTest. SetUp adds the outlet,
 * payment types and discounts described below and sets the config flags to match. FakeDeposits and
 * RecordingPlugins stand in for the deposit service and the terminal plug-ins. The payment form is
 * owned by `form`, so the reference open_form returns lives until the next open_form or TearDown.
 */
#pragma once

#include <QList>
#include <QStringList>
#include <memory>

#include "payment/deposit_lookup.h"
#include "payment/payment_plugins.h"
#include "payment/tfm_pay_form.h"
#include "sales/order_db_fixture.h"

// Answers the deposit requests as told and counts them.
class FakeDeposits : public DepositSource {
public:
    bool internet_available() override { return internet; }
    // Each client id asked about is recorded so tests can count the deposit requests; every
    // request gets the same reply.
    QString deposit_reply(int client_id) override {
        asked.append(client_id);
        return reply;
    }
    bool internet = true;
    QString reply = "0";
    QList<int> asked;
};

// Terminal plug-ins that pay as told and record the calls; installed for their lifetime.
class RecordingPlugins : public PaymentPlugins {
public:
    // Construction installs the object and destruction clears the installed plug-ins, so
    // destroying any instance leaves none installed.
    RecordingPlugins() { install_payment_plugins(this); }
    ~RecordingPlugins() override { install_payment_plugins(nullptr); }
    bool terminal_payment(const QString& entry, double amount) override {
        // A call is recorded as the entry and the amount, e.g. "card 12.5".
        calls.append(entry + " " + QString::number(amount));
        return pays;
    }
    void loyalty(order_header_struct&, order_table_type&) override { calls.append("loyalty"); }
    bool pays = true;
    QStringList calls;
};

// The outlet of OrderDbTest with its payment types: cash 1, card 2, deposit 3, a non-fiscal type 4 and a
// deleted one; discount 20 takes part in the deposit system in the hall, 21 does not. The waiter's open
// order belongs to client 7.
class PaymentDbTest : public OrderDbTest {
protected:
    void SetUp() override {
        OrderDbTest::SetUp();
        // When the base setup was skipped or failed there is no database to fill, so nothing more
        // runs.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"s_automated_point", "t_order_price_type", "z_manage_msg"});
        // The outlet's cash, slip and cumulative ids 1, 2 and 3 match the payment types below and
        // the config set at the end.
        exec(
            "INSERT INTO s_automated_point (id, name, cashid, slipid, cumulativeTypePay, allowdividepaytype, "
            "useFR) VALUES (1, 'Кафе', 1, 2, 3, 1, 0)");
        exec(
            "INSERT INTO s_types_of_payment (id, name, mark_deleted) VALUES (1, 'Наличные', 0), (2, 'Карта', "
            "0), "
            "(3, 'Депозит', 0), (4, 'Бонусы', 0), (5, 'Чек', 1)");
        exec(
            "INSERT INTO s_discount (id, name, useCumulativeSystemInCafe, useCumulativeSystemInFastFood) "
            "VALUES "
            "(20, 'Депозитная', 1, 0), (21, 'Обычная', 0, 0)");
        config.cash_id = 1;
        config.slip_id = 2;
        config.m_usedeposit = true;
        config.allowdividepaytype = 1;
    }
    void TearDown() override {
        // The form is reset first because it holds work and deposits, which must outlive it.
        form.reset();
        OrderDbTest::TearDown();
    }

    // A saved open order of one line worth `total`.
    order_header_struct saved_order(double total, int discount_id = 20) {
        order_header_struct header = new_header();
        header.discount_id = discount_id;
        header.total_sum = total;
        // save returns the new order's id; EXPECT_GT reports a failed save without stopping the
        // test.
        header.id = save(header, {line(101, 1, total)});
        EXPECT_GT(header.id, 0);
        return header;
    }

    TFM_PAY_FORM& open_form(order_header_struct& header, const QString& purpose = "pay",
                            bool automatic = false) {
        // Each call replaces the previous form, so a reference from an earlier call no longer
        // holds.
        form = std::make_unique<TFM_PAY_FORM>(*work, deposits);
        form->open(header, lines, purpose, automatic);
        return *form;
    }

    void type(TFM_PAY_FORM& pay_form, const QString& keys) {
        for (const QChar key : keys) {
            pay_form.type_key(key);
        }
    }

    QStringList type_names(const TFM_PAY_FORM& pay_form) {
        QStringList names;
        for (const TFM_PAY_FORM::type_entry& type : pay_form.types()) {
            names.append(type.name);
        }
        return names;
    }

    int index_of(const TFM_PAY_FORM& pay_form, const QString& name) {
        for (int i = 0; i < pay_form.types().size(); ++i) {
            if (pay_form.types().at(i).name == name) {
                return i;
            }
        }
        // After reporting the failure it returns 0, so a missing name selects the first type
        // instead of indexing out of range.
        ADD_FAILURE() << "no type " << name.toStdString();
        return 0;
    }

    FakeDeposits deposits;
    order_table_type lines;
    std::unique_ptr<TFM_PAY_FORM> form;
};
