/*
 * Runs three extra terminals of the outlet on separate threads, each saving twenty two-line orders
 * at the same time. Each terminal has its own session record, database module and working module.
 * Each thread connects on itself, waits at a spin barrier until all terminals are ready, then
 * saves each order in its own transaction. The main thread pumps Qt events until every thread
 * reports finished, and only then joins them. The test then checks that every order committed and
 * no dialog appeared. It also checks that the visible numbers in d_order are distinct and reach
 * exactly the order count.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSet>
#include <atomic>
#include <thread>

#include "sales/order_db_fixture.h"

namespace {
class ConcurrentOrdersTest : public OrderDbTest {};
BRISOLA_ON_ENGINES(ConcurrentOrdersTest);

// One more terminal of the outlet: its own session record and database module, connected on the thread
// that uses it.
struct terminal {
    app_state state;
    std::unique_ptr<TDM_BASE> base;
    // Counts only orders whose transaction committed. failures collects the name of the step that
    // failed and is printed when the count falls short.
    int saved = 0;
    QStringList failures;
};

TEST_P(ConcurrentOrdersTest, TerminalsSavingAtOnceNeverShareAVisibleNumber) {
    constexpr int kTerminals = 3;
    constexpr int kOrdersEach = 20;
    std::vector<std::unique_ptr<terminal>> terminals;
    for (int i = 0; i < kTerminals; ++i) {
        auto t = std::make_unique<terminal>();
        t->state.exe_dir = state.exe_dir;
        t->state.db_file_name = state.db_file_name;
        t->state.idap = state.idap.load();
        // Workplaces 20, 21 and 22, apart from the fixture's 2, so each terminal's orders carry
        // its own workplace.
        t->state.wpid = 20 + i;
        t->state.emp_id = state.emp_id;
        t->state.interface = state.interface;
        t->base = std::make_unique<TDM_BASE>(t->state);
        t->base->set_quit_handler([] {});
        terminals.push_back(std::move(t));
    }

    std::atomic<int> ready{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (auto& owned : terminals) {
        terminal* t = owned.get();
        // t is captured by value, so each thread keeps its own terminal; the counters, kConstants
        // and fixture members are captured by reference.
        threads.emplace_back([&, t] {
            // When the connection fails, the save loop below is skipped, so the failure shows up
            // as saved falling short of twenty.
            const bool connected = on_mariadb() ? t->base->connectToDB("mysql", server.user, server.port,
                                                                       server.host, schema, server.password)
                                                : t->base->connectToDB("sqlite", {}, {}, {}, {}, {});
            {
                // The inner scope ends the working module before the connection is closed below.
                TDM_WORK_BASE terminal_work(*t->base, t->state);
                terminal_work.set_config(&config);
                ++ready;
                // Spin barrier: no terminal starts saving until all three are connected, so the
                // saves really overlap.
                while (ready < kTerminals) {
                    std::this_thread::yield();
                }
                for (int i = 0; connected && i < kOrdersEach; ++i) {
                    order_header_struct header = new_header();
                    header.wpid = t->state.wpid.load();
                    if (!t->base->begin_transaction()) {
                        t->failures.append("begin");
                        continue;
                    }
                    // save_to_base returns 0 when it fails; only a nonzero id leads to the commit.
                    if (terminal_work.save_to_base(header, {line(101, 1, 10), line(102, 2, 40)}) == 0) {
                        t->failures.append("save");
                    } else if (!t->base->commit_transaction()) {
                        t->failures.append("commit");
                    } else {
                        ++t->saved;
                    }
                }
            }
            t->base->disconnectDB();
            ++finished;
        });
    }
    // Messages and diagnostic lines of the terminals' threads are handed to this thread.
    while (finished < kTerminals) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // finished has already reached three, so every thread has left its body and the joins do not
    // wait on work.
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (const auto& t : terminals) {
        EXPECT_EQ(t->saved, kOrdersEach) << t->failures.join(',').toStdString();
    }
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('|').toStdString();
    QSet<int> numbers;
    QSqlQuery query = exec("SELECT idout FROM d_order");
    while (query.next()) {
        numbers.insert(query.value(0).toInt());
    }
    EXPECT_EQ(count_rows("d_order"), kTerminals * kOrdersEach);
    // With 60 orders, 60 distinct numbers whose largest is 60 leave no room for a repeat or, among
    // positive numbers, a gap.
    EXPECT_EQ(numbers.size(), kTerminals * kOrdersEach) << "a visible number was given twice";
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), kTerminals * kOrdersEach);
    // Each order has two lines, so 2 × 3 × 20 = 120 rows.
    EXPECT_EQ(count_rows("t_order"), 2 * kTerminals * kOrdersEach);
}
}  // namespace
