/*
 * Test doubles for closing a payment. SimulatedRegistrar puts one registrar simulator factory
 * behind both device sources of registrar_devices, creates fiscal driver 0, and builds a
 * fiscal_registrar whose receipt loader reads the order from the test's database. Its fiscal()
 * callback is what closing_sequence prints through, and journal() reads back what the simulator
 * wrote. RecordingSettlement and RecordingPaymentPrints install themselves as the program's
 * settlement and print hooks when built and uninstall on destruction, so each lives as long as one
 * test. Both append every call to `calls`; the settlement can refuse the step named in `refuses`.
 */
#pragma once

#include <QDir>
#include <QStringList>
#include <map>
#include <memory>

#include "data/tdm_base.h"
#include "payment/closing_sequence.h"
#include "payment/fiscal_exemption.h"
#include "payment/payment_prints.h"
#include "printing/fiscal_receipt_loader.h"
#include "printing/fiscal_registrar.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_simulator.h"
#include "ui/dialogs.h"

// A Shtrih registrar on the simulator, reading its receipts from the test's database on the main
// connection (inside the payment's transaction, as the program does), its journal in `folder`.
class SimulatedRegistrar {
public:
    // sim_ is declared before devices_, so it is built first and can be handed to devices_ here.
    SimulatedRegistrar(TDM_BASE& base, const QString& folder, registrar_script script = {})
        : sim_(std::make_shared<registrar_simulator_factory>(QDir(folder).filePath("journal.jsonl"),
                                                             std::move(script))),
          devices_(sim_, sim_) {
        // Clears the skip switch so the sale really goes through the fiscal driver.
        set_skip_fiscal_check(false);
        devices_.create_fiscal_driver(0);
        fiscal_settings settings;
        settings.which_fr_use = 0;
        settings.use_FR = true;
        registrar_ =
            std::make_unique<fiscal_registrar>(devices_, settings, [&base](int order_id, QString* error) {
                return load_fiscal_receipt(base.dbConnect(), order_id, error);
            });
    }
    fiscal_check_fn fiscal() {
        // The callback holds `this`, so it is valid only while this SimulatedRegistrar exists.
        return [this](int order_id, const QString& operation) {
            return registrar_->print_fiscal_check(order_id, operation);
        };
    }
    // Reads the journal file on each call, so it reflects everything printed up to now.
    QList<registrar_journal_entry> journal() const { return registrar_journal::read(sim_->journal_path()); }

private:
    std::shared_ptr<registrar_simulator_factory> sim_;
    registrar_devices devices_;
    std::unique_ptr<fiscal_registrar> registrar_;
};

// Certificates and balance that refuse as told; records its calls. Installed for its lifetime.
class RecordingSettlement : public payment_settlement {
public:
    RecordingSettlement() { install_payment_settlement(this); }
    ~RecordingSettlement() override { install_payment_settlement(nullptr); }
    bool update_t_certificates(const order_header_struct&, const order_table_type& lines,
                               int order_id) override {
        calls.append("certificates " + QString::number(order_id) + " " + QString::number(lines.size()));
        // Fails only when `refuses` names this step, after showing the refusal message as the
        // program would.
        return !refusal("certificates");
    }
    bool update_d_balance(const order_header_struct& header) override {
        calls.append("balance " + QString::number(header.id));
        return !refusal("balance");
    }
    void after_commit(const order_header_struct&, const order_table_type&, int order_id) override {
        calls.append("after commit " + QString::number(order_id));
    }
    QStringList calls;
    // Empty means no step is refused.
    QString refuses;  // "certificates" or "balance"

private:
    bool refusal(const QString& step) {
        if (refuses != step) {
            return false;
        }
        show_message("Сертификат не действителен!");
        return true;
    }
};

// Paid bills and prepayment receipts that fail as told; records them. Installed for its lifetime.
class RecordingPaymentPrints : public payment_prints {
public:
    RecordingPaymentPrints() { install_payment_prints(this); }
    ~RecordingPaymentPrints() override { install_payment_prints(nullptr); }
    QString print_ord_pay(int order_id) override {
        calls.append("print_ord_pay " + QString::number(order_id));
        // Returns whatever a test put in paid_bill_result, "ok" unless changed.
        return paid_bill_result;
    }
    bool printPrepay(int order_id) override {
        calls.append("printPrepay " + QString::number(order_id));
        // Prepayment receipts never fail here.
        return true;
    }
    QStringList calls;
    QString paid_bill_result = "ok";
};
