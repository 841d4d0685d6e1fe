// The speed target of closing a paid order: a new 10-line order of the sales screen saved, paid, checked
// and registered on the fiscal registrar (its simulator, answering at once) in one transaction.

#include <benchmark/benchmark.h>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "payment/closing_sequence.h"
#include "payment/fiscal_exemption.h"
#include "printing/fiscal_receipt_loader.h"
#include "printing/fiscal_registrar.h"
#include "printing/registrar_devices.h"
#include "printing/registrar_simulator.h"
#include "sales/tdm_work_base.h"
#include "summary.h"

namespace {
// closing_summary looks up the results by these same names.
const char* const kCloseSqlite = "payment/close a paid 10-line order/sqlite";
const char* const kCloseMariadb = "payment/close a paid 10-line order/mariadb";
// A median of at most 20 ms per closed order.
constexpr double kMaxCloseSeconds = 20e-3;
constexpr int kOrderLines = 10;
constexpr int kOutletId = 1;
constexpr int kCashId = 1;

// Tables created for the outlet, which include those the closing reads besides the order itself,
// such as certificates and client sums.
const char* const kTables[] = {"d_changes",
                               "d_order",
                               "t_order",
                               "s_discount",
                               "s_clients",
                               "s_objects",
                               "s_employee",
                               "s_types_of_payment",
                               "s_items",
                               "t_order_price_type",
                               "s_automated_point",
                               "z_manage_msg",
                               "s_certificates",
                               "r_client_sum",
                               "s_units_of_measurement"};

// The outlet of one engine with its registrar, made once for all repetitions.
struct outlet {
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<ap_config_struct> config;
    std::unique_ptr<TDM_WORK_BASE> work;
    // Passed to registrar_devices as both of its factory arguments.
    std::shared_ptr<registrar_simulator_factory> simulator;
    std::unique_ptr<registrar_devices> devices;
    // Built over devices and destroyed before them, since members are destroyed in reverse order.
    std::unique_ptr<fiscal_registrar> registrar;
    std::string error;
};

// Writes outlet 1, open shift 1, employee 5, payment type 1 and the ten items, then points the
// module's state at them. Each statement runs on its own, outside a transaction, and the first
// failure returns its error text.
QString prepare_outlet(BenchDatabase& database) {
    QString error;
    QStringList tables;
    for (const char* table : kTables) {
        tables << table;
    }
    if (!database.create_tables(tables, &error)) {
        return error;
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    QStringList statements = {
        "INSERT INTO s_automated_point (id, name, cashid, slipid) VALUES (1, 'Кафе', 1, 2)",
        "INSERT INTO d_changes (id, idautomated_point, closed) VALUES (1, 1, 0)",
        "INSERT INTO s_employee (id, name) VALUES (5, 'Анна')",
        "INSERT INTO s_types_of_payment (id, name, mark_deleted) VALUES (1, 'Наличные', 0)",
    };
    // Item n costs n * 10, the same prices new_paid_order uses.
    for (int item = 1; item <= kOrderLines; ++item) {
        statements << QString("INSERT INTO s_items (id, name, price) VALUES (%1, 'Товар %1', %2)")
                          .arg(item)
                          .arg(item * 10);
    }
    for (const QString& sql : statements) {
        QSqlQuery query(database.db());
        if (!query.exec(sql)) {
            return query.lastError().text();
        }
    }
    app_state& state = database.base().state();
    state.idap = kOutletId;
    state.wpid = 2;
    state.emp_id = 5;
    state.emp_name = "Анна";
    state.interface = 4;
    return QString();
}

std::map<BenchEngine, outlet>& outlets() {
    static std::map<BenchEngine, outlet> made;
    return made;
}

outlet* outlet_of(BenchEngine engine, std::string* error) {
    return open_once(
        outlets(), engine, "outlet", prepare_outlet,
        [engine](outlet& entry) {
            entry.config = std::make_unique<ap_config_struct>();
            entry.config->cash_id = kCashId;
            entry.work =
                std::make_unique<TDM_WORK_BASE>(entry.database->base(), entry.database->base().state());
            entry.work->set_config(entry.config.get());
            // One journal per engine in the program folder: journal_0.jsonl for SQLite and
            // journal_1.jsonl for MariaDB, by the enum's values.
            const QString journal = QDir(BenchProgram::current().folder())
                                        .filePath(QString("journal_%1.jsonl").arg(static_cast<int>(engine)));
            entry.simulator = std::make_shared<registrar_simulator_factory>(journal);
            entry.devices = std::make_unique<registrar_devices>(entry.simulator, entry.simulator);
            entry.devices->create_fiscal_driver(0);
            fiscal_settings settings;
            settings.which_fr_use = 0;
            settings.use_FR = true;
            TDM_BASE& base = entry.database->base();
            entry.registrar = std::make_unique<fiscal_registrar>(
                *entry.devices, settings, [&base](int order_id, QString* why) {
                    return load_fiscal_receipt(base.dbConnect(), order_id, why);
                });
        },
        error);
}

// Ten lines of different goods, summed as the screen leaves them, paid in cash with change.
void new_paid_order(order_header_struct* header, order_table_type* lines) {
    *header = order_header_struct();
    // The header is reset and the lines cleared, because total_sum is added to below and the
    // rounds reuse the same objects.
    lines->clear();
    header->employee_id = 5;
    header->guest_count = 1;
    header->idap = kOutletId;
    header->wpid = 2;
    for (int item = 1; item <= kOrderLines; ++item) {
        order_table_struct line;
        line.item_id = item;
        line.item_name = QString("Товар %1").arg(item);
        line.count = 2;
        line.price = item * 10;
        line.sum = line.count * line.price;
        line.sale_sum = line.sum;
        header->total_sum += line.sale_sum;
        lines->push_back(line);
    }
    header->payment_id = kCashId;
    header->sum_from_client = header->total_sum + 100;
}

void close_order(benchmark::State& state, BenchEngine engine) {
    std::string error;
    outlet* shop = outlet_of(engine, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Fiscal registration stays on, so each round includes printing the check on the simulator.
    set_skip_fiscal_check(false);
    fiscal_registrar& registrar = *shop->registrar;
    // The closing sequence registers the check through this outlet's registrar.
    closing_sequence closing(*shop->work, [&registrar](int order_id, const QString& operation) {
        return registrar.print_fiscal_check(order_id, operation);
    });
    order_header_struct header;
    order_table_type lines;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh order is built each round, outside the timing.
        new_paid_order(&header, &lines);
        state.ResumeTiming();
        double received = 0;
        if (!closing.run(header, lines, closing_steps{true, true}, &received)) {
            state.SkipWithError("the order was not paid");
            break;
        }
        // Keeps the received sum in use, so the compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(received);
    }
}

void closing_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                     std::vector<std::string>* lines, bool* all_met) {
    // Destroying the outlets removes their files and schemas before the results are summarised.
    outlets().clear();
    const std::vector<engine_target> targets = {
        {"paid 10-line order closed: saved, paid, registered, committed (median)", kCloseSqlite,
         kCloseMariadb, kMaxCloseSeconds},
    };
    engine_target_lines(results, mariadb_missing, targets, "%.2f ms", lines, all_met);
}

bool register_closing_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* name;
    } engines[] = {{BenchEngine::sqlite, kCloseSqlite}, {BenchEngine::mariadb, kCloseMariadb}};
    for (const auto& e : engines) {
        // MariaDB is registered only when its host variable is set; each benchmark runs 50
        // iterations in each of the default 5 repetitions.
        if (bench_engine_available(e.engine)) {
            register_engine_benchmark(e.name, close_order, e.engine, 50);
        }
    }
    return add_summary_section(closing_summary);
}

// Initialising this constant registers the benchmarks and the summary section during static
// initialisation, before main runs.
[[maybe_unused]] const bool registered = register_closing_benchmarks();
}  // namespace
