/*
 * Tests how TDM_PRINT prints kitchen tickets. print_sub_ord runs against a database seeded with
 * printers, shops, dishes and order lines. Each test then checks which tickets reach the recording
 * printer, which t_order lines get marked printed, what lands in the action log and the diagnostic
 * list, and which dialogs appear. The fixture builds the module on demand over a fixed printer
 * catalog and the recording printer, so each test decides which printers are installed. A plain
 * test at the end checks choose_kitchen_printer's name matching on its own.
 */
#include <gtest/gtest.h>
#include <QSqlQuery>
#include <memory>

#include "data/c_base.h"
#include "data/diag_log.h"
#include "data/outlet_config.h"
#include "printing/report_fixtures.h"
#include "printing/report_printer.h"
#include "printing/tdm_print.h"
#include "printing/ticket_queries.h"
#include "support/db_fixture.h"

namespace {
// Dialog text that precedes the missing-printer message when a ticket cannot be printed.
const QString kTicketError = "Произошла ошибка при печати подзаказника\\отказника, предупредите повара! ";

// Order 1 (number 42, table "Стол 3", waiter Анна, client Иван, 2 guests) with kitchen lines for two
// printers: "Kitchen" serves the hot and cold shops, "Bar" the bar. Every line is new unless a test
// says otherwise.
class TicketTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // If the base fixture was skipped or failed, there is no database to seed, so setup stops
        // here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        load_tables({"d_order", "t_order", "s_subdivision", "s_printers", "s_items", "s_clients",
                     "s_employee", "s_objects"});
        // ticket_logs reads z_logs from the logs database, so that connection must be open.
        ASSERT_TRUE(base->connectToLogsDb());
        state.emp_id = 5;
        // The tests match sysname, not the display name, against the installed printers. Ticket
        // records name printers by sysname.
        exec("INSERT INTO s_printers (id, name, sysname) VALUES (1, 'Кухня', 'Kitchen'), (2, 'Бар', 'Bar')");
        // Shops 11 and 12 share printer 1, so their lines end up on one kitchen ticket.
        exec(
            "INSERT INTO s_subdivision (id, name, printerid) VALUES (11, 'Горячий цех', 1),"
            " (12, 'Холодный цех', 1), (21, 'Бар', 2)");
        exec(
            "INSERT INTO s_items (id, name) VALUES (101, 'Борщ'), (102, 'Салат'), (103, 'Чай'),"
            " (104, 'Бизнес-ланч'), (105, 'Компот')");
        exec("INSERT INTO s_employee (id, name) VALUES (5, 'Анна')");
        exec("INSERT INTO s_clients (id, name) VALUES (7, 'Иван')");
        exec("INSERT INTO s_objects (id, name) VALUES (3, 'Стол 3')");
        exec(
            "INSERT INTO d_order (id, idout, employeeid, clientid, objectid, guestcount)"
            " VALUES (1, '42', 5, 7, 3, 2)");
        // Fallback printer for ticket printers whose sysname cannot be found among the installed
        // ones.
        config.default_printer_sub = "KitchenDefault";
        // DiagList is a singleton that outlives each test. It is cleared here so diag_has sees
        // only this test's lines.
        DiagList::instance().clear();
    }
    void TearDown() override {
        // Removes the text hook set by the registrar test. That lambda captures a local list by
        // reference.
        install_ticket_text_printer(nullptr);
        // The module is built over the fixture's database, so it is destroyed before DbTest tears
        // that down.
        print.reset();
        DbTest::TearDown();
    }

    // A line of order 1; `parent` makes it an element of that combo line.
    void add_line(int id, int item, double quantity, int subdivision, const QString& note = QString(),
                  int printed = 0, int parent = 0, int complex = 0) {
        // The shop id is bound into the printerid column, and its s_subdivision row leads on to
        // the printer. Price is fixed at 10, so sum and salesum are 10 × quantity; quantity 2
        // gives 20. The fixed dt is the date in kHeader.
        exec(
            "INSERT INTO t_order (id, dt, orderid, parentid, itemid, note, printerid, complex, price, sum,"
            " quantity, salesum, printed) VALUES (?, '2024-03-05 09:07:02', 1, ?, ?, ?, ?, ?, 10, ?, ?, ?, "
            "?)",
            {id, parent, item, note, subdivision, complex, 10 * quantity, quantity, 10 * quantity, printed});
    }
    // Borscht twice (two lines), a salad with a note on the hot and cold shops; tea and the compote of a
    // set lunch at the bar.
    void add_usual_lines() {
        add_line(1, 101, 2, 11);
        add_line(2, 102, 1, 12, "без лука");
        add_line(3, 103, 1, 21);
        add_line(4, 104, 1, 0, QString(), 0, 0, 1);
        add_line(5, 105, 1, 21, QString(), 0, 4);
        add_line(6, 101, 1, 11);
    }
    // Each call replaces the catalog and the module, so config changes made before the call are
    // seen by the new module.
    TDM_PRINT& module(const QStringList& installed = {"Kitchen", "Bar", "KitchenDefault"}) {
        catalog = std::make_unique<fixed_printer_catalog>(installed, "Office");
        print_environment env;
        env.printer = &paper;
        env.catalog = catalog.get();
        env.reports_dir = shipped_reports();
        print = std::make_unique<TDM_PRINT>(*base, state, config, env);
        return *print;
    }
    // Ids of the lines marked printed, ascending, for comparison with the expected lists.
    QList<int> printed_lines() {
        QList<int> ids;
        QSqlQuery query = exec("SELECT id FROM t_order WHERE printed = 1 ORDER BY id");
        while (query.next()) {
            ids.append(query.value(0).toInt());
        }
        return ids;
    }
    QStringList ticket_logs() {
        QStringList entries;
        QSqlQuery query(base->dbLogs());
        // Only log entries of type 9 are read, in insertion order.
        query.exec("SELECT front_descr FROM z_logs WHERE type = 9 ORDER BY id");
        while (query.next()) {
            entries.append(query.value(0).toString());
        }
        return entries;
    }
    // The printers and texts of the tickets printed so far.
    QStringList printed_tickets() const {
        QStringList tickets;
        for (const auto& ticket : paper.printed()) {
            // Each ticket becomes "printer report:\ntext", which keeps printer, template and
            // content in one comparable string.
            tickets.append(ticket.printer + " " + ticket.report + ":\n" + ticket.text);
        }
        return tickets;
    }
    bool diag_has(const QString& text) const {
        for (const QString& line : DiagList::instance().lines()) {
            // Matching only the part after ") " ignores whatever prefix the list puts before each
            // message.
            if (line.endsWith(") " + text)) {
                return true;
            }
        }
        return false;
    }

    ap_config_struct config;
    recording_report_printer paper;
    std::unique_ptr<fixed_printer_catalog> catalog;
    std::unique_ptr<TDM_PRINT> print;
};

// The line dt 09:07:02 appears with an unpadded hour, "9:07:02".
const QString kHeader = "Дата: 05.03.2024 9:07:02\nСтол: Стол 3\nОфициант: Анна\n";

TEST_P(TicketTest, EachPrinterGetsItsOwnLinesOnceAndExactlyThoseAreMarked) {
    add_usual_lines();
    add_line(7, 103, -1, 21);  // a refusal waits for its own ticket
    TDM_PRINT& printing = module();

    EXPECT_TRUE(printing.print_sub_ord(1, db(), "sub"));
    EXPECT_EQ(
        printed_tickets(),
        (QStringList{"Kitchen subschet:\nПОДЗАКАЗНИК № 42\n" + kHeader + "Борщ × 3\nСалат (без лука) × 1",
                     "Bar subschet:\nПОДЗАКАЗНИК № 42\n" + kHeader + "Чай × 1\nКомпот (Бизнес-ланч) × 1"}));
    // The set lunch has no kitchen printer of its own: its compote went to the bar.
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 3, 5, 6}));
    // (the action log drops double quotes)
    EXPECT_EQ(ticket_logs(), QStringList{"Печать подзаказника счета №42\r\nСодержимое: \r\n"
                                         "Борщ X 3; Горячий цех\r\nСалат X 1; Холодный цех\r\n"
                                         "Чай X 1; Бар\r\nКомпот (Бизнес-ланч) X 1; Бар\r\n"});
    // On failure the streamed text lists every dialog that was shown.
    EXPECT_TRUE(dialogs->shown().isEmpty()) << dialogs->shown().join('\n').toStdString();

    // Every new line is already marked, so the second call prints and logs nothing more.
    EXPECT_TRUE(printing.print_sub_ord(1, db(), "sub"));
    EXPECT_EQ(paper.printed().size(), 2) << "a second call has nothing new to print";
    EXPECT_EQ(ticket_logs().size(), 1);
}

TEST_P(TicketTest, RefusalTicketsListTheRefusedLinesOnly) {
    add_line(1, 101, 2, 11, QString(), 1);
    add_line(2, 101, -1, 11);
    add_line(3, 103, 1, 21);  // new, for the next kitchen ticket
    TDM_PRINT& printing = module();

    EXPECT_TRUE(printing.print_sub_ord(1, db(), "refuse"));
    EXPECT_EQ(printed_tickets(), QStringList{"Kitchen unsubschet:\nОТКАЗНИК № 42\n" + kHeader + "Борщ × -1"});
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2}));

    EXPECT_TRUE(printing.print_sub_ord(1, db(), "sub"));
    ASSERT_EQ(paper.printed().size(), 2);
    EXPECT_EQ(paper.printed()[1].printer, "Bar");
    EXPECT_EQ(paper.printed()[1].report, "subschet");
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 3}));
}

TEST_P(TicketTest, PrintersAreFoundByTheirLastPathPartOrFallBackToTheKitchenDefault) {
    // The bound value is the path \\srv\KITCHEN. Its last part matches the installed "Kitchen"
    // without regard to case.
    exec("UPDATE s_printers SET sysname = ? WHERE id = 1", {"\\\\srv\\KITCHEN"});
    // No printer named 'Nowhere' exists, so the bar ticket goes to KitchenDefault.
    exec("UPDATE s_printers SET sysname = 'Nowhere' WHERE id = 2");
    add_usual_lines();
    TDM_PRINT& printing = module({"Kitchen", "KitchenDefault"});

    EXPECT_TRUE(printing.print_sub_ord(1, db(), "sub"));
    ASSERT_EQ(paper.printed().size(), 2);
    EXPECT_EQ(paper.printed()[0].printer, "Kitchen");
    EXPECT_EQ(paper.printed()[1].printer, "KitchenDefault");
    EXPECT_TRUE(paper.printed()[1].text.endsWith("Чай × 1\nКомпот (Бизнес-ланч) × 1"));
    for (const QString& line :
         {QString("Принтер: \"\\\\srv\\KITCHEN\" не найден в системе!"),
          QString("Попытка найти принтер:\"KITCHEN\" системе!"),
          QString("Принтер: \"Nowhere\" не найден в системе!"),
          QString("Использовался принтер по умолчанию! Не найден \"Nowhere\" в системе!")}) {
        // The two diagnostic lines of the path lookup and the two of the fallback must all be
        // present.
        EXPECT_TRUE(diag_has(line)) << line.toStdString() << " not in\n"
                                    << DiagList::instance().lines().join('\n').toStdString();
    }
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 3, 5, 6}));
}

TEST_P(TicketTest, AFailingPrinterKeepsItsLinesForTheNextCallAndStopsNoOther) {
    add_usual_lines();
    TDM_PRINT& printing = module();
    // The catalog still lists Bar, but the recording printer refuses any printer not in this set.
    paper.set_installed({"Kitchen"});  // the bar printer is known but does not answer

    EXPECT_FALSE(printing.print_sub_ord(1, db(), "sub"));
    ASSERT_EQ(paper.printed().size(), 1);
    EXPECT_EQ(paper.printed()[0].printer, "Kitchen");
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 6}));
    EXPECT_EQ(dialogs->shown(), QStringList{kTicketError + missing_printer_text("Bar")});
    EXPECT_TRUE(ticket_logs().value(0).contains("Борщ X 3")) << ticket_logs().value(0).toStdString();
    EXPECT_FALSE(ticket_logs().value(0).contains("Чай"));

    // Once Bar answers again, a later call prints the lines it kept back.
    paper.set_installed({"Kitchen", "Bar"});
    EXPECT_TRUE(printing.print_sub_ord(1, db(), "sub"));
    ASSERT_EQ(paper.printed().size(), 2);
    EXPECT_EQ(paper.printed()[1].printer, "Bar");
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 3, 5, 6}));
}

TEST_P(TicketTest, HeaderNamesTheClientAndGuestsWhenTheOutletAsks) {
    struct header_case {
        bool client_instead_of_waiter;
        int print_guest_count;
        const char* lines;
    };
    const header_case cases[] = {
        {false, 0, "Стол: Стол 3\nОфициант: Анна\nЧай × 1"},
        {true, 1, "Стол: Стол 3\nКлиент: Иван\nГостей: 2\nЧай × 1"},
    };
    int line_id = 0;
    for (const header_case& c : cases) {
        // Both config fields are set before module() rebuilds, so each case gets a module built
        // with its own header settings.
        config.sub_order_emp_client = c.client_instead_of_waiter;
        config.print_guest_count = c.print_guest_count;
        // Each case adds a fresh bar line. The earlier case's line is already marked, so exactly
        // one ticket with one tea comes out.
        add_line(++line_id, 103, 1, 21);
        // Resetting paper in place clears its record, and the environment's pointer to it stays
        // valid.
        paper = recording_report_printer();
        EXPECT_TRUE(module().print_sub_ord(1, db(), "sub"));
        ASSERT_EQ(paper.printed().size(), 1);
        EXPECT_TRUE(paper.printed()[0].text.endsWith(c.lines)) << paper.printed()[0].text.toStdString();
    }
}

TEST_P(TicketTest, RegistrarOutletsGetTheTicketAsText) {
    checkConfigTable(db(), state.base_type);
    // With this option set, tickets go to the installed text hook as lists of lines, and the
    // report printer stays empty.
    ASSERT_TRUE(set_option("useFRLikePrinter", "1", db()));
    add_usual_lines();
    QList<QStringList> sent;
    install_ticket_text_printer([&](const QStringList& lines) {
        sent.append(lines);
        return QString("ok");
    });

    EXPECT_TRUE(module().print_sub_ord(1, db(), "sub"));
    EXPECT_TRUE(paper.printed().isEmpty());
    const QStringList header = {"Подказакник для №: 42", "Дата: 05.03.2024 9:07:02", "Сотрудник: ", " Анна",
                                "Стол: Стол 3"};
    ASSERT_EQ(sent.size(), 2);
    // On the kitchen ticket each shop gets its own heading between dashed lines, and dishes are
    // numbered from 1 on each ticket.
    const QStringList kitchen =
        header + QStringList{"--------------",      "Горячий цех",    "--------------", "1) Борщ",
                             "Кол-во: 3",           "--------------", "Холодный цех",   "--------------",
                             "2) Салат (без лука)", "Кол-во: 1"};
    const QStringList bar =
        header + QStringList{"--------------",          "Бар",      "--------------", "1) Чай", "Кол-во: 1",
                             "2) Компот (Бизнес-ланч)", "Кол-во: 1"};
    EXPECT_EQ(sent[0], kitchen);
    EXPECT_EQ(sent[1], bar);
    EXPECT_EQ(printed_lines(), (QList<int>{1, 2, 3, 5, 6}));
}

// Instantiates the TEST_P cases of TicketTest.
BRISOLA_ON_ENGINES(TicketTest);

struct choice_case {
    const char* sysname;
    QStringList installed;
    const char* chosen;
    // Number of diagnostic lines the choice is expected to produce.
    int log_lines;
};

TEST(choose_kitchen_printer, TakesTheInstalledNameItsLastPathPartOrTheKitchenDefault) {
    // An exact or case-insensitive match returns the installed spelling and produces no log lines.
    // A path whose full name is installed is kept as is. A path matched by its last part logs 2
    // lines, and falling back to the default logs 3, including for an empty sysname or an empty
    // list.
    const choice_case cases[] = {
        {"Kitchen", {"Kitchen"}, "Kitchen", 0},
        {"kitchen", {"KITCHEN"}, "KITCHEN", 0},
        {"\\\\srv\\Kitchen", {"Kitchen"}, "Kitchen", 2},
        {"\\\\srv\\Kitchen", {"\\\\srv\\Kitchen", "Kitchen"}, "\\\\srv\\Kitchen", 0},
        {"\\\\srv\\Kitchen", {"Bar"}, "Default", 3},
        {"", {"Kitchen"}, "Default", 3},
        {"Kitchen", {}, "Default", 3},
    };
    for (const choice_case& c : cases) {
        const printer_choice choice = choose_kitchen_printer(c.sysname, c.installed, "Default");
        EXPECT_EQ(choice.name.toStdString(), c.chosen) << c.sysname;
        EXPECT_EQ(choice.log_lines.size(), c.log_lines) << c.sysname;
    }
}
}  // namespace
