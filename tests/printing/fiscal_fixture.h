#pragma once

#include <QFile>
#include <QStringList>
#include <memory>

#include "data/diag_log.h"
#include "payment/fiscal_exemption.h"
#include "printing/fiscal_registrar.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_simulator.h"
#include "support/db_fixture.h"

// A registrar of the test's kind on the simulator, with its journal in the test's folder, printing the
// receipt the test sets up.
class FiscalTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        qputenv("BRISOLA_DATA_DIR", dir.path().toUtf8());
        set_skip_fiscal_check(false);
        DiagList::instance().clear();
        receipt = cash_receipt();
    }
    void TearDown() override {
        registrar.reset();
        devices.reset();
        sim.reset();
        qunsetenv("BRISOLA_DATA_DIR");
        ProgramTest::TearDown();
    }

    // The registrar of `kind` with its driver made as at start.
    void start(int kind, registrar_script script = {}) {
        sim = std::make_shared<registrar_simulator_factory>(dir.filePath("journal.jsonl"), std::move(script));
        devices = std::make_unique<registrar_devices>(sim, sim);
        ASSERT_EQ(devices->create_fiscal_driver(kind), QString());
        settings.which_fr_use = kind;
        settings.use_FR = true;
        registrar = std::make_unique<fiscal_registrar>(*devices, settings, [this](int order_id, QString*) {
            receipt.order_id = order_id;
            return std::optional<fiscal_receipt>(receipt);
        });
    }

    // Two goods paid in cash: 3 x 100 and 4 x 50, total 500, 600 received.
    static fiscal_receipt cash_receipt() {
        fiscal_receipt r;
        r.number = "15";
        r.opened = QDateTime(QDate(2024, 3, 5), QTime(8, 30, 0));
        r.info_string = "Спасибо за покупку";
        r.outlet_name = "Кафе";
        r.employee = "Анна";
        r.client = "Гость";
        r.total = 500;
        r.clear_sum = 500;
        r.received = 600;
        r.cash_type_id = 1;
        r.card_type_id = 2;
        r.lines = {{"Суп", 100, 3, 300}, {"Чай", 50, 4, 200}};
        return r;
    }
    // The same goods, 600 in all, paid 300 cash, 200 card and 100 by certificate.
    static fiscal_receipt mixed_receipt() {
        fiscal_receipt r = cash_receipt();
        r.lines.append({"Торт", 100, 1, 100});
        r.total = 600;
        r.clear_sum = 600;
        r.received = 600;
        r.payment = fiscal_payment_class::mixed;
        r.shares = {{1, "Наличные", 300}, {2, "Карта", 200}, {7, "Сертификат", 100}};
        return r;
    }

    QList<registrar_journal_entry> journal() {
        return registrar_journal::read(dir.filePath("journal.jsonl"));
    }
    static bool diag_has(const QString& line) {
        for (const QString& shown : DiagList::instance().lines()) {
            if (shown.contains(line)) {
                return true;
            }
        }
        return false;
    }
    // Whether `wanted` appears in `trace` in order, each right after the previous.
    static bool has_run(const QStringList& trace, const QStringList& wanted) {
        for (qsizetype from = 0; from + wanted.size() <= trace.size(); ++from) {
            if (trace.mid(from, wanted.size()) == wanted) {
                return true;
            }
        }
        return false;
    }

    fiscal_settings settings;
    fiscal_receipt receipt;
    std::shared_ptr<registrar_simulator_factory> sim;
    std::unique_ptr<registrar_devices> devices;
    std::unique_ptr<fiscal_registrar> registrar;
};
