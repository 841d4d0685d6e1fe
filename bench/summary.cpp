/*
 * Collects per-repetition timings from Google Benchmark's console reporting and turns them into
 * one verdict line per target. SummaryReporter keeps the per-iteration time of each repetition
 * under its function name, plus the first error; best_seconds and median_seconds read these and
 * give 0 when a benchmark errored or has no runs. summary_lines writes the fixed insert, look-up
 * and MariaDB targets, then calls every section registered through add_summary_section, all
 * sharing one all_met flag that any missed target clears.
 */
#include "summary.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include "insert_bench.h"
#include "lookup_bench.h"

namespace {
// The data-layer insert may take at most 1.40 times as long as raw SQLite.
constexpr double kMaxInsertRatio = 1.40;
constexpr double kMinLookupsPerSecond = 100000;

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

std::string verdict(bool met) {
    return met ? "ok" : "MISSED";
}
}  // namespace

// Colour only when standard output is a terminal, so redirected output carries no escape codes.
SummaryReporter::SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregate rows such as mean or median are skipped; only individual repetitions are
        // stored.
        if (run.run_type != Run::RT_Iteration) {
            continue;
        }
        const std::string name = run.run_name.function_name;
        if (run.error_occurred) {
            // emplace keeps the first message per name; once any repetition errors, both readers
            // return 0 for that name.
            errors_.emplace(name, run.error_message);
        } else if (run.iterations > 0) {
            // Per-iteration time of this repetition, e.g. 0.5 s over 50 iterations gives 10 ms.
            seconds_[name].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
        }
    }
}

double SummaryReporter::best_seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    // The smallest repetition time; summary_lines uses it for the fixed targets.
    if (found == seconds_.end() || found->second.empty() || errors_.count(name)) {
        return 0;
    }
    return *std::min_element(found->second.begin(), found->second.end());
}

double SummaryReporter::median_seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    if (found == seconds_.end() || found->second.empty() || errors_.count(name)) {
        return 0;
    }
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    // Even counts average the two middle values: 10 entries give (sorted[4] + sorted[5]) / 2.
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Function-local static, so sections added during static initialisation in other files find it
// constructed.
static std::vector<summary_section>& summary_sections() {
    static std::vector<summary_section> sections;
    return sections;
}

bool add_summary_section(summary_section section) {
    summary_sections().push_back(section);
    return true;
}

std::string SummaryReporter::error(const std::string& name) const {
    const auto found = errors_.find(name);
    return found == errors_.end() ? std::string() : found->second;
}

std::vector<std::string> summary_lines(const SummaryReporter& results, const std::string& mariadb_missing,
                                       bool* all_met) {
    std::vector<std::string> lines;
    *all_met = true;
    // A benchmark that failed or was filtered out leaves its target unmeasured, which counts as missed.
    auto unmeasured = [&](const std::string& target, const std::vector<std::string>& names) {
        std::string why = "not measured";
        for (const std::string& name : names) {
            if (!results.error(name).empty()) {
                why = name + " failed: " + results.error(name);
                break;
            }
        }
        lines.push_back(target + ": " + why + " MISSED");
        *all_met = false;
    };

    const std::string insert_target = "insert 100k order lines, data layer vs raw SQLite";
    const double raw = results.best_seconds(kInsertRawSqlite);
    const double layer = results.best_seconds(kInsertDataLayerSqlite);
    if (raw > 0 && layer > 0) {
        // e.g. raw 2.0 s and data layer 2.6 s give 1.30x, within the 1.40x limit.
        const double ratio = layer / raw;
        const bool met = ratio <= kMaxInsertRatio;
        *all_met = *all_met && met;
        lines.push_back(insert_target + ": " + format("%.2fx", ratio) +
                        " (target <= " + format("%.2fx", kMaxInsertRatio) + ") " + verdict(met));
    } else {
        unmeasured(insert_target, {kInsertRawSqlite, kInsertDataLayerSqlite});
    }

    const std::string lookup_target = "get_value_by_id on SQLite, 10k rows, random ids";
    const double lookup = results.best_seconds(kLookupSqlite);
    if (lookup > 0) {
        // The rate is the inverse of the per-iteration time: 5 µs gives 200000 look-ups/s.
        const double rate = 1 / lookup;
        const bool met = rate >= kMinLookupsPerSecond;
        *all_met = *all_met && met;
        lines.push_back(lookup_target + ": " + format("%.0f look-ups/s", rate) +
                        " (target >= " + format("%.0f/s", kMinLookupsPerSecond) + ") " + verdict(met));
    } else {
        unmeasured(lookup_target, {kLookupSqlite});
    }

    const std::string mariadb_target = "insert 100k order lines and get_value_by_id on MariaDB";
    const double mariadb_insert = results.best_seconds(kInsertDataLayerMariadb);
    const double mariadb_lookup = results.best_seconds(kLookupMariadb);
    // A non-empty reason means MariaDB was unavailable, which still counts as missed; otherwise
    // MariaDB only needs both figures measured.
    if (!mariadb_missing.empty()) {
        lines.push_back(mariadb_target + ": skipped, " + mariadb_missing + " MISSED");
        *all_met = false;
    } else if (mariadb_insert > 0 && mariadb_lookup > 0) {
        lines.push_back(mariadb_target + ": " + format("%.2f s", mariadb_insert) + ", " +
                        format("%.0f look-ups/s", 1 / mariadb_lookup) + " (target: measured) ok");
    } else {
        unmeasured(mariadb_target, {kInsertDataLayerMariadb, kLookupMariadb});
    }
    // Sections run in the order they were added, which for registrations in different files
    // follows their unspecified static initialisation order.
    for (summary_section section : summary_sections()) {
        section(results, mariadb_missing, &lines, all_met);
    }
    return lines;
}

namespace {
std::string milliseconds(const char* pattern, double seconds) {
    char text[64];
    // Seconds are turned into milliseconds before formatting, so every figure format is written in
    // ms.
    std::snprintf(text, sizeof text, pattern, seconds * 1000);
    return text;
}
}  // namespace

void engine_target_lines(const SummaryReporter& results, const std::string& mariadb_missing,
                         const std::vector<engine_target>& targets, const char* figure_format,
                         std::vector<std::string>* lines, bool* all_met) {
    for (const engine_target& t : targets) {
        const double sqlite = results.median_seconds(t.sqlite);
        std::string line = std::string(t.target) + " on SQLite: ";
        // A missing SQLite figure marks the target missed and skips the MariaDB part.
        if (sqlite <= 0) {
            const std::string error = results.error(t.sqlite);
            lines->push_back(line + (error.empty() ? std::string("not measured") : "failed: " + error) +
                             " MISSED");
            *all_met = false;
            continue;
        }
        // Only the SQLite median decides ok or MISSED; the MariaDB figure is appended for
        // information.
        const bool met = sqlite <= t.limit;
        *all_met = *all_met && met;
        line += milliseconds(figure_format, sqlite) + " (target <= " + milliseconds("%.0f ms", t.limit) + ")";
        const double mariadb = results.median_seconds(t.mariadb);
        if (!mariadb_missing.empty()) {
            line += ", MariaDB skipped";
        } else if (mariadb > 0) {
            line += ", MariaDB " + milliseconds(figure_format, mariadb) + " (measured)";
        } else {
            line += ", MariaDB " + (results.error(t.mariadb).empty() ? std::string("not measured")
                                                                     : "failed: " + results.error(t.mariadb));
        }
        lines->push_back(line + " " + (met ? "ok" : "MISSED"));
    }
}
