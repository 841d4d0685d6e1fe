/*
 * Tests diag_log and the DiagList singleton. Lines are numbered from 0, and the list is emptied on
 * the first write after it holds more than 1000 lines. A line logged on another thread is handed
 * over to the UI thread, where it lands before any later UI-thread line and is added only once.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>
#include <thread>

#include "data/diag_log.h"

namespace {
class DiagLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Delivers lines still queued by earlier tests first, so clear() really leaves the list
        // empty.
        QCoreApplication::processEvents();
        DiagList::instance().clear();
    }
};

TEST_F(DiagLogTest, ListIsEmptiedOnlyAfterItHoldsMoreThanAThousandLines) {
    for (int i = 0; i <= 1000; ++i) {
        diag_log(QString("строка %1").arg(i));
    }
    const QStringList full = DiagList::instance().lines();
    ASSERT_EQ(full.size(), 1001);
    EXPECT_EQ(full.front(), "0) строка 0");
    EXPECT_EQ(full.back(), "1000) строка 1000");

    // At 1001 lines, nothing had been cleared yet. This next write empties the list and restarts
    // the numbering at 0.
    diag_log("после очистки");
    EXPECT_EQ(DiagList::instance().lines(), QStringList{"0) после очистки"});
}

TEST_F(DiagLogTest, LineFromAnotherThreadArrivesOnTheUiThreadInCallOrder) {
    QThread* delivered_on = nullptr;
    QObject receiver;
    QObject::connect(&DiagList::instance(), &DiagList::line_added, &receiver,
                     [&](const QString&) { delivered_on = QThread::currentThread(); });

    std::thread worker([] { diag_log("из потока синхронизации"); });
    worker.join();
    // The worker's line waits to be handed over, so the list stays empty until the UI thread takes
    // it.
    EXPECT_TRUE(DiagList::instance().lines().isEmpty()) << "the worker must not touch the list itself";

    // A line written on the UI thread later than the worker's must not overtake it.
    diag_log("из интерфейса");
    // The UI-thread write brings in the pending worker line before its own, without any
    // processEvents call.
    EXPECT_EQ(DiagList::instance().lines(), (QStringList{"0) из потока синхронизации", "1) из интерфейса"}));
    EXPECT_EQ(delivered_on, QThread::currentThread());

    QCoreApplication::processEvents();
    // The queued hand-over still runs here, but it must not add the worker's line a second time.
    EXPECT_EQ(DiagList::instance().lines().size(), 2) << "the handed-over line is appended once";

    std::thread later([] { diag_log("снова из потока"); });
    later.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(DiagList::instance().lines().back(), "2) снова из потока");
}
}  // namespace
