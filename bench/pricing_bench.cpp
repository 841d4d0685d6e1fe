// The speed target of the order recalculation: every editing action on the sales screen runs it, so a
// large order must still recalculate well within a frame.

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sales/discounts_position.h"
#include "sales/pricing.h"
#include "summary.h"

namespace {
constexpr int kLines = 200;
constexpr double kSumValue = 1500;
constexpr double kMaxRecalculationSeconds = 50e-6;
const char* const kRecalculation = "recalculate_order/200 lines, fixed sum";

// Weighed and counted goods with uneven prices, so that the spread leaves a real remainder.
void make_order(order_header_struct& header, order_table_type& lines) {
    header.service_percent = 10;
    header.discount_percent = 5;
    header.use_sum_discount = 1;
    header.sum_value = kSumValue;
    lines.resize(kLines);
    for (int i = 0; i < kLines; ++i) {
        order_table_struct& line = lines[i];
        line.item_id = 1000 + i;
        line.count = i % 7 == 0 ? 0.355 + i * 0.01 : 1 + i % 3;
        line.price = 12.35 + (i * 37 % 500) / 7.0;
        line.sum = line.count * line.price;
    }
}

void recalculation(benchmark::State& state) {
    order_header_struct header;
    order_table_type lines;
    make_order(header, lines);
    NoPositionDiscounts positions;
    recalculate_order(header, lines, positions);
    // A pass that did not spread the whole fixed sum would measure the wrong work.
    if (std::fabs(header.discount_sum - kSumValue) > 1e-6) {
        state.SkipWithError("the fixed sum was not spread over the lines");
        return;
    }
    for (auto _ : state) {
        recalculate_order(header, lines, positions);
        benchmark::DoNotOptimize(header.total_sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void pricing_summary(const SummaryReporter& results, const std::string&, std::vector<std::string>* lines,
                     bool* all_met) {
    const std::string target = "recalculate_order, 200 lines with a fixed-sum discount (median)";
    const double seconds = results.median_seconds(kRecalculation);
    if (seconds <= 0) {
        const std::string error = results.error(kRecalculation);
        lines->push_back(target + ": " + (error.empty() ? std::string("not measured") : "failed: " + error) +
                         " MISSED");
        *all_met = false;
        return;
    }
    const bool met = seconds <= kMaxRecalculationSeconds;
    *all_met = *all_met && met;
    lines->push_back(target + ": " + format("%.2f us", seconds * 1e6) + " (target <= " +
                     format("%.0f us", kMaxRecalculationSeconds * 1e6) + ") " + (met ? "ok" : "MISSED"));
}

bool register_pricing_benchmarks() {
    benchmark::RegisterBenchmark(kRecalculation, recalculation)
        ->Iterations(20000)
        ->Repetitions(10)
        ->Unit(benchmark::kMicrosecond);
    return add_summary_section(pricing_summary);
}

[[maybe_unused]] const bool registered = register_pricing_benchmarks();
}  // namespace
