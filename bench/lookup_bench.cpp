/*
 * Measures TDM_WORK_BASE::get_value_by_id reading one item name from s_items, after filling that
 * table with kLookupRows rows through BulkInsert. Opening, filling and drawing the ids happen once
 * per benchmark run, outside the timed loop. One look-up is checked against item_name first, so a
 * look-up that returns the wrong value fails instead of being timed. The loop then cycles through
 * 4096 ids drawn from a fixed seed.
 */
#include "lookup_bench.h"

#include <benchmark/benchmark.h>
#include <QRandomGenerator>
#include <vector>

#include "bench_database.h"
#include "data/bulk_insert.h"
#include "sales/tdm_work_base.h"

namespace {
QString item_name(qint64 id) {
    return QString("Товар №%1").arg(id);
}

// s_items with ids 1..kLookupRows.
QString fill_items(BenchDatabase& database) {
    QList<QVariantList> rows;
    rows.reserve(kLookupRows);
    for (qint64 id = 1; id <= kLookupRows; ++id) {
        // Each row is id, name and price. The price is 10 plus id modulo 500, so id 501 gets 11.0.
        rows.append({id, item_name(id), 10.0 + id % 500});
    }
    BulkInsert insert(database.base(), "s_items", {"id", "name", "price"});
    return insert.write(rows) ? QString() : insert.error();
}

void lookup(benchmark::State& state, BenchEngine engine) {
    QString error;
    auto database = BenchDatabase::open(engine, &error);
    if (!database || !database->create_tables({"s_items"}, &error) ||
        !(error = fill_items(*database)).isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    TDM_WORK_BASE work(database->base(), database->base().state());
    // A fixed seed gives the same id sequence on every run.
    QRandomGenerator random(7);
    std::vector<qint64> ids(4096);
    for (qint64& id : ids) {
        // bounded(n) yields 0 to n-1, so the ids span 1 to kLookupRows.
        id = 1 + random.bounded(kLookupRows);
    }
    // A look-up that silently falls back would measure nothing.
    if (work.get_value_by_id("name", "s_items", database->db(), "?", ids.front()) != item_name(ids.front())) {
        state.SkipWithError("get_value_by_id does not return the item's name");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        QString value = work.get_value_by_id("name", "s_items", database->db(), "?", ids[next]);
        benchmark::DoNotOptimize(value);
        // Wraps back to the first id after 4096 look-ups.
        next = (next + 1) % ids.size();
    }
    state.SetItemsProcessed(state.iterations());
}
}  // namespace

void register_lookup_benchmarks(bool with_mariadb) {
    benchmark::RegisterBenchmark(kLookupSqlite, lookup, BenchEngine::sqlite)
        ->UseRealTime()
        ->Iterations(100000)
        ->Repetitions(3)
        ->Unit(benchmark::kMicrosecond);
    if (with_mariadb) {
        // MariaDB runs a tenth of the SQLite iterations and one repetition fewer.
        benchmark::RegisterBenchmark(kLookupMariadb, lookup, BenchEngine::mariadb)
            ->UseRealTime()
            ->Iterations(10000)
            ->Repetitions(2)
            ->Unit(benchmark::kMicrosecond);
    }
}
