#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

#include "data/diag_log.h"
#include "payment/closing_fixture.h"
#include "payment/payment_db_fixture.h"
#include "payment/payment_recovery.h"

namespace {
// A stored order of 320 (soup 3 x 100, bread 4 x 5) paid in cash with 500 handed over, by employee 5,
// on the simulated registrar; the recovery notes kept in the test's folder.
class PaymentRecoveryTest : public PaymentDbTest {
protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        registrar = std::make_unique<SimulatedRegistrar>(*base, dir.path());
        receipts = std::make_unique<registrar_simulator_receipts>(QDir(dir.path()).filePath("journal.jsonl"));
        notes = std::make_unique<payment_notes>(dir.path(), receipts.get());
        install_payment_notes(notes.get());
        state.emp_id = 5;
    }
    void TearDown() override {
        install_payment_notes(nullptr);
        registrar.reset();
        PaymentDbTest::TearDown();
    }

    order_header_struct stored_order(double total = 320) {
        const order_table_type lines = {line(104, 3, 100), line(105, (total - 300) / 5, 5)};
        order_header_struct header = new_header();
        header.total_sum = total_of(lines);
        header.payment_id = 1;
        header.sum_from_client = 500;
        header.id = save(header, lines);
        lines_of[header.id] = lines;
        return header;
    }

    // What a terminal stopped during the closing leaves: the closing runs with the note taken while the
    // registrar works; `print` the receipt is printed, `commit` the payment is committed. The note is
    // then put back as the stopped process would have left it. The order's id.
    int interrupt(order_header_struct header, bool print, bool commit, bool new_order = false) {
        const order_table_type lines =
            new_order ? order_table_type{line(104, 3, 100), line(105, 4, 5)} : lines_of[header.id];
        QByteArray note;
        QString path;
        int noted = 0;
        closing_sequence closing(*work, [&](int order_id, const QString& operation) {
            noted = order_id;
            path = notes->path_of(order_id);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no note while the registrar prints";
            note = file.readAll();
            const QString printed = print ? registrar->fiscal()(order_id, operation) : QString("ok");
            return commit ? printed : QString("Нет связи с регистратором");
        });
        dialogs->forget();
        EXPECT_EQ(closing.run(header, lines, closing_steps{new_order, new_order}), commit);
        EXPECT_FALSE(QFile::exists(path)) << "the note outlived the closing";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(note);
        return noted;
    }

    // closed|paymentid|emp_pay|sumfromclient of the stored order.
    QString stored_payment(int order_id) {
        QSqlQuery stored =
            exec("SELECT closed, paymentid, emp_pay, sumfromclient FROM d_order WHERE id = ?", {order_id});
        if (!stored.next()) {
            return "none";
        }
        return QString("%1|%2|%3|%4")
            .arg(stored.value(0).toInt())
            .arg(stored.value(1).toInt())
            .arg(stored.value(2).toInt())
            .arg(stored.value(3).toDouble());
    }

    std::unique_ptr<SimulatedRegistrar> registrar;
    std::unique_ptr<registrar_simulator_receipts> receipts;
    std::unique_ptr<payment_notes> notes;
    std::map<int, order_table_type> lines_of;
};
BRISOLA_ON_ENGINES(PaymentRecoveryTest);

TEST_P(PaymentRecoveryTest, TheNoteHoldsThePaymentWhileTheRegistrarPrintsAndGoesWithTheClosing) {
    order_header_struct header = stored_order();
    header.payment_id = 0;
    header.payTypes = {{1, 300, 480}, {2, 20, 0}};
    std::optional<payment_note> seen;
    closing_sequence closing(*work, [&](int order_id, const QString& operation) {
        QString error;
        seen = payment_notes::read(notes->path_of(order_id), &error);
        EXPECT_TRUE(seen) << error.toStdString();
        return registrar->fiscal()(order_id, operation);
    });
    ASSERT_TRUE(closing.run(header, lines_of[header.id], closing_steps{}))
        << dialogs->shown().join("|").toStdString();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->order_id, header.id);
    EXPECT_FALSE(seen->new_order);
    EXPECT_EQ(seen->payment_id, 0);
    EXPECT_DOUBLE_EQ(seen->sum_from_client, 500);
    EXPECT_DOUBLE_EQ(seen->total_sum, 320);
    EXPECT_EQ(seen->employee_id, 5);
    EXPECT_EQ(seen->document_before, 0);
    ASSERT_EQ(seen->shares.size(), 2u);
    EXPECT_EQ(seen->shares[1].id_pay, 2);
    EXPECT_DOUBLE_EQ(seen->shares[0].cash_pay, 480);
    EXPECT_TRUE(notes->pending().isEmpty());

    // A refused receipt rolls back and takes the note with it.
    order_header_struct refused = stored_order(330);
    closing_sequence failing(*work, [&](int, const QString&) { return QString("Нет чековой ленты"); });
    EXPECT_FALSE(failing.run(refused, lines_of[refused.id], closing_steps{}));
    EXPECT_TRUE(notes->pending().isEmpty());

    // A note that can't be written stops the payment before the registrar is asked.
    const payment_notes nowhere(QDir(dir.path()).filePath("missing/folder"), receipts.get());
    install_payment_notes(&nowhere);
    bool asked = false;
    closing_sequence unsafe(*work, [&](int, const QString&) {
        asked = true;
        return QString("ok");
    });
    dialogs->forget();
    EXPECT_FALSE(unsafe.run(refused, lines_of[refused.id], closing_steps{}));
    EXPECT_FALSE(asked);
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown()[0].startsWith("Счет не оплачен: не удалось записать файл восстановления"));
    EXPECT_EQ(stored_payment(refused.id), "0|0|0|0");
}

// Each way a closing can be cut short, settled at the next start: a receipt without the payment gets the
// payment (by the note's employee), and nothing else changes.
TEST_P(PaymentRecoveryTest, InterruptedPaymentsAreSettledAgainstTheRegistrarsReceipts) {
    struct recovery_case {
        const char* name;
        bool print;
        bool commit;
        QString stored;  // closed|paymentid|emp_pay|sumfromclient afterwards
        int receipts;
    };
    const recovery_case cases[] = {
        {"stopped before the receipt", false, false, "0|0|0|0", 0},
        {"stopped between the receipt and the commit", true, false, "1|1|5|500", 1},
        {"stopped after the commit", true, true, "1|1|5|500", 1},
    };
    double total = 320;
    std::vector<int> orders;
    for (const recovery_case& c : cases) {
        SCOPED_TRACE(c.name);
        const order_header_struct header = stored_order(total);
        total += 10;
        interrupt(header, c.print, c.commit);
        orders.push_back(header.id);
    }
    // An older receipt of the same sum does not stand for a later payment.
    const order_header_struct repeat = stored_order(320);
    interrupt(repeat, false, false);

    EXPECT_EQ(notes->pending().size(), 4);
    state.emp_id = 9;  // the operator of the new start; the payment stays the one who took it
    const payment_recovery_result result = recover_interrupted_payments(*work, *notes);
    EXPECT_EQ(result.no_receipt, 2);
    EXPECT_EQ(result.recorded, 1);
    EXPECT_EQ(result.already_paid, 1);
    EXPECT_EQ(result.kept, 0);
    EXPECT_TRUE(notes->pending().isEmpty());
    EXPECT_EQ(state.emp_id, 9);
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(stored_payment(orders[i]), cases[i].stored);
    }
    EXPECT_EQ(stored_payment(repeat.id), "0|0|0|0");
    EXPECT_EQ(registrar->journal().size(), 2);

    // Settled notes are gone: a second start changes nothing.
    const payment_recovery_result again = recover_interrupted_payments(*work, *notes);
    EXPECT_EQ(again.recorded + again.already_paid + again.no_receipt + again.kept, 0);
}

// What can't be settled is kept and said: an unreadable note (moved aside, other notes still settled), a
// receipt for an order that is not stored (the note of an older terminal that saved a new order in the
// payment's transaction, which took the order with its rollback), a registrar that can't tell.
TEST_P(PaymentRecoveryTest, WhatCannotBeSettledIsKeptAndLogged) {
    const order_header_struct paid = stored_order();
    interrupt(paid, true, false);
    const QString broken = notes->path_of(99);
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"order_id\": 99, \"payment_");
    }
    order_header_struct fresh = new_header();
    fresh.total_sum = 320;
    fresh.payment_id = 1;
    fresh.sum_from_client = 500;
    fresh.id = interrupt(fresh, true, false, true);
    // The closing now commits the new order first; the older terminal's rollback took it away.
    exec("DELETE FROM t_order WHERE orderid = ?", {fresh.id});
    exec("DELETE FROM d_order WHERE id = ?", {fresh.id});
    DiagList::instance().clear();

    const payment_recovery_result result = recover_interrupted_payments(*work, *notes);
    EXPECT_EQ(result.recorded, 1);
    EXPECT_EQ(result.kept, 2);
    EXPECT_EQ(stored_payment(paid.id), "1|1|5|500");
    EXPECT_EQ(count_rows("d_order"), 1);
    EXPECT_FALSE(QFile::exists(broken));
    QFile aside(broken + ".broken");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{\"order_id\": 99, \"payment_"));
    const QString log = DiagList::instance().lines().join("\n");
    EXPECT_TRUE(log.contains("payment_note_99.json не прочитан")) << log.toStdString();
    EXPECT_TRUE(log.contains("напечатан, а счет не сохранен")) << log.toStdString();
    EXPECT_TRUE(notes->pending().isEmpty());
    const QString fresh_aside = notes->path_of(fresh.id) + ".unsettled";
    EXPECT_TRUE(QFile::exists(fresh_aside));

    // A journal that can't be read now: the note waits for the next start.
    const order_header_struct later = stored_order(330);
    interrupt(later, true, false);
    {
        QFile journal(QDir(dir.path()).filePath("journal.jsonl"));
        ASSERT_TRUE(journal.open(QIODevice::Append));
        journal.write("{\"kind\": \"sa\n");
    }
    const QString waiting = notes->path_of(later.id);
    EXPECT_EQ(recover_interrupted_payments(*work, *notes).kept, 1);
    EXPECT_TRUE(QFile::exists(waiting));
    EXPECT_EQ(stored_payment(later.id), "0|0|0|0");

    // No registrar that tells about its receipts: set aside once, with the sum to look for.
    const payment_notes blind(dir.path(), nullptr);
    DiagList::instance().clear();
    const payment_recovery_result unsettled = recover_interrupted_payments(*work, blind);
    EXPECT_EQ(unsettled.kept, 1);
    EXPECT_FALSE(QFile::exists(waiting));
    // On SQLite the new order's id went to the next order: the note set aside before stays as it was.
    const QString later_aside = waiting + (later.id == fresh.id ? ".unsettled.2" : ".unsettled");
    EXPECT_TRUE(QFile::exists(later_aside));
    EXPECT_TRUE(QFile::exists(fresh_aside));
    EXPECT_TRUE(notes->pending().isEmpty());
    EXPECT_TRUE(DiagList::instance().lines().join("\n").contains("чек на 330.00"))
        << DiagList::instance().lines().join("\n").toStdString();
}

}  // namespace
