#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// The console output as usual, plus the time per iteration of every successful repetition, by benchmark.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: the run is often read from a log.
    SummaryReporter();
    void ReportRuns(const std::vector<Run>& runs) override;

    // The best (shortest) seconds per iteration of the benchmark; 0 when it did not run or failed.
    double best_seconds(const std::string& name) const;
    // The median over the repetitions of the seconds per iteration; 0 when it did not run or failed.
    double median_seconds(const std::string& name) const;
    // The first error the benchmark reported, if any.
    std::string error(const std::string& name) const;

private:
    std::map<std::string, std::vector<double>> seconds_;
    std::map<std::string, std::string> errors_;
};

// One verdict line per speed target, e.g.
// "insert 100k order lines, data layer vs raw SQLite: 1.12x (target <= 1.40x) ok". `mariadb_missing` is
// the reason the MariaDB benchmarks were not registered, empty when they were.
std::vector<std::string> summary_lines(const SummaryReporter& results, const std::string& mariadb_missing,
                                       bool* all_met);

// Verdict lines of targets kept beside their benchmarks: each section appends its lines and clears
// *all_met when a target is missed. Sections register at start-up and run after the lines above.
using summary_section = void (*)(const SummaryReporter& results, const std::string& mariadb_missing,
                                 std::vector<std::string>* lines, bool* all_met);
bool add_summary_section(summary_section section);

// A millisecond target measured on SQLite and reported for MariaDB: one verdict line each, e.g.
// "barcode look-up ... on SQLite: 0.180 ms (target <= 1 ms), MariaDB 1.700 ms (measured) ok".
struct engine_target {
    const char* target;
    const char* sqlite;  // benchmark names
    const char* mariadb;
    double limit;  // seconds
};
void engine_target_lines(const SummaryReporter& results, const std::string& mariadb_missing,
                         const std::vector<engine_target>& targets, const char* figure_format,
                         std::vector<std::string>* lines, bool* all_met);
