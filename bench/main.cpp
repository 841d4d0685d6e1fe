// The speed targets of the data layer. Runs the benchmarks (Google Benchmark flags are accepted) and ends
// with one verdict line per target; the exit code is 1 when a target was missed.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "bench_database.h"
#include "insert_bench.h"
#include "lookup_bench.h"
#include "summary.h"

int main(int argc, char** argv) {
    // The start-up benchmark builds the terminal's screens; they need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    BenchProgram program;
    if (!program.valid()) {
        std::cerr << "no temporary folder for the benchmark databases\n";
        return 2;
    }

    mariadb_endpoint endpoint;
    QString why;
    const bool with_mariadb = mariadb_endpoint::from_environment(&endpoint, &why);
    if (!with_mariadb) {
        std::cerr << "MariaDB benchmarks skipped: " << why.toStdString() << "\n";
    }
    register_insert_benchmarks(with_mariadb);
    register_lookup_benchmarks(with_mariadb);

    // Repetitions of different benchmarks take turns, so a slow spell of the machine does not fall on
    // one side of a comparison only. Flags given on the command line come later and win.
    std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int arg_count = static_cast<int>(args.size());
    benchmark::Initialize(&arg_count, args.data());
    if (benchmark::ReportUnrecognizedArguments(arg_count, args.data())) {
        return 2;
    }

    SummaryReporter results;
    benchmark::RunSpecifiedBenchmarks(&results);
    benchmark::Shutdown();

    bool all_met = false;
    const std::vector<std::string> lines =
        summary_lines(results, with_mariadb ? std::string() : why.toStdString(), &all_met);
    std::cout << "\n";
    for (const std::string& line : lines) {
        std::cout << line << "\n";
    }
    return all_met ? 0 : 1;
}
