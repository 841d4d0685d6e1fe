/*
 * Tests for closing_sequence against the database on each engine. Every case builds the same sale:
 * soup 3 x 100 plus bread 4 x 5 is 320, paid in cash with 500 handed over. Each case runs
 * closing().run and checks the d_order and t_order rows, the settlement's calls, the dialogs shown
 * and the simulated registrar's journal. The cases cover a clean payment, a failure at each step
 * followed by a retry, parked orders, paying twice (including a press made while printing), and
 * the paid bill printed after commit.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlQuery>

#include "data/c_base.h"
#include "payment/closing_fixture.h"
#include "payment/payment_db_fixture.h"
#include "payment/sales_payment.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "printing/tdm_print.h"

namespace {
// Soup 3 x 100 and bread 4 x 5: 320, paid in cash with 500 handed over.
class ClosingTest : public PaymentDbTest {
protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        // Nothing to start when the base fixture skipped this engine or already failed.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        start_registrar();
    }
    void TearDown() override {
        // The registrar is dropped first because its receipt loader refers to *base.
        registrar.reset();
        PaymentDbTest::TearDown();
    }
    // A fresh registrar with an empty journal.
    void start_registrar(registrar_script script = {}) {
        // The old registrar goes before its journal file is deleted, so the new one starts on an
        // empty file at the same path.
        registrar.reset();
        QFile::remove(QDir(dir.path()).filePath("journal.jsonl"));
        registrar = std::make_unique<SimulatedRegistrar>(*base, dir.path(), std::move(script));
    }
    // Built anew on each call over the current registrar, so after start_registrar a test must
    // call closing() again.
    closing_sequence closing() { return closing_sequence(*work, registrar->fiscal()); }

    order_table_type sale_lines() {
        order_table_type result = {line(104, 3, 100), line(105, 4, 5)};
        result[0].item_name = "Суп";
        result[1].item_name = "Хлеб";
        return result;
    }
    order_header_struct cash_header(const order_table_type& lines) {
        order_header_struct header = new_header();
        // 320 for sale_lines(); the 500 handed over leaves 180 change.
        header.total_sum = total_of(lines);
        header.payment_id = 1;
        header.sum_from_client = 500;
        return header;
    }
    // The stored order as a text: its header's sums and state and its lines.
    QString dump_order(int order_id) {
        // One header row at most, five columns flattened in order.
        QSqlQuery stored = exec(
            "SELECT idout, totalsum, closed, paymentid, sumfromclient FROM d_order WHERE id = ?", {order_id});
        QStringList parts;
        while (stored.next()) {
            for (int column = 0; column < 5; ++column) {
                parts << stored.value(column).toString();
            }
        }
        QSqlQuery lines = exec("SELECT itemid, quantity, price, sum FROM t_order WHERE orderid = ? ORDER BY id",
                               {order_id});
        while (lines.next()) {
            // Each line as item x quantity @ sum, for example 104x3@300.
            parts << lines.value(0).toString() + "x" + lines.value(1).toString() + "@" + lines.value(3).toString();
        }
        return parts.join("|");
    }
    // closed|paymentid|emp_pay|dtclose set, of the stored order.
    QString stored_payment(int order_id) {
        QSqlQuery stored =
            exec("SELECT closed, paymentid, emp_pay, dtclose FROM d_order WHERE id = ?", {order_id});
        // "none" means no header row with that id exists.
        if (!stored.next()) {
            return "none";
        }
        // A cash payment closed by the fixture's employee reads "1|1|5|closed"; an untouched order
        // reads "0|0|0|open".
        return QString("%1|%2|%3|%4")
            .arg(stored.value(0).toInt())
            .arg(stored.value(1).toInt())
            .arg(stored.value(2).toInt())
            .arg(stored.value(3).isNull() ? "open" : "closed");
    }

    // Constructed with the fixture, so it is the installed settlement for the whole test.
    RecordingSettlement settlement;
    std::unique_ptr<SimulatedRegistrar> registrar;
};
BRISOLA_ON_ENGINES(ClosingTest);

TEST_P(ClosingTest, ANewOrderIsSavedPaidSettledAndRegisteredOnce) {
    const order_table_type lines = sale_lines();
    order_header_struct header = cash_header(lines);
    double received = 0;
    // Both flags set, as for a new order from the sales screen.
    ASSERT_TRUE(closing().run(header, lines, closing_steps{true, true}, &received))
        << dialogs->shown().join("|").toStdString();

    EXPECT_GT(header.id, 0);
    EXPECT_EQ(header.closed, 1);
    // After payment the header's tendered sum is cleared and the 500 is handed back through
    // `received`.
    EXPECT_DOUBLE_EQ(header.sum_from_client, 0);
    EXPECT_DOUBLE_EQ(received, 500);
    EXPECT_EQ(count_rows("d_order"), 1);
    EXPECT_EQ(count_rows("t_order"), 2);
    EXPECT_EQ(stored_payment(header.id), "1|1|5|closed");
    const QString id = QString::number(header.id);
    // Order matters: certificates for 2 lines, then balance, then the after-commit hook.
    EXPECT_EQ(settlement.calls,
              (QStringList{"certificates " + id + " 2", "balance " + id, "after commit " + id}));
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join("|").toStdString();

    const QList<registrar_journal_entry> journal = registrar->journal();
    ASSERT_EQ(journal.size(), 1);
    EXPECT_EQ(journal[0].kind, "sale");
    EXPECT_DOUBLE_EQ(journal[0].total, 320);
    const QString printed = journal[0].lines.join("\n");
    EXPECT_TRUE(printed.contains("Суп") && printed.contains("Хлеб")) << printed.toStdString();
    double paid = 0;
    // Payments are type and sum pairs; they add up to the 500 handed over, not the 320 total.
    for (const auto& payment : journal[0].payments) {
        paid += payment.second;
    }
    EXPECT_DOUBLE_EQ(paid, 500);
}

// Each failure, on a new order of the sales screen and on a stored order paid elsewhere: nothing of the
// payment stays, the header is as before (a new order, saved before the payment, is removed again: no
// unpaid order is left that nothing settles), the operator read the failing step's words, and the same
// payment goes through once the cause is gone.
TEST_P(ClosingTest, AFailedStepLeavesTheOrderUnpaidAndUnchangedAndPayingAgainWorks) {
    // `shown` is only a prefix of the one dialog expected, `step` the step failed_step() must
    // report, and `mixed` pays in two types instead of cash.
    struct failure_case {
        const char* name;
        std::function<void()> break_it;
        std::function<void()> mend_it;
        QString shown;  // the start of the one message shown
        closing_step step;
        bool mixed = false;
    };
    // The registrar case has an empty mend: the retry runs on the same scripted registrar and must
    // succeed. The database case renames a table out of the way and back again.
    const failure_case cases[] = {
        {"registrar refuses",
         [this] { start_registrar(registrar_script().fail("CloseCheck", 107, "Нет чековой ленты", 1)); },
         [] {}, "Ошибка при печати на ФР: 107. Нет чековой ленты", closing_step::fiscal},
        {"certificate refused", [this] { settlement.refuses = "certificates"; },
         [this] { settlement.refuses.clear(); }, "Сертификат не действителен!", closing_step::checks},
        {"balance refused", [this] { settlement.refuses = "balance"; },
         [this] { settlement.refuses.clear(); }, "Сертификат не действителен!", closing_step::checks},
        {"database error", [this] { exec("ALTER TABLE t_order_price_type RENAME TO t_order_price_gone"); },
         [this] { exec("ALTER TABLE t_order_price_gone RENAME TO t_order_price_type"); },
         "Ошибка выполнения запроса при оплате счета! ", closing_step::payment, true},
    };
    for (const failure_case& c : cases) {
        for (const bool new_order : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (new_order ? ", new order" : ", stored order"));
            // Empty tables and a fresh registrar on each pass, so row counts and the journal start
            // from zero.
            exec("DELETE FROM d_order");
            exec("DELETE FROM t_order");
            start_registrar();
            settlement.calls.clear();
            const order_table_type lines = sale_lines();
            order_header_struct header = cash_header(lines);
            if (c.mixed) {
                // Mixed payment: 300 in type 1 and 20 in type 2, together the 320 total.
                header.payment_id = 0;
                header.payTypes = {{1, 300, 0}, {2, 20, 0}};
            }
            if (!new_order) {
                header.id = save(header, lines);
                ASSERT_GT(header.id, 0);
            }
            // Both flags follow new_order, so a stored order runs with both cleared.
            const closing_steps steps{new_order, new_order};
            // Copy kept to prove the failed run left the header's id as it was.
            const order_header_struct before = header;
            c.break_it();
            // Dropped so only the failing run's dialogs are counted.
            dialogs->forget();

            closing_sequence failing = closing();
            EXPECT_FALSE(failing.run(header, lines, steps));
            EXPECT_EQ(failing.failed_step(), c.step);
            ASSERT_EQ(dialogs->shown().size(), 1) << dialogs->shown().join("|").toStdString();
            EXPECT_TRUE(dialogs->shown()[0].startsWith(c.shown)) << dialogs->shown()[0].toStdString();
            EXPECT_EQ(header.id, before.id);
            EXPECT_FALSE(failing.order_saved());
            EXPECT_EQ(header.closed, 0);
            EXPECT_DOUBLE_EQ(header.sum_from_client, 500);
            // A new order saved for the payment is removed again, so no rows stay; a stored order
            // keeps its one header and two lines.
            EXPECT_EQ(count_rows("d_order"), new_order ? 0 : 1);
            EXPECT_EQ(count_rows("t_order"), new_order ? 0 : 2);
            if (!new_order) {
                EXPECT_EQ(stored_payment(header.id), "0|0|0|open");
            }
            EXPECT_TRUE(registrar->journal().isEmpty());
            EXPECT_TRUE(settlement.calls.filter("after commit").isEmpty());

            c.mend_it();
            // The same header, still unpaid, goes through once the cause is mended.
            ASSERT_TRUE(closing().run(header, lines, steps)) << dialogs->shown().join("|").toStdString();
            EXPECT_EQ(count_rows("d_order"), 1);
            EXPECT_EQ(count_rows("t_order"), 2);
            // The stored payment id follows the header's, so a mixed payment stores 0.
            EXPECT_EQ(stored_payment(header.id), "1|" + QString::number(header.payment_id) + "|5|closed");
            EXPECT_EQ(registrar->journal().size(), 1);
        }
    }
}

// A parked order is paid as a new order, and its parked rows go with the payment: whatever stored order
// shares the parked row's id (another terminal's, an earlier day's) is left alone.
TEST_P(ClosingTest, AParkedOrderIsPaidAsANewOrderAndLeavesOtherOrdersAlone) {
    const order_table_type lines = sale_lines();
    order_header_struct other = cash_header(lines);
    other.id = save(other, lines);
    ASSERT_GT(other.id, 0);
    // The parked rows share the stored order's id on purpose.
    exec("INSERT INTO d_order_temp (id, idout, employeeid) VALUES (?, 1, 5)", {other.id});
    exec("INSERT INTO t_order_temp (orderid, itemid, quantity, price, sum) VALUES (?, 1, 1, 300, 300)", {other.id});
    const QString other_before = dump_order(other.id);

    // Refused first, then paid. After the refusal the parked rows and the lone stored order
    // remain; after payment the parked rows are gone and a second order exists.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "registrar refuses" : "paid");
        start_registrar(refused ? registrar_script().fail("CloseCheck", 107, "Нет чековой ленты", 1)
                                : registrar_script());
        dialogs->forget();
        order_header_struct header = cash_header(lines);
        closing_steps steps{true, true};
        // Names the parked row to take with the payment.
        steps.parked_id = other.id;
        EXPECT_EQ(closing().run(header, lines, steps), !refused);
        EXPECT_EQ(dump_order(other.id), other_before) << "another order was changed";
        EXPECT_EQ(count_rows("d_order_temp"), refused ? 1 : 0);
        EXPECT_EQ(count_rows("t_order_temp"), refused ? 1 : 0);
        EXPECT_EQ(count_rows("d_order"), refused ? 1 : 2);
        if (!refused) {
            EXPECT_NE(header.id, other.id);
            EXPECT_EQ(stored_payment(header.id), "1|1|5|closed");
        }
    }
}

TEST_P(ClosingTest, PayingTwiceRecordsOnePayment) {
    const order_table_type lines = sale_lines();

    // The screen's header, paid: a second press is refused before anything is saved.
    order_header_struct screen = cash_header(lines);
    ASSERT_TRUE(closing().run(screen, lines, closing_steps{true, true}));
    dialogs->forget();
    // The header already carries the paid id, so the second press is refused before any save.
    EXPECT_FALSE(closing().run(screen, lines, closing_steps{true, true}));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет оплачен!"});

    // A stored order paid from two places (each with the header as it read it).
    order_header_struct stored = cash_header(lines);
    stored.id = save(stored, lines);
    order_header_struct elsewhere = stored;
    // Default steps, as for a stored order paid elsewhere.
    ASSERT_TRUE(closing().run(stored, lines, closing_steps{}));
    dialogs->forget();
    // This copy still reads as unpaid, so the refusal must come from the stored state.
    EXPECT_FALSE(closing().run(elsewhere, lines, closing_steps{}));
    EXPECT_EQ(dialogs->shown(), QStringList{"Счет оплачен!"});

    // A press that arrives while the registrar is busy with the first payment.
    order_header_struct third = cash_header(lines);
    order_header_struct pressed_again = cash_header(lines);
    bool inner_paid = true;
    // The fiscal callback starts a second payment while the first is inside its fiscal step, then
    // prints the first.
    closing_sequence reentering(*work, [&](int order_id, const QString& operation) {
        inner_paid = closing().run(pressed_again, lines, closing_steps{true, true});
        return registrar->fiscal()(order_id, operation);
    });
    EXPECT_TRUE(reentering.run(third, lines, closing_steps{true, true}));
    EXPECT_FALSE(inner_paid);
    // The nested run must fail without saving, so its header gets no id.
    EXPECT_EQ(pressed_again.id, 0);

    // Three payments went through, each closed and each printed once.
    EXPECT_EQ(count_rows("d_order"), 3);
    EXPECT_EQ(count_rows("d_order", "closed = 1"), 3);
    EXPECT_EQ(registrar->journal().size(), 3);
}

// The paid bill goes through the printing module once the payment is committed; a paper failure is told
// with the order's payment standing.
TEST_P(ClosingTest, ThePaidBillIsPrintedFromTheCommittedOrder) {
    // Tables the printing path needs, then the config table checked so it did not fail.
    load_tables({"d_ofd_numbers", "s_subdivision"});
    ASSERT_NE(checkConfigTable(base->dbConnect(), state.base_type), config_table_state::failed);
    config.default_printer = "Bill";
    // The paid bill is expected on the final printer, "Receipt", not the default "Bill".
    config.default_printer_final = "Receipt";
    recording_report_printer paper;
    const fixed_printer_catalog printers({"Bill", "Receipt"}, "Bill");
    print_environment env;
    env.printer = &paper;
    env.catalog = &printers;
    env.reports_dir = shipped_reports();
    env.documents_dir = QDir(dir.path()).filePath("Documents");
    TDM_PRINT print(*base, state, config, env);
    tdm_print_payment_prints prints(print);
    install_payment_prints(&prints);
    // Uninstalls the real print hook on scope exit, even when an ASSERT returns early.
    const struct uninstall {
        ~uninstall() { install_payment_prints(nullptr); }
    } uninstall_prints;

    const order_table_type lines = sale_lines();
    order_header_struct header = cash_header(lines);
    ASSERT_TRUE(closing().run(header, lines, closing_steps{true, true}));
    // Printing is a separate call made after run has committed.
    print_paid_bill_after_payment(header.id);
    ASSERT_EQ(paper.printed().size(), 1) << dialogs->shown().join("|").toStdString();
    EXPECT_EQ(paper.printed()[0].printer, "Receipt");
    EXPECT_TRUE(paper.printed()[0].text.contains("Суп")) << paper.printed()[0].text.toStdString();
    EXPECT_TRUE(paper.printed()[0].text.contains("Наличные")) << paper.printed()[0].text.toStdString();

    // Makes the next print fail, to check that the payment still stands after the error dialog.
    paper.fail_with("Нет бумаги");
    dialogs->forget();
    print_paid_bill_after_payment(header.id);
    EXPECT_EQ(
        dialogs->shown(),
        QStringList{"Счет был сохранен! Но произошла ошибка при печати счета об оплате!\r\nНет бумаги"});
    EXPECT_EQ(stored_payment(header.id), "1|1|5|closed");
}

}  // namespace
