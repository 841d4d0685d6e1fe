#include <gtest/gtest.h>

#include "data/outlet_config.h"
#include "printing/print_thread.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "printing/tdm_print.h"
#include "sales/order_followups.h"
#include "sales/tdm_work_base.h"
#include "support/db_fixture.h"

namespace {
// An open order 40 ("Стол 3", waiter Анна) with soup for the kitchen and tea for the bar, each kitchen
// with a printer of its own; bills go to "Счета" (guest) and "Чеки" (paid). Queue rows are written on
// the test's connection, the print server reads them on its own.
class PrintThreadTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_changes", "d_order", "t_order", "t_order_price_type", "d_ofd_numbers",
                     "r_print_order", "s_subdivision", "s_printers", "s_items", "s_objects", "s_employee",
                     "s_clients", "s_types_of_payment", "r_client_sum", "s_automated_point",
                     "s_combo_items"});
        ASSERT_TRUE(base->connectToLogsDb());
        state.idap = 1;
        state.wpid = 2;
        state.emp_id = 5;
        state.interface = 3;
        exec("INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, 1, 0)");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec("INSERT INTO s_objects (id, name) VALUES (3, 'Стол 3')");
        exec("INSERT INTO s_items (id, name, price) VALUES (101, 'Борщ', 120), (102, 'Чай зеленый', 40)");
        exec("INSERT INTO s_printers (id, name, sysname) VALUES (1, 'Кухня', 'Kitchen'), (2, 'Бар', 'Bar')");
        exec("INSERT INTO s_subdivision (id, name, printerid) VALUES (11, 'Горячий цех', 1), (12, 'Бар', 2)");
        exec(
            "INSERT INTO d_order (id, idout, creationdt, changeid, employeeid, objectid, guestcount, "
            "totalsum, "
            "sumfromclient, idautomated_point, wpid, printed, closed, idlink_online) "
            "VALUES (40, '7', ?, 10, 5, 3, 2, 280, 280, 1, 2, 0, 0, 'cloud-7')",
            {test_start_time()});
        exec(
            "INSERT INTO t_order (dt, orderid, parentid, itemid, printerid, price, sum, quantity, salesum, "
            "printed) "
            "VALUES (?, 40, 0, 101, 11, 120, 240, 2, 240, 0), (?, 40, 0, 102, 12, 40, 40, 1, 40, 0)",
            {test_start_time(), test_start_time()});

        config.default_printer = "Счета";
        config.default_printer_final = "Чеки";
        config.default_printer_sub = "Kitchen";
        catalog =
            std::make_unique<fixed_printer_catalog>(QStringList{"Kitchen", "Bar", "Счета", "Чеки"}, "Счета");
        print_environment env;
        env.printer = &paper;
        env.catalog = catalog.get();
        env.reports_dir = shipped_reports();
        env.documents_dir = dir.path();
        print = std::make_unique<TDM_PRINT>(*base, state, config, env);
        work = std::make_unique<TDM_WORK_BASE>(*base, state);
        work->set_config(&config);
        server = std::make_unique<TPrintThread>(*base, *print, *work);
        print_connection = base->ConnectPrint();
    }
    void TearDown() override {
        server.reset();
        print_connection.reset();
        work.reset();
        print.reset();
        DbTest::TearDown();
    }

    void request(int status) { exec("INSERT INTO r_print_order (orderid, status) VALUES (40, ?)", {status}); }
    QList<int> queued_statuses() {
        QList<int> statuses;
        QSqlQuery query = exec("SELECT status FROM r_print_order ORDER BY id");
        while (query.next()) {
            statuses.append(query.value(0).toInt());
        }
        return statuses;
    }
    QString printed_on(const QString& printer) { return paper.texts(printer).join("\n"); }

    ap_config_struct config;
    recording_report_printer paper;
    std::unique_ptr<fixed_printer_catalog> catalog;
    std::unique_ptr<TDM_PRINT> print;
    std::unique_ptr<TDM_WORK_BASE> work;
    std::unique_ptr<TPrintThread> server;
    // A pass run by the test uses a connection of its own, as the server's thread does.
    DbConnection print_connection;
};
BRISOLA_ON_ENGINES(PrintThreadTest);

TEST_P(PrintThreadTest, PrintsKitchenTicketsGuestAndPaidBillsAndEmptiesTheQueue) {
    request(1);
    request(2);
    request(3);

    EXPECT_EQ(server->run_once(print_connection.db()), 3);

    EXPECT_TRUE(queued_statuses().isEmpty());
    EXPECT_TRUE(printed_on("Kitchen").contains("Борщ")) << printed_on("Kitchen").toStdString();
    EXPECT_FALSE(printed_on("Kitchen").contains("Чай зеленый"));
    EXPECT_TRUE(printed_on("Bar").contains("Чай зеленый")) << printed_on("Bar").toStdString();
    ASSERT_EQ(paper.texts("Счета").size(), 1);
    EXPECT_TRUE(printed_on("Счета").contains("Борщ"));
    EXPECT_TRUE(printed_on("Счета").contains("Чай зеленый"));
    ASSERT_EQ(paper.texts("Чеки").size(), 1);
    EXPECT_TRUE(printed_on("Чеки").contains("Борщ"));
    // The guest bill locks the order and asks for it to be sent again.
    QSqlQuery order = exec("SELECT printed, idlink_online FROM d_order WHERE id = 40");
    ASSERT_TRUE(order.next());
    EXPECT_EQ(order.value(0).toInt(), 1);
    EXPECT_TRUE(order.value(1).isNull());

    // The next pass finds nothing to do and prints nothing again.
    const qsizetype printed = paper.printed().size();
    EXPECT_EQ(server->run_once(print_connection.db()), 0);
    EXPECT_EQ(paper.printed().size(), printed);
}

TEST_P(PrintThreadTest, AFailedPrintKeepsItsRequestForTheNextPass) {
    struct failure_case {
        const char* name;
        QStringList installed;  // the printers that work
        QList<int> requests;    // statuses queued
        QList<int> left;        // statuses still queued after one pass
    };
    const failure_case cases[] = {
        {"guest bill printer gone", {"Kitchen", "Bar", "Чеки"}, {1, 2, 3}, {2}},
        {"paid bill printer gone", {"Kitchen", "Bar", "Счета"}, {2, 3}, {3}},
        {"every printer gone", {}, {2, 3}, {2, 3}},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM r_print_order");
        paper.set_installed(c.installed);
        for (const int status : c.requests) {
            request(status);
        }
        dialogs->forget();
        server->run_once(print_connection.db());
        EXPECT_EQ(queued_statuses(), c.left);
    }
    // Once the printers are back the requests left are printed.
    paper.set_installed({"Kitchen", "Bar", "Счета", "Чеки"});
    EXPECT_EQ(server->run_once(print_connection.db()), 2);
    EXPECT_TRUE(queued_statuses().isEmpty());
}

TEST_P(PrintThreadTest, ARefusedPrintedMarkPrintsNoBillAndKeepsTheRequest) {
    if (on_mariadb()) {
        exec(
            "CREATE TRIGGER refuse_mark BEFORE UPDATE ON d_order FOR EACH ROW BEGIN IF NEW.printed = 1 THEN "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused mark'; END IF; END");
    } else {
        exec(
            "CREATE TRIGGER refuse_mark BEFORE UPDATE ON d_order WHEN NEW.printed = 1 "
            "BEGIN SELECT RAISE(ABORT, 'refused mark'); END");
    }
    request(2);

    EXPECT_EQ(server->run_once(print_connection.db()), 0);

    EXPECT_TRUE(paper.texts("Счета").isEmpty());
    EXPECT_EQ(queued_statuses(), QList<int>{2});
    EXPECT_TRUE(dialogs->was_shown("Произошла ошибка при установке флага \"Распечатан\""));
}

TEST_P(PrintThreadTest, TheThreadServesTheQueueOnItsOwnConnectionAndStopsOnRequest) {
    request(1);
    request(-1);  // nothing refused: done at once
    request(3);
    // The guest bill's printer is gone: its failure message is shown from the print thread and waits
    // for this (the user-interface) thread, which is inside stop() by then.
    request(2);
    paper.set_installed({"Kitchen", "Bar", "Чеки"});
    server->set_interval(60 * 60 * 1000);

    server->start();
    server->stop();  // the first pass always runs; the long pause is cut short

    EXPECT_TRUE(server->isFinished());
    EXPECT_EQ(queued_statuses(), QList<int>{2});
    EXPECT_TRUE(printed_on("Kitchen").contains("Борщ"));
    EXPECT_EQ(paper.texts("Чеки").size(), 1);
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_TRUE(dialogs->shown().at(0).startsWith("Печать счета на оплату! "))
        << dialogs->shown().at(0).toStdString();
}

// The server's thread writes its action-log lines (kitchen tickets, paid bills) on its own log
// connection: none is dropped for coming from another thread.
TEST_P(PrintThreadTest, ItsActionLogLinesAreKept) {
    ASSERT_TRUE(base->connectToLogsDb());
    request(1);
    request(3);
    server->set_interval(60 * 60 * 1000);
    server->start();
    server->stop();
    EXPECT_TRUE(queued_statuses().isEmpty());
    QSqlQuery logged(base->dbLogs());
    ASSERT_TRUE(logged.exec("SELECT DISTINCT type FROM z_logs ORDER BY type"));
    QList<int> types;
    while (logged.next()) {
        types << logged.value(0).toInt();
    }
    EXPECT_EQ(types, (QList<int>{9, 12}));
}
}  // namespace
