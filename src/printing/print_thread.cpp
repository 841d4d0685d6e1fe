/*
 * Runs the print server loop on its own thread. run() opens the thread's connections and repeats
 * passes: before_pass_, then run_once, then pause. The loop ends once stop() sets `stopping_`, or
 * when an exception is logged. run_once reads the whole r_print_order queue in id order and hands
 * each row to handle() by status. It then deletes only the rows that printed, in one statement, so
 * failed rows are retried on the next pass.
 */
#include "printing/print_thread.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QSqlQuery>
#include <exception>

#include "data/action_log.h"
#include "data/bound_query.h"
#include "data/diag_log.h"
#include "data/tdm_base.h"
#include "printing/tdm_print.h"
#include "sales/tdm_work_base.h"

namespace {
QString request_text(int row_id, int order_id, int status) {
    return QString("#%1 (счет %2, статус %3)").arg(row_id).arg(order_id).arg(status);
}
}  // namespace

TPrintThread::TPrintThread(TDM_BASE& base, TDM_PRINT& print, TDM_WORK_BASE& work, QObject* parent)
    : QThread(parent), base_(base), print_(print), work_(work) {}

TPrintThread::~TPrintThread() {
    stop();
}

void TPrintThread::run() {
    // The thread's connections are opened here, used only here and closed when they go.
    const DbConnection connection = base_.ConnectPrint();
    const DbConnection logs = base_.ConnectPrintLogs();
    const thread_action_log action_log(logs.name());
    try {
        do {
            if (before_pass_) {
                before_pass_();
            }
            run_once(connection.db());
        } while (pause());
    } catch (const std::exception& error) {
        diag_log("Ошибка в потоке сервера печати: " + QString::fromLocal8Bit(error.what()));
    } catch (...) {
        diag_log("Ошибка в потоке сервера печати...");
    }
}

int TPrintThread::run_once(QSqlDatabase connection) {
    struct request {
        int id;
        int order_id;
        int status;
    };
    QList<request> queue;
    {
        // The query is scoped so its result set is finished before the handlers use the same
        // connection.
        QSqlQuery query(connection);
        if (!exec_bound(query, "SELECT id, orderid, status FROM r_print_order ORDER BY id")) {
            diag_log("Сервер печати: не удалось прочитать очередь печати " +
                     sql_error_text(query.lastError()));
            return -1;
        }
        while (query.next()) {
            queue.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()});
        }
    }
    QList<int> done;
    for (const request& row : queue) {
        // A failed row is only logged and stays in the table, so it is tried again on the next
        // pass.
        if (handle(row.order_id, row.status, connection)) {
            done.append(row.id);
        } else {
            diag_log("Сервер печати: запрос " + request_text(row.id, row.order_id, row.status) +
                     " не напечатан, повтор при следующем проходе");
        }
    }
    if (done.isEmpty()) {
        return 0;
    }
    // When the delete fails, the rows already printed remain queued and will be handled, and so
    // printed, again on the next pass.
    return delete_rows(done, connection) ? static_cast<int>(done.size()) : -1;
}

bool TPrintThread::handle(int order_id, int status, QSqlDatabase connection) {
    switch (status) {
        case 1:
            // The last argument selects the ticket kind: "sub" for status 1, "refuse" for status
            // -1.
            return print_.print_sub_ord(order_id, connection, "sub");
        case 2:
            // `&&` skips the bill when the order cannot be marked printed, and the row then stays
            // queued.
            return work_.set_printed_order(order_id, connection) &&
                   print_.print_order(order_id, connection, false);
        case 3: {
            QString error;
            const bool printed = print_.print_ord_pay(order_id, connection, false, QString(), &error);
            if (!printed) {
                diag_log("Сервер печати: счет об оплате " + QString::number(order_id) + " " + error);
            }
            return printed;
        }
        case -1:
            return print_.print_sub_ord(order_id, connection, "refuse");
        default:
            // An unknown status counts as done, so its row is deleted rather than retried forever.
            return true;
    }
}

bool TPrintThread::delete_rows(const QList<int>& ids, QSqlDatabase connection) {
    QStringList marks;
    QVariantList values;
    // One placeholder per id: ids {4, 7, 9} give "IN (?, ?, ?)". The caller never passes an empty
    // list.
    for (const int id : ids) {
        marks.append("?");
        values.append(id);
    }
    QSqlQuery query(connection);
    if (!exec_bound(query, "DELETE FROM r_print_order WHERE id IN (" + marks.join(", ") + ")", values)) {
        diag_log("Сервер печати: не удалось удалить напечатанные запросы " +
                 sql_error_text(query.lastError()));
        return false;
    }
    return true;
}

bool TPrintThread::pause() {
    QMutexLocker lock(&mutex_);
    // Checking `stopping_` under the same mutex that stop() holds while it calls wakeAll() means a
    // stop can never fall between the check and the wait and be missed.
    if (!stopping_) {
        wake_.wait(&mutex_, static_cast<unsigned long>(interval_ms_));
    }
    return !stopping_;
}

void TPrintThread::stop() {
    {
        QMutexLocker lock(&mutex_);
        stopping_ = true;
        wake_.wakeAll();
    }
    // Interruption is requested as well, for code on the thread that checks
    // isInterruptionRequested().
    requestInterruption();
    // A print may be waiting for the operator to read a message on this thread's event loop.
    const bool on_ui_thread = QCoreApplication::instance() != nullptr &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
    // wait() returns true at once for a thread that was never started or has finished, so the
    // destructor's stop() does not block then. From any thread other than the interface thread,
    // this only waits.
    while (!wait(50)) {
        if (on_ui_thread) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
}
