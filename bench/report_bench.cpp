// The speed target of the report layer: a guest bill goes to the printer while the waiter waits, so
// reading its template, filling it and producing the PDF must stay far below what a person notices.

#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "printing/report_document.h"
#include "printing/report_template.h"
#include "summary.h"

namespace {
// Times one guest bill from its shipped template to PDF bytes and reports whether the median meets
// a fixed limit. print_bill loads the template, fills the header variables and 30 item records,
// and exports into an in-memory buffer. guest_bill checks one untimed output before timing
// repeated calls, and report_summary reads the median from the shared SummaryReporter and appends
// one verdict line. Both the benchmark and its summary section are registered during static
// initialisation.
constexpr int kLines = 30;
// 30e-3 seconds is 30 ms; report_summary compares the median against it and prints it with %.0f as
// "30 ms".
constexpr double kMaxBillSeconds = 30e-3;
const char* const kBill = "guest bill/30 lines to PDF";

// Resolves ../reports against this source file's compile-time path, so the templates are found in
// the source tree whatever the working directory is.
QString shipped_reports() {
    return QFileInfo(QString(__FILE__)).dir().absoluteFilePath("../reports");
}

bool print_bill(QByteArray* pdf, QString* error) {
    // The template is loaded on every call, so reading and parsing it count in each timed
    // iteration.
    std::optional<report_template> source =
        load_report_template(shipped_reports(), "schet", paper_width::mm80, error);
    if (!source) {
        return false;
    }
    report_document bill(std::move(*source));
    bill.set_variable("restname", "Кафе \"Бриз\"");
    bill.set_variable("numschet", "1042");
    bill.set_variable("dtdate", "14.12.2026 12:30");
    bill.set_variable("table", "Веранда 5");
    bill.set_variable("waiter", "Анна Петрова");
    bill.set_variable("clearsum", "9450.00");
    bill.set_variable("servicesum", "945.00");
    bill.set_variable("servicepercent", "10%");
    bill.set_variable("discountsum", "472.50");
    bill.set_variable("discountpercent", "5%");
    bill.set_variable("totalsum", "9922.50");
    bill.set_variable("infrow", "Спасибо за визит!");
    for (int i = 0; i < kLines; ++i) {
        // Prices step by 10 from 90 and counts cycle 1, 2, 3; e.g. i = 4 gives price 130.00, count
        // 2 and summa 260.00.
        const double price = 90 + i * 10;
        bill.add_record("f_data_set", {{"item_name", QString("Блюдо дня № %1 с гарниром").arg(i + 1)},
                                       {"count", QString::number(1 + i % 3)},
                                       {"price", QString::number(price, 'f', 2)},
                                       {"summa", QString::number(price * (1 + i % 3), 'f', 2)}});
    }
    // Starts from an empty array so that pdf.size() afterwards is the size of this one bill.
    pdf->clear();
    QBuffer buffer(pdf);
    buffer.open(QIODevice::WriteOnly);
    return bill.export_pdf(&buffer, error);
}

void guest_bill(benchmark::State& state) {
    QByteArray pdf;
    QString error;
    // One untimed run comes first: a missing template or output without the %PDF header skips the
    // benchmark with the loader's or exporter's message instead of timing a failing path.
    if (!print_bill(&pdf, &error) || !pdf.startsWith("%PDF")) {
        state.SkipWithError(("the bill was not printed: " + error).toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        print_bill(&pdf, &error);
        benchmark::DoNotOptimize(pdf.data());
    }
    // Size of the last bill produced, reported as a custom counter next to the timings.
    state.counters["pdf_bytes"] = static_cast<double>(pdf.size());
}

std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

void report_summary(const SummaryReporter& results, const std::string&, std::vector<std::string>* lines,
                    bool* all_met) {
    const std::string target = "guest bill of 30 lines, template to PDF (median)";
    const double seconds = results.median_seconds(kBill);
    // median_seconds returns 0 when the benchmark has no runs or recorded an error, so a
    // non-positive value means not measured or failed, and both count as missed.
    if (seconds <= 0) {
        const std::string error = results.error(kBill);
        lines->push_back(target + ": " + (error.empty() ? std::string("not measured") : "failed: " + error) +
                         " MISSED");
        *all_met = false;
        return;
    }
    const bool met = seconds <= kMaxBillSeconds;
    *all_met = *all_met && met;
    lines->push_back(target + ": " + format("%.2f ms", seconds * 1e3) + " (target <= " +
                     format("%.0f ms", kMaxBillSeconds * 1e3) + ") " + (met ? "ok" : "MISSED"));
}

bool register_report_benchmarks() {
    // 50 calls per repetition and 10 repetitions give the summary 10 per-call averages to take the
    // median of.
    benchmark::RegisterBenchmark(kBill, guest_bill)
        ->Iterations(50)
        ->Repetitions(10)
        ->Unit(benchmark::kMillisecond);
    return add_summary_section(report_summary);
}

[[maybe_unused]] const bool registered = register_report_benchmarks();
}  // namespace
