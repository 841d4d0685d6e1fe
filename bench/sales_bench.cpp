// The speed targets of the sales screen over a large shop catalogue: a new order opens at once, and a
// line added to a long order shows within one frame.

#include <benchmark/benchmark.h>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "catalogue.h"
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "data/tdm_base.h"
#include "sales/tdm_work_base.h"
#include "sales/tfm_sales.h"
#include "sales/tfm_sales_view.h"
#include "summary.h"

namespace {
// Times two sales-screen operations, opening a new order and adding a line to a 100-line order,
// over a generated catalogue on SQLite and, when available, MariaDB. Each engine's database is
// filled once and cached in outlets() with a config and a TDM_WORK_BASE that every screen is built
// on. open_order times building, opening and painting a fresh screen. add_line pre-fills 100
// lines, times one add plus repaint per round, then removes the line untimed. sales_summary clears
// the cache and passes both targets to engine_target_lines.
const char* const kOpenSqlite = "sales/open a new order, 300k items/sqlite";
const char* const kAddSqlite = "sales/add a line to a 100-line order, 300k items/sqlite";
const char* const kOpenMariadb = "sales/open a new order, 300k items/mariadb";
const char* const kAddMariadb = "sales/add a line to a 100-line order, 300k items/mariadb";
// 300 ms for opening a new order and 16 ms for one added line, about one frame at 60 Hz.
constexpr double kMaxOpenSeconds = 300e-3;
constexpr double kMaxAddSeconds = 16e-3;
// Lines present before each timed add; add_line's grid check expects this plus one rows.
constexpr int kOrderLines = 100;
// The role that sells from the menu; the screen shows it at a touch terminal's size.
constexpr int kSalesRole = 4;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// The sales screen's own tables beside the catalogue: orders, deferred orders, their look-ups, rights,
// notes and the action log.
const char* const kScreenTables[] = {"d_changes",
                                     "d_order",
                                     "t_order",
                                     "d_order_temp",
                                     "t_order_temp",
                                     "s_discount",
                                     "s_clients",
                                     "s_objects",
                                     "s_employee",
                                     "s_types_of_payment",
                                     "r_client_sum",
                                     "t_discount_items",
                                     "t_employee_front_rights",
                                     "s_automated_point",
                                     "z_strange_actions",
                                     "c_key_bindings",
                                     "s_note",
                                     "chat",
                                     "s_items_plu"};

// One engine's prepared database and the objects built on it; config lives as long as work, which
// is handed its raw pointer through set_config.
struct outlet {
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<ap_config_struct> config;
    std::unique_ptr<TDM_WORK_BASE> work;
    std::string error;
};

// Creates the screen's tables, opens the log database, inserts the outlet, a d_changes row with
// closed 0 and employee 5, then sets the session state to match; returns an empty string on
// success or the first error text.
QString prepare_screen(BenchDatabase& database) {
    QString error;
    QStringList tables;
    for (const char* table : kScreenTables) {
        tables << table;
    }
    if (!database.create_tables(tables, &error)) {
        return error;
    }
    if (!database.base().connectToLogsDb()) {
        return "the log database did not open";
    }
    const struct {
        const char* sql;
        QVariantList values;
    } rows[] = {
        {"INSERT INTO s_automated_point (id, name) VALUES (?, ?)", {bench_catalogue::kOutletId, "Магазин"}},
        {"INSERT INTO d_changes (id, idautomated_point, closed) VALUES (?, ?, 0)",
         {1, bench_catalogue::kOutletId}},
        {"INSERT INTO s_employee (id, name) VALUES (?, ?)", {5, "Анна"}},
    };
    // Each insert gets its own prepared query with positional bindings; the first failure stops
    // and returns the driver's message.
    for (const auto& row : rows) {
        QSqlQuery query(database.db());
        query.prepare(row.sql);
        for (const QVariant& value : row.values) {
            query.addBindValue(value);
        }
        if (!query.exec()) {
            return query.lastError().text();
        }
    }
    // The session ids agree with the rows just inserted: idap carries the outlet id used in
    // s_automated_point and d_changes, and emp_id the employee 5.
    app_state& state = database.base().state();
    state.idap = bench_catalogue::kOutletId;
    state.wpid = 2;
    state.emp_id = 5;
    state.emp_name = "Анна";
    state.interface = kSalesRole;
    return QString();
}

// The generated catalogue of each engine with the screen's tables, made once for all repetitions.
std::map<BenchEngine, outlet>& outlets() {
    // Function-local static, so the map exists on first use; entries persist across repetitions
    // until sales_summary clears them.
    static std::map<BenchEngine, outlet> made;
    return made;
}

// Gives the engine's cached outlet, building it on first request through open_once with the fill
// step (catalogue, then screen tables) and the step that builds config and work; a null result
// leaves the reason in error.
outlet* outlet_of(BenchEngine engine, std::string* error) {
    const auto fill = [](BenchDatabase& database) {
        QString why;
        if (!bench_catalogue::fill(database, bench_catalogue::kItems, &why)) {
            // An empty reason from the catalogue fill still becomes a message, keeping
            // prepare_screen's rule that an empty string means success.
            return why.isEmpty() ? QString("the catalogue was not filled") : why;
        }
        return prepare_screen(database);
    };
    return open_once(
        outlets(), engine, "outlet", fill,
        [](outlet& entry) {
            // The bench catalogue's menu and warehouse ids, with search_in_menu set, point the
            // sales work object at the generated data.
            entry.config = std::make_unique<ap_config_struct>();
            entry.config->menu_id = bench_catalogue::kMenuId;
            entry.config->warehouseid = bench_catalogue::kWarehouseId;
            entry.config->search_in_menu = 1;
            entry.work =
                std::make_unique<TDM_WORK_BASE>(entry.database->base(), entry.database->base().state());
            entry.work->set_config(entry.config.get());
        },
        error);
}

// A screen and its widget for a new order, laid out and painted.
struct open_screen {
    std::unique_ptr<TFM_SALES> controller;
    std::unique_ptr<TFM_SALES_View> view;
};

// Construction, open, show and a full grab all fall inside open_order's timed region, so the
// figure covers layout and painting as well as loading.
open_screen open_new_order(TDM_WORK_BASE& work) {
    open_screen screen;
    screen.controller = std::make_unique<TFM_SALES>(work);
    screen.view = std::make_unique<TFM_SALES_View>(*screen.controller);
    screen.controller->open(sales_open_args{});
    screen.view->resize(kScreenWidth, kScreenHeight);
    screen.view->show();
    benchmark::DoNotOptimize(screen.view->grab());
    return screen;
}

// Every cell of the first page is on a tile (tiles beyond what the page holds stay hidden).
bool first_page_filled(const open_screen& screen) {
    // Counts visible tiles with text and requires exactly as many as the page has cells; an empty
    // page fails, so a menu that produced nothing does not pass as fast.
    const size_t cells = screen.controller->menu->page_cells().size();
    size_t shown = 0;
    for (const QPushButton* tile : screen.view->menu_tiles()) {
        if (tile->isVisibleTo(screen.view.get()) && !tile->text().isEmpty()) {
            ++shown;
        }
    }
    return cells > 0 && shown == cells;
}

sales_item catalogue_item(int number) {
    sales_item item;
    item.pos_id = bench_catalogue::item_id(number);
    item.item_id = bench_catalogue::item_id(number);
    item.name = bench_catalogue::item_name(number);
    // Price is derived from the number, e.g. 1000 gives 50 + 37000 % 5000 = 50 + 2000 = 2050.
    item.price = 50 + (number * 37) % 5000;
    return item;
}

bool add_item(TFM_SALES& screen, int number) {
    const sales_item item = catalogue_item(number);
    return screen.add_to_order_table(item, {}, QString(), 0, 0, item.price, 1);
}

void open_order(benchmark::State& state, BenchEngine engine) {
    std::string error;
    outlet* shop = outlet_of(engine, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Each iteration builds a whole new screen; the check and the teardown run paused, so only
    // opening is timed.
    for (auto _ : state) {
        open_screen screen = open_new_order(*shop->work);
        state.PauseTiming();
        if (!first_page_filled(screen)) {
            state.SkipWithError("the first menu page was not filled");
            break;
        }
        // The view goes before the controller it was built on, the reverse of creation order.
        screen.view.reset();
        screen.controller.reset();
        state.ResumeTiming();
    }
}

void add_line(benchmark::State& state, BenchEngine engine) {
    std::string error;
    outlet* shop = outlet_of(engine, &error);
    if (!shop) {
        state.SkipWithError(error.c_str());
        return;
    }
    open_screen screen = open_new_order(*shop->work);
    // Fixed seed 17, so every run adds the same sequence of catalogue items.
    QRandomGenerator random(17);
    for (int line = 0; line < kOrderLines; ++line) {
        if (!add_item(*screen.controller, random.bounded(bench_catalogue::kItems))) {
            state.SkipWithError("a line of the order was refused");
            return;
        }
    }
    // The order grid is found by object name; its row count shows whether the added line reached
    // the view.
    auto* grid = screen.view->findChild<QTableWidget*>("grid_order");
    for (auto _ : state) {
        if (!add_item(*screen.controller, random.bounded(bench_catalogue::kItems))) {
            state.SkipWithError("the line was refused");
            break;
        }
        // grab() repaints inside the timed region, so the time covers redrawing the 101-row grid.
        benchmark::DoNotOptimize(screen.view->grab());
        state.PauseTiming();
        if (grid->rowCount() != kOrderLines + 1) {
            state.SkipWithError("the grid does not show the added line");
            break;
        }
        // Back to a hundred lines so that every round adds the grid's 101st row.
        screen.controller->order_table.pop_back();
        // The redraw after pop_back brings the grid back to 100 rows, outside the timed part.
        screen.controller->redraw();
        state.ResumeTiming();
    }
}

void sales_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                   std::vector<std::string>* lines, bool* all_met) {
    // Every repetition has run: the outlets go before the program's connections do.
    outlets().clear();
    // Each target pairs a SQLite and a MariaDB benchmark name with a limit; engine_target_lines
    // lets only the SQLite median decide ok or MISSED.
    const std::vector<engine_target> targets = {
        {"sales screen opened for a new order, 300k-item catalogue (median)", kOpenSqlite, kOpenMariadb,
         kMaxOpenSeconds},
        {"line added to a 100-line order and redrawn (median)", kAddSqlite, kAddMariadb, kMaxAddSeconds},
    };
    engine_target_lines(results, mariadb_missing, targets, "%.2f ms", lines, all_met);
}

bool register_sales_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* open;
        const char* add;
    } engines[] = {{BenchEngine::sqlite, kOpenSqlite, kAddSqlite},
                   {BenchEngine::mariadb, kOpenMariadb, kAddMariadb}};
    // Benchmarks are registered only for engines that bench_engine_available accepts, so an absent
    // MariaDB leaves those names without runs.
    for (const auto& e : engines) {
        if (bench_engine_available(e.engine)) {
            register_engine_benchmark(e.open, open_order, e.engine, 10);
            register_engine_benchmark(e.add, add_line, e.engine, 50);
        }
    }
    return add_summary_section(sales_summary);
}

[[maybe_unused]] const bool registered = register_sales_benchmarks();
}  // namespace
