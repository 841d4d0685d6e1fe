// The speed target of "Печать счета": the order is saved and locked, its kitchen tickets and the guest
// bill are handed to the system's print queues, and the screen is the operator's again. The queues take
// the jobs; nobody waits for paper. scripts/bench sets up three PDF queues of the print system and names
// them in BRISOLA_BENCH_KITCHEN_PRINTER, BRISOLA_BENCH_BAR_PRINTER and BRISOLA_BENCH_BILL_PRINTER.

#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "data/app_state.h"
#include "data/c_base.h"
#include "data/outlet_config.h"
#include "data/settings_store.h"
#include "data/tdm_base.h"
#include "printing/gui/cups_report_printer.h"
#include "printing/gui/system_printer_catalog.h"
#include "printing/report_document.h"
#include "printing/tdm_print.h"
#include "sales/order_followups.h"
#include "sales/order_saving.h"
#include "sales/tdm_work_base.h"
#include "summary.h"

namespace {
// The summary looks results up by these exact names, so a renamed benchmark must keep its summary
// entry in step.
const char* const kPrintSqlite = "print/guest bill of a 10-line order, two kitchen printers, CUPS/sqlite";
const char* const kPrintMariadb = "print/guest bill of a 10-line order, two kitchen printers, CUPS/mariadb";
// A median round of 150 ms or less meets the target.
constexpr double kMaxPrintSeconds = 150e-3;
constexpr int kOrderLines = 10;
constexpr int kWaiterRole = 3;
// These subdivision ids join order lines to printers through s_subdivision and s_printers in
// fill_outlet.
constexpr int kKitchen = 11;  // subdivisions, each with its own printer
constexpr int kBar = 21;

// The tables created in every bench database before the outlet's rows are inserted.
const char* const kTables[] = {"d_changes",         "d_order",
                               "t_order",           "d_order_temp",
                               "t_order_temp",      "t_order_price_type",
                               "d_ofd_numbers",     "s_discount",
                               "s_clients",         "s_objects",
                               "s_employee",        "s_types_of_payment",
                               "s_certificates",    "r_client_sum",
                               "s_items",           "s_units_of_measurement",
                               "temp_remains",      "t_discount_items",
                               "s_automated_point", "s_subdivision",
                               "s_printers"};

// The three system queues the run prints on.
struct print_queues {
    QString kitchen;
    QString bar;
    QString bill;
};

// All three queue names must be set. If any one is empty, the run is skipped with the reason
// written to why.
bool queues_from_environment(print_queues* queues, std::string* why) {
    queues->kitchen = qEnvironmentVariable("BRISOLA_BENCH_KITCHEN_PRINTER");
    queues->bar = qEnvironmentVariable("BRISOLA_BENCH_BAR_PRINTER");
    queues->bill = qEnvironmentVariable("BRISOLA_BENCH_BILL_PRINTER");
    if (queues->kitchen.isEmpty() || queues->bar.isEmpty() || queues->bill.isEmpty()) {
        *why =
            "no system print queues: BRISOLA_BENCH_KITCHEN_PRINTER, BRISOLA_BENCH_BAR_PRINTER and "
            "BRISOLA_BENCH_BILL_PRINTER are set by scripts/bench (as root)";
        return false;
    }
    return true;
}

// __FILE__ is the source path the compiler was given, so the report templates are found next to
// the source tree, not next to the binary.
QString shipped_reports() {
    return QFileInfo(QString(__FILE__)).dir().absoluteFilePath("../reports");
}

// The system's printers, remembering on which queue each document went and how long handing the
// documents to the queues took.
class counting_printer : public report_printer {
public:
    // The queue name is recorded before the call, so a failed job still shows in sent. The elapsed
    // time adds up across rounds until print_bill resets it.
    bool print(const report_document& report, const QString& printer_name, QString* error) override {
        sent.append(printer_name);
        QElapsedTimer timer;
        timer.start();
        const bool printed = system.print(report, printer_name, error);
        nanoseconds += timer.nsecsElapsed();
        return printed;
    }
    cups_report_printer system;
    QStringList sent;
    qint64 nanoseconds = 0;
};

// What the terminal installs: tickets and bill on the main connection; the other follow-ups have nothing
// to do here. Keeps the first failure of a round.
class bench_followups : public OrderFollowUps {
public:
    // Only a reference is kept, so the TDM_PRINT must outlive this object. The outlet owns both
    // and builds print first.
    explicit bench_followups(TDM_PRINT& print) : print_(print) {}
    QString print_sub_ord(int order_id, const QString& kind) override {
        return answer(print_.print_sub_ord(order_id, print_.base().dbConnect(), kind), "kitchen tickets");
    }
    QString print_order(int order_id) override {
        return answer(print_.print_order(order_id, print_.base().dbConnect(), false), "guest bill");
    }
    QString set_table_status(int) override { return "ok"; }
    QString clear_tariff_session_end(int) override { return "ok"; }
    QString set_request_status(int, int) override { return "ok"; }

    QString failure;

private:
    // Only the first failure is kept, so later ones in the same round do not hide its cause. The
    // return value is "ok" or "failed: " and what was printed.
    QString answer(bool printed, const QString& what) {
        if (!printed && failure.isEmpty()) {
            failure = what + ": not printed";
        }
        return printed ? QStringLiteral("ok") : "failed: " + what;
    }
    TDM_PRINT& print_;
};

// An outlet with a waiter on shift, a table, ten items of the kitchen and the bar, and the printing
// module on the system's queues.
struct outlet {
    std::unique_ptr<BenchDatabase> database;
    ap_config_struct config;
    std::unique_ptr<TDM_WORK_BASE> work;
    system_printer_catalog catalog;
    counting_printer paper;
    std::unique_ptr<TDM_PRINT> print;
    std::unique_ptr<bench_followups> followups;
    std::string error;
};

// Steps run in this order: tables, the settings table, the log database, the workplace name, the
// reference rows, and then the session state. The first failure returns its text, and an empty
// string means the outlet is ready.
QString fill_outlet(BenchDatabase& database, const print_queues& queues) {
    QString error;
    QStringList tables;
    for (const char* table : kTables) {
        tables << table;
    }
    if (!database.create_tables(tables, &error)) {
        return error;
    }
    if (checkConfigTable(database.db(), database.base_type()) == config_table_state::failed) {
        return "the settings table was not made";
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    if (!write_setting("WP_NAME", "Касса 1", &error)) {
        return error;
    }
    struct row {
        QString sql;
        QVariantList values;
    };
    std::vector<row> rows = {
        {"INSERT INTO s_automated_point (id, name, nameForPrint, infostring, cashid, slipid)"
         " VALUES (1, ?, ?, ?, 1, 2)",
         {"Зал", "Кафе \"Бриз\"", "Спасибо за визит!"}},
        {"INSERT INTO d_changes (id, idautomated_point, closed) VALUES (10, 1, 0)", {}},
        {"INSERT INTO s_types_of_payment (id, name) VALUES (1, ?), (2, ?)", {"Наличные", "Карта"}},
        {"INSERT INTO s_employee (id, name) VALUES (5, ?)", {"Анна Петрова"}},
        {"INSERT INTO s_clients (id, name) VALUES (7, ?)", {"Гость"}},
        {"INSERT INTO s_objects (id, name) VALUES (3, ?)", {"Веранда 5"}},
        {"INSERT INTO s_printers (id, name, sysname) VALUES (1, ?, ?), (2, ?, ?)",
         {"Кухня", queues.kitchen, "Бар", queues.bar}},
        {"INSERT INTO s_subdivision (id, name, printerid) VALUES (?, ?, 1), (?, ?, 2)",
         {kKitchen, "Горячий цех", kBar, "Бар"}},
    };
    // Items 101 to 110 are priced 150 to 330 in steps of 20, the same ids and prices new_order
    // puts on its lines.
    for (int i = 0; i < kOrderLines; ++i) {
        rows.push_back({"INSERT INTO s_items (id, name, price) VALUES (?, ?, ?)",
                        {101 + i, QString("Блюдо дня № %1 с гарниром").arg(i + 1), 150 + 20 * i}});
    }
    // Each row is prepared and its values are bound by position. The first statement that fails
    // stops the fill with the driver's error text.
    for (const row& r : rows) {
        QSqlQuery query(database.db());
        query.prepare(r.sql);
        for (const QVariant& value : r.values) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            return query.lastError().text();
        }
    }
    // The session ids match the rows above: point 1, employee 5, and workplace 2 with the waiter
    // role.
    app_state& state = database.base().state();
    state.idap = 1;
    state.wpid = 2;
    state.emp_id = 5;
    state.emp_name = "Анна Петрова";
    state.interface = kWaiterRole;
    return QString();
}

// A function-local static map holds one outlet per engine for the whole run, so repetitions reuse
// the database and printers. print_summary empties it.
std::map<BenchEngine, outlet>& outlets() {
    static std::map<BenchEngine, outlet> made;
    return made;
}

// The second lambda sets up the printing side once the database exists. Both ticket and bill
// printing are switched on, and the bill goes to the bill queue with the kitchen queue as the
// ticket default. TDM_PRINT gets counting_printer as its printer, so every job is counted and
// timed. The work base and the printing module are built from the outlet's own database base and
// state.
outlet* outlet_of(BenchEngine engine, const print_queues& queues, std::string* error) {
    const auto fill = [&queues](BenchDatabase& database) { return fill_outlet(database, queues); };
    return open_once(
        outlets(), engine, "outlet", fill,
        [&queues](outlet& entry) {
            entry.config.printsubord = 1;
            entry.config.printorder = 1;
            entry.config.default_printer = queues.bill;
            entry.config.default_printer_sub = queues.kitchen;
            TDM_BASE& base = entry.database->base();
            entry.work = std::make_unique<TDM_WORK_BASE>(base, base.state());
            entry.work->set_config(&entry.config);
            print_environment env;
            env.printer = &entry.paper;
            env.catalog = &entry.catalog;
            env.reports_dir = shipped_reports();
            entry.print = std::make_unique<TDM_PRINT>(base, base.state(), entry.config, env);
            entry.followups = std::make_unique<bench_followups>(*entry.print);
        },
        error);
}

// A new order of ten lines as the sales screen holds it before the first save: six dishes for the
// kitchen, four for the bar.
sales_order new_order() {
    // The header names the employee, client, table and workplace seeded in fill_outlet.
    sales_order order;
    order_header_struct& header = order.order_header;
    header.employee_id = 5;
    header.client_id = 7;
    header.object_id = 3;
    header.guest_count = 2;
    header.idap = 1;
    header.wpid = 2;
    for (int i = 0; i < kOrderLines; ++i) {
        order_table_struct line;
        line.pos_id = i;
        line.item_id = 101 + i;
        line.item_name = QString("Блюдо дня № %1 с гарниром").arg(i + 1);
        line.division_id = i < 6 ? kKitchen : kBar;
        // For example, i = 4 gives count 2 and price 230, so sum and sale_sum are 460. The header
        // total adds up every line's sale_sum.
        line.count = 1 + i % 3;
        line.price = 150 + 20 * i;
        line.sum = line.count * line.price;
        line.sale_sum = line.sum;
        header.total_sum += line.sale_sum;
        order.order_table.push_back(line);
    }
    // Marks the lines as changed, as they are on a new order before its first save.
    order.was_modyfied_t = true;
    return order;
}

// What a round must have left: the order locked with every line marked for the kitchen, and one job on
// each queue.
std::string round_fault(outlet& shop, const sales_order& order, const print_queues& queues) {
    // Checks run from cheapest to dearest: a follow-up failure first, then the queues used, then
    // the saved order read back.
    if (!shop.followups->failure.isEmpty()) {
        return shop.followups->failure.toStdString();
    }
    // The comparison is by exact sequence, so the jobs must reach kitchen, bar and bill in that
    // order.
    const QStringList expected = {queues.kitchen, queues.bar, queues.bill};
    if (shop.paper.sent != expected) {
        return "printed on [" + shop.paper.sent.join(", ").toStdString() + "], not on [" +
               expected.join(", ").toStdString() + "]";
    }
    QSqlQuery query(shop.database->db());
    // Grouping by d.printed yields one row per order. The sum counts its t_order lines that have
    // printed = 1.
    query.prepare(
        "SELECT d.printed, SUM(CASE WHEN t.printed = 1 THEN 1 ELSE 0 END) FROM d_order d"
        " JOIN t_order t ON t.orderid = d.id WHERE d.id = ? GROUP BY d.printed");
    query.addBindValue(order.order_header.id);
    if (!query.exec() || !query.next()) {
        return "the order was not read back: " + query.lastError().text().toStdString();
    }
    // The round passes only if the order is locked and all ten lines are marked printed.
    if (query.value(0).toInt() != 1 || query.value(1).toInt() != kOrderLines) {
        return "the order is not locked with all its lines marked printed";
    }
    return std::string();
}

void print_bill(benchmark::State& state, BenchEngine engine) {
    print_queues queues;
    std::string error;
    if (!queues_from_environment(&queues, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A failed outlet skips the benchmark with the setup error instead of timing an incomplete
    // outlet.
    outlet* shop = outlet_of(engine, queues, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The follow-ups are installed for this benchmark only and removed after the loop, so other
    // benchmarks do not print.
    install_order_followups(shop->followups.get());
    // The printer time is reset once per run and then adds up over every round, before it is
    // averaged below.
    shop->paper.nanoseconds = 0;
    for (auto _ : state) {
        // Timing is paused while the order is built and the round state is cleared, so only the
        // save with its printing is measured.
        state.PauseTiming();
        sales_order order = new_order();
        shop->paper.sent.clear();
        shop->followups->failure.clear();
        state.ResumeTiming();

        const bool saved = save_order_of_btn(*shop->work, order, 1);

        state.PauseTiming();
        // The checks run with timing paused. A failed save or an incorrect round stops the loop
        // after skipping with the cause.
        const std::string fault = saved ? round_fault(*shop, order, queues) : "the order was not saved";
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        state.ResumeTiming();
    }
    install_order_followups(nullptr);
    // The share of the time spent in the print system's calls: drawing the documents and queueing them.
    state.counters["printer_ms"] = benchmark::Counter(static_cast<double>(shop->paper.nanoseconds) / 1e6,
                                                      benchmark::Counter::kAvgIterations);
}

void print_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                   std::vector<std::string>* lines, bool* all_met) {
    // The outlets are cleared first, so their databases and printers are released before the
    // summary is written.
    outlets().clear();
    const std::vector<engine_target> targets = {
        {"\"Печать счета\", 10 lines, 2 kitchen tickets and the bill to CUPS queues (median)", kPrintSqlite,
         kPrintMariadb, kMaxPrintSeconds},
    };
    // Each engine's median goes into a line against the 150 ms target, formatted as "%.1f ms".
    // mariadb_missing is passed on for the case where that engine was not run.
    engine_target_lines(results, mariadb_missing, targets, "%.1f ms", lines, all_met);
}

bool register_print_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* name;
    } engines[] = {{BenchEngine::sqlite, kPrintSqlite}, {BenchEngine::mariadb, kPrintMariadb}};
    for (const auto& e : engines) {
        // A benchmark is registered only for an engine that is available on this machine.
        if (bench_engine_available(e.engine)) {
            register_engine_benchmark(e.name, print_bill, e.engine, 10);
        }
    }
    return add_summary_section(print_summary);
}

// Runs during static initialisation, so the benchmarks and the summary section are registered
// before main starts them.
[[maybe_unused]] const bool registered = register_print_benchmarks();
}  // namespace
