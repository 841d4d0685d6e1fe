#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QWaitCondition>
#include <functional>

class TDM_BASE;
class TDM_PRINT;
class TDM_WORK_BASE;

// The print server: prints the documents other devices sharing the database ask for through the
// queue table r_print_order (1 kitchen tickets, 2 mark the order printed and print the guest bill,
// 3 paid bill, -1 refusal tickets), on a database connection of its own.
//
// A row leaves the queue only when its document was printed: a printer that is off or out of paper
// keeps the request for the next pass instead of losing it.
class TPrintThread : public QThread {
    Q_OBJECT
public:
    static constexpr int default_interval_ms = 2000;

    TPrintThread(TDM_BASE& base, TDM_PRINT& print, TDM_WORK_BASE& work, QObject* parent = nullptr);
    // Stops the loop and waits for it.
    ~TPrintThread() override;

    // The pause between passes.
    void set_interval(int ms) { interval_ms_ = ms; }
    // Runs on the thread before each pass (set before start): the server takes a fresh copy of what the
    // interface thread may change meanwhile, such as the outlet's configuration.
    void set_before_pass(std::function<void()> step) { before_pass_ = std::move(step); }

    // One pass over the queue on `connection`: every row is printed by its status and the rows done
    // are deleted in one statement. Returns the number of rows deleted, -1 when the queue could not
    // be read or the rows done could not be deleted.
    int run_once(QSqlDatabase connection);

    // Asks the loop to end after the print under way and waits for it. Dialogs the thread is waiting
    // on are still answered meanwhile.
    void stop();

protected:
    void run() override;

private:
    // True when the request was carried out; `status` unknown counts as done (there is nothing to print).
    bool handle(int order_id, int status, QSqlDatabase connection);
    bool delete_rows(const QList<int>& ids, QSqlDatabase connection);
    // Sleeps for the interval unless stop() wakes it first; false once stopping.
    bool pause();

    TDM_BASE& base_;
    TDM_PRINT& print_;
    TDM_WORK_BASE& work_;
    int interval_ms_ = default_interval_ms;
    std::function<void()> before_pass_;
    QMutex mutex_;
    QWaitCondition wake_;
    bool stopping_ = false;
};
