#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/diag_log.h"
#include "payment/closing_fixture.h"
#include "payment/payment_db_fixture.h"
#include "payment/payment_recovery.h"

namespace {
// The terminal killed while it closes an order: each run a child process opens the database and pays an
// order of its own total (so its receipt is known in the journal) on the simulated registrar: every other
// run a stored order, the others a new order of the sales screen, saved by the closing itself. The parent
// kills it at a random moment of the closing, then starts again as the terminal does: opens the database
// and settles the recovery notes. Afterwards the database is whole, each order is paid with exactly one
// receipt or unpaid with none, a new order is stored once at most, and no receipt is left without an order.
//
// BRISOLA_CRASH_SEED repeats a run's timings; BRISOLA_CRASH_RUNS changes the number of runs.
class ClosingCrashTest : public PaymentDbTest {
protected:
    void SetUp() override {
        PaymentDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        receipts = std::make_unique<registrar_simulator_receipts>(journal_path());
        notes = std::make_unique<payment_notes>(dir.path(), receipts.get());
        install_payment_notes(notes.get());
    }
    void TearDown() override {
        install_payment_notes(nullptr);
        PaymentDbTest::TearDown();
    }

    QString journal_path() const { return QDir(dir.path()).filePath("journal.jsonl"); }

    // No connection may cross the fork: the child would share the parent's socket or SQLite handle.
    void close_database() {
        work.reset();
        base.reset();
    }
    bool open_database() {
        base = std::make_unique<TDM_BASE>(state);
        base->set_quit_handler([] {});
        if (!reconnect() || !base->connectToLogsDb()) {
            return false;
        }
        work = std::make_unique<TDM_WORK_BASE>(*base, state);
        work->set_config(&config);
        return true;
    }

    // The child: opens the database, pays the order (0: a new order, saved by the closing) and leaves without any clean up (the parent's
    // temporary folder and schema are not its own). It marks its progress on `marks`: 'r' the database is
    // open, 'f' the registrar is asked (the note is written), 'p' the registrar has answered. The answer is
    // held back a random few hundred microseconds on either side so that kills land inside the fiscal step.
    [[noreturn]] void pay_in_child(int order_id, double total, int marks, unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> pause(0, 400);
        const auto mark = [marks](char byte) { return ::write(marks, &byte, 1) == 1; };
        int code = 3;
        if (open_database() && mark('r')) {
            SimulatedRegistrar registrar(*base, dir.path());
            const fiscal_check_fn print = registrar.fiscal();
            closing_sequence closing(*work, [&](int id, const QString& operation) {
                mark('f');
                std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
                const QString result = print(id, operation);
                mark('p');
                std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
                return result;
            });
            order_header_struct header = new_header();
            header.id = order_id;
            header.total_sum = total;
            header.payment_id = 1;
            header.sum_from_client = total;
            const order_table_type lines = {line(104, 1, total)};
            code = closing.run(header, lines, closing_steps{order_id == 0, false}) ? 0 : 4;
        }
        ::_exit(code);
    }

    // Reads the child's marks up to `wanted`; false when the child ended first.
    static bool wait_for(int marks, char wanted) {
        char byte = 0;
        while (::read(marks, &byte, 1) == 1) {
            if (byte == wanted) {
                return true;
            }
        }
        return false;
    }

    // Sale receipts in the journal by their total.
    std::map<double, int> receipts_by_total() {
        std::map<double, int> result;
        for (const registrar_journal_entry& entry : registrar_journal::read(journal_path())) {
            if (entry.kind == "sale") {
                ++result[entry.total];
            }
        }
        return result;
    }
    // The order of a total, 0 when none is stored; `count` takes how many are.
    int order_of(double total, int* count) {
        QSqlQuery query = exec("SELECT id FROM d_order WHERE totalsum = ?", {total});
        int id = 0;
        *count = 0;
        while (query.next()) {
            id = query.value(0).toInt();
            ++*count;
        }
        return id;
    }
    bool paid(int order_id) {
        QSqlQuery query = exec("SELECT closed FROM d_order WHERE id = ?", {order_id});
        return query.next() && query.value(0).toInt() == 1;
    }
    // The database's own check: SQLite's integrity check, MariaDB's table check.
    QString integrity() {
        if (!on_mariadb()) {
            return base->checkIntegrity(db()) ? QString() : QStringLiteral("integrity_check failed");
        }
        QString problems;
        QSqlQuery query = exec("CHECK TABLE d_order, t_order, t_order_price_type");
        while (query.next()) {
            if (query.value(2).toString() == "status" && query.value(3).toString() != "OK") {
                problems += query.value(0).toString() + ": " + query.value(3).toString() + "; ";
            }
        }
        return problems;
    }

    std::unique_ptr<registrar_simulator_receipts> receipts;
    std::unique_ptr<payment_notes> notes;
};
BRISOLA_ON_ENGINES(ClosingCrashTest);

TEST_P(ClosingCrashTest, AKilledClosingLeavesEachOrderPaidWithOneReceiptOrUnpaidWithNone) {
    const int runs = qEnvironmentVariableIsSet("BRISOLA_CRASH_RUNS")
                         ? qEnvironmentVariableIntValue("BRISOLA_CRASH_RUNS")
                         : 200;
    const unsigned seed = qEnvironmentVariableIsSet("BRISOLA_CRASH_SEED")
                              ? static_cast<unsigned>(qEnvironmentVariableIntValue("BRISOLA_CRASH_SEED"))
                              : std::random_device()();
    SCOPED_TRACE("BRISOLA_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    constexpr int kCalibration = 5;  // first runs are not killed: they measure the closing

    struct figures {
        int completed = 0;       // the closing ended before the kill
        int before_fiscal = 0;   // killed before the note was written
        int during_fiscal = 0;   // the note written, no receipt yet
        int receipt_unpaid = 0;  // the receipt printed, the payment not committed
        int after_commit = 0;    // the payment committed, the note not yet removed or the process not gone
        int recorded = 0;        // payments the recovery recorded again
        int new_orders = 0;      // runs of a new order
        int new_saved = 0;       // of them, stored afterwards
        int new_unpaid = 0;      // of those, left unpaid
        int new_recorded = 0;    // of those, paid by the recovery (the receipt printed before the kill)
    } counted;
    std::vector<std::pair<int, double>> orders;  // id and total
    // Measured on the first runs, from the database open: the registrar asked, answered, the closing over.
    std::vector<qint64> asked_us, answered_us, ended_us;
    const auto median = [](std::vector<qint64> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    };
    QElapsedTimer elapsed;
    elapsed.start();

    for (int run = 0; run < runs + kCalibration; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const double total = 1000 + run;
        const bool new_order = run % 2 == 1;
        int order_id = 0;
        if (!new_order) {
            order_header_struct header = new_header();
            header.total_sum = total;
            order_id = save(header, {line(104, 1, total)});
            ASSERT_GT(order_id, 0);
        }

        close_database();
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        const unsigned child_seed = random();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_ends[0]);
            pay_in_child(order_id, total, pipe_ends[1], child_seed);
        }
        ::close(pipe_ends[1]);
        const int marks = pipe_ends[0];
        const bool started = wait_for(marks, 'r');
        QElapsedTimer closing;
        closing.start();
        if (started && run < kCalibration) {
            if (wait_for(marks, 'f')) {
                asked_us.push_back(closing.nsecsElapsed() / 1000);
            }
            if (wait_for(marks, 'p')) {
                answered_us.push_back(closing.nsecsElapsed() / 1000);
            }
        } else if (started) {
            // A third of the kills anywhere in the closing, a third while the registrar works, a third
            // between its answer and the end, so that the short fiscal step is hit as often as the rest.
            const qint64 asked = median(asked_us);
            const qint64 answered = median(answered_us);
            const qint64 ended = median(ended_us);
            qint64 within = ended * 11 / 10;
            bool reached = true;
            switch (std::uniform_int_distribution<int>(0, 2)(random)) {
                case 1:
                    reached = wait_for(marks, 'f');
                    within = (answered - asked) * 11 / 10;
                    break;
                case 2:
                    reached = wait_for(marks, 'p');
                    within = (ended - answered) * 12 / 10;
                    break;
                default:
                    break;
            }
            if (reached) {
                std::uniform_int_distribution<qint64> delay(0, std::max<qint64>(within, 1));
                std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
                ::kill(child, SIGKILL);
            }
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (run < kCalibration) {
            ended_us.push_back(closing.nsecsElapsed() / 1000);
        }
        ::close(marks);
        ASSERT_TRUE(started) << "the child did not open the database";
        const bool killed = WIFSIGNALED(status);
        if (!killed) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the closing failed without a kill";
        }

        ASSERT_TRUE(open_database()) << dialogs->shown().join("|").toStdString();
        if (new_order) {
            int stored = 0;
            order_id = order_of(total, &stored);
            ASSERT_LE(stored, 1) << "the new order stored twice";
            ++counted.new_orders;
            counted.new_saved += stored;
            ASSERT_TRUE(killed || order_id != 0) << "a closing that ended stored no order";
        }
        if (order_id != 0) {
            orders.emplace_back(order_id, total);
        }
        const bool noted = order_id != 0 && QFile::exists(notes->path_of(order_id));
        const bool printed = receipts_by_total()[total] > 0;
        const bool committed = order_id != 0 && paid(order_id);
        if (!killed) {
            ++counted.completed;
        } else if (committed) {
            ++counted.after_commit;
        } else if (printed) {
            ++counted.receipt_unpaid;
        } else if (noted) {
            ++counted.during_fiscal;
        } else {
            ++counted.before_fiscal;
        }

        const payment_recovery_result recovered = recover_interrupted_payments(*work, *notes);
        counted.recorded += recovered.recorded;
        if (new_order) {
            counted.new_recorded += recovered.recorded;
        }
        ASSERT_EQ(recovered.kept, 0) << DiagList::instance().lines().join("\n").toStdString();
        ASSERT_TRUE(notes->pending().isEmpty());
        ASSERT_EQ(integrity(), QString());
        const int receipts_of_order = receipts_by_total()[total];
        ASSERT_LE(receipts_of_order, 1) << "two receipts for one order";
        // A receipt with no order stored (paid(0) is false) fails here too.
        ASSERT_EQ(order_id != 0 && paid(order_id), receipts_of_order == 1)
            << "order " << order_id << ", receipts " << receipts_of_order;
        if (new_order && order_id != 0 && !paid(order_id)) {
            ++counted.new_unpaid;
        }
    }

    // Every order once more, with the journal as a whole: nothing printed that no order stands for.
    const std::map<double, int> journal = receipts_by_total();
    int paid_orders = 0;
    for (const auto& [order_id, total] : orders) {
        const auto found = journal.find(total);
        const int printed = found == journal.end() ? 0 : found->second;
        EXPECT_EQ(paid(order_id), printed == 1) << "order " << order_id;
        paid_orders += paid(order_id) ? 1 : 0;
    }
    int sales = 0;
    for (const auto& entry : journal) {
        sales += entry.second;
    }
    EXPECT_EQ(sales, paid_orders);
    EXPECT_EQ(integrity(), QString());

    std::cout << "closing crash test (" << (on_mariadb() ? "mariadb" : "sqlite") << ", seed " << seed
              << "): " << runs << " killed runs + " << kCalibration << " measuring runs in "
              << elapsed.elapsed() / 1000.0 << " s; closing " << median(ended_us)
              << " us, registrar asked at " << median(asked_us) << " us, answered at " << median(answered_us)
              << " us; completed before the kill " << counted.completed - kCalibration
              << "; killed before the fiscal step " << counted.before_fiscal
              << ", during it (note, no receipt) " << counted.during_fiscal
              << ", receipt printed but not committed " << counted.receipt_unpaid << ", after the commit "
              << counted.after_commit << "; payments recorded again by the recovery " << counted.recorded
              << "; new orders " << counted.new_orders << " (stored " << counted.new_saved << ", left unpaid "
              << counted.new_unpaid << ", paid by the recovery " << counted.new_recorded << "); orders paid " << paid_orders << " of " << orders.size()
              << " stored, receipts " << sales
              << std::endl;
    // A commit the server finished after the kill is seen as paid by the recovery: at most the receipts left
    // unpaid.
    EXPECT_LE(counted.recorded, counted.receipt_unpaid);
}

}  // namespace
