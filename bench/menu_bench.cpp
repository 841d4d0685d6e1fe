// The speed targets of the sales menu over a large shop catalogue: a scanned barcode, a typed name
// fragment and a touched group must all answer well within the time an operator notices.

#include <benchmark/benchmark.h>
#include <QRandomGenerator>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_database.h"
#include "catalogue.h"
#include "data/app_state.h"
#include "data/outlet_config.h"
#include "sales/item_lookup.h"
#include "sales/menu_captions.h"
#include "sales/menu_paging.h"
#include "sales/menu_query.h"
#include "summary.h"

namespace {
// The summary finds each result by these exact names.
const char* const kBarcodeSqlite = "menu/barcode look-up, 300k items/sqlite";
const char* const kSearchSqlite = "menu/name search, 300k items/sqlite";
const char* const kBrowseSqlite = "menu/menu page of a group, 300k items/sqlite";
const char* const kBarcodeMariadb = "menu/barcode look-up, 300k items/mariadb";
const char* const kSearchMariadb = "menu/name search, 300k items/mariadb";
const char* const kBrowseMariadb = "menu/menu page of a group, 300k items/mariadb";
// Limits in seconds on the median: 1 ms for a barcode, 20 ms for a search and 10 ms for a group
// page.
constexpr double kMaxBarcodeSeconds = 1e-3;
constexpr double kMaxSearchSeconds = 20e-3;
constexpr double kMaxBrowseSeconds = 10e-3;
// Tiles of a full-screen menu page.
constexpr int kPageTiles = 40;

// Lower-case fragments as an operator types them: a word and part of the next, a word start, a word.
const char* const kFragments[] = {"йогурт дет", "молок", "сыр", "печенье кла", "гречка", "мёд лес"};

// The generated catalogue of each engine, made once for all repetitions.
struct prepared {
    // Null with an empty error means not built yet. Null with an error set means building failed.
    std::unique_ptr<BenchDatabase> database;
    std::string error;
};
std::map<BenchEngine, prepared>& catalogues() {
    static std::map<BenchEngine, prepared> made;
    return made;
}

// Builds each engine's catalogue on first use only. A failure is remembered, so later calls return
// null with the same error and make no new attempt. The map owns the returned database.
BenchDatabase* catalogue(BenchEngine engine, std::string* error) {
    prepared& entry = catalogues()[engine];
    if (!entry.database && entry.error.empty()) {
        QString why;
        entry.database = BenchDatabase::open(engine, &why);
        if (!entry.database || !bench_catalogue::fill(*entry.database, bench_catalogue::kItems, &why)) {
            entry.database.reset();
            entry.error = "catalogue: " + why.toStdString();
        }
    }
    *error = entry.error;
    return entry.database.get();
}

const ap_config_struct& outlet() {
    // Built once and shared. Stock warnings are on here, and barcode_lookup switches them off on
    // its own copy.
    static const ap_config_struct config = [] {
        ap_config_struct c;
        c.menu_id = bench_catalogue::kMenuId;
        c.warehouseid = bench_catalogue::kWarehouseId;
        c.warn_about_remains = 1;
        c.prefix_w = "22";
        c.prefix_c = "21";
        return c;
    }();
    return config;
}

menu_source source_of(BenchDatabase& database) {
    return {database.db(), database.base_type(), bench_catalogue::kOutletId, bench_catalogue::kMenuId,
            bench_catalogue::kWarehouseId};
}

// The sales screen reduced to what a lookup needs: an empty order that takes every line.
class counting_order : public menu_order_port {
public:
    // The header and lines stay empty, and both add methods only count the calls.
    const order_header_struct& order_header() const override { return header_; }
    const order_table_type& order_lines() const override { return lines_; }
    bool add_to_order_table(const menu_struct&, const complex_array_type&, const QString&, int, int, double,
                            double) override {
        ++added;
        return true;
    }
    void add_found_line(const menu_struct&, double, double) override { ++added; }
    int added = 0;

private:
    order_header_struct header_;
    order_table_type lines_;
};

void barcode_lookup(benchmark::State& state, BenchEngine engine) {
    std::string error;
    BenchDatabase* database = catalogue(engine, &error);
    if (!database) {
        state.SkipWithError(error.c_str());
        return;
    }
    QRandomGenerator random(11);
    std::vector<QString> barcodes;
    for (int i = 0; i < 1000; ++i) {
        // A random multiple of 5 plus an offset of 0 when i is a multiple of 4, and 2, 3 or 4
        // otherwise. For example, i = 1 gives 5k + 2.
        const int number = random.bounded(bench_catalogue::kItems / 5) * 5 + (i % 4 == 0 ? 0 : 1 + i % 4);
        // Every fifth barcode is the extra barcode of the number rounded down to a multiple of 5.
        // For example, i = 5 draws 5k + 2 and asks for extra_barcode(5k).
        barcodes.push_back(i % 5 == 0 ? bench_catalogue::extra_barcode(number - number % 5)
                                      : bench_catalogue::main_barcode(number));
    }
    counting_order order;
    // No operator answers here: the stock question is left out by not warning about stock.
    ap_config_struct config = outlet();
    config.warn_about_remains = 0;
    const menu_context quiet{source_of(*database), &config, 4};
    size_t next = 0;
    for (auto _ : state) {
        // Any result other than found stops the benchmark with the failing barcode.
        if (item_bar_code(barcodes[next], "barcode", quiet, order) != barcode_result::found) {
            state.SkipWithError(("not found: " + barcodes[next].toStdString()).c_str());
            break;
        }
        next = (next + 1) % barcodes.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void name_search(benchmark::State& state, BenchEngine engine) {
    std::string error;
    BenchDatabase* database = catalogue(engine, &error);
    if (!database) {
        state.SkipWithError(error.c_str());
        return;
    }
    const menu_source source = source_of(*database);
    menu_store_type cells;
    size_t next = 0;
    for (auto _ : state) {
        const char* fragment = kFragments[next];
        // Group 0 combined with a fragment searches by name. An empty result counts as a failure
        // as well as a failed query.
        if (!menu_sql(source, cells, 0, QString::fromUtf8(fragment), menu_search_type::name) ||
            cells.empty()) {
            state.SkipWithError((std::string("nothing found for ") + fragment).c_str());
            break;
        }
        // Cycles through the six fragments, with sizeof giving the element count of the array.
        next = (next + 1) % (sizeof kFragments / sizeof *kFragments);
    }
}

void group_page(benchmark::State& state, BenchEngine engine) {
    std::string error;
    BenchDatabase* database = catalogue(engine, &error);
    if (!database) {
        state.SkipWithError(error.c_str());
        return;
    }
    const menu_source source = source_of(*database);
    QRandomGenerator random(5);
    menu_store_type cells;
    menu_paging paging;
    QStringList captions;
    for (auto _ : state) {
        // The group is the leaf group of a randomly chosen item.
        const int group = bench_catalogue::leaf_group(random.bounded(bench_catalogue::kItems));
        if (!menu_sql(source, cells, group, QString()) ||
            cells.size() != size_t(bench_catalogue::kItemsPerGroup) + 3) {
            state.SkipWithError("the group's cells were not read");
            break;
        }
        // Paging is reset for this group with 40 tiles per page, and only the cells that
        // menu_page_cells returns receive captions.
        reset_menu_paging(paging, kPageTiles, static_cast<int>(cells.size()), group);
        captions.clear();
        for (const int index : menu_page_cells(paging, static_cast<int>(cells.size()))) {
            captions << menu_tile_text(cells[size_t(index)], outlet());
        }
        benchmark::DoNotOptimize(captions);
    }
}

void menu_summary(const SummaryReporter& results, const std::string& mariadb_missing,
                  std::vector<std::string>* lines, bool* all_met) {
    // Every repetition has run: the catalogues go before the program's connections do.
    catalogues().clear();
    // Each target pairs a SQLite and a MariaDB benchmark name with one limit, and the medians are
    // printed in milliseconds.
    const std::vector<engine_target> targets = {
        {"barcode look-up in a 300k-item catalogue (median)", kBarcodeSqlite, kBarcodeMariadb,
         kMaxBarcodeSeconds},
        {"case-free name search in a 300k-item catalogue (median)", kSearchSqlite, kSearchMariadb,
         kMaxSearchSeconds},
        {"menu page of a group in a 300k-item catalogue (median)", kBrowseSqlite, kBrowseMariadb,
         kMaxBrowseSeconds},
    };
    engine_target_lines(results, mariadb_missing, targets, "%.3f ms", lines, all_met);
}

bool register_menu_benchmarks() {
    const struct {
        BenchEngine engine;
        const char* barcode;
        const char* search;
        const char* browse;
    } engines[] = {{BenchEngine::sqlite, kBarcodeSqlite, kSearchSqlite, kBrowseSqlite},
                   {BenchEngine::mariadb, kBarcodeMariadb, kSearchMariadb, kBrowseMariadb}};
    for (const auto& e : engines) {
        // An engine that is not available registers none of its three benchmarks.
        if (!bench_engine_available(e.engine)) {
            continue;
        }
        register_engine_benchmark(e.barcode, barcode_lookup, e.engine, 2000, benchmark::kMicrosecond);
        // MariaDB scans for a fragment: fewer rounds keep the run short.
        const bool scans = e.engine == BenchEngine::mariadb;
        // Search gets 12 and 3 on MariaDB against 60 and 5 on SQLite. The other two benchmarks
        // pass the same values for both engines.
        register_engine_benchmark(e.search, name_search, e.engine, scans ? 12 : 60, benchmark::kMillisecond,
                                  scans ? 3 : 5);
        register_engine_benchmark(e.browse, group_page, e.engine, 200);
    }
    // The section's result is kept in registered below.
    return add_summary_section(menu_summary);
}

// Initialising this namespace-scope constant runs the registration, so main needs no call into
// this file.
[[maybe_unused]] const bool registered = register_menu_benchmarks();
}  // namespace
