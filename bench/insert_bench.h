#pragma once

#include <QString>

#include "order_lines.h"

class BenchDatabase;

// Lines per insert run: a busy outlet's order lines of several months.
constexpr int kInsertLines = 100000;

// Benchmark names, shared with the summary.
inline const char* const kInsertRawSqlite = "insert_order_lines/raw_sqlite";
inline const char* const kInsertDataLayerSqlite = "insert_order_lines/data_layer_sqlite";
inline const char* const kInsertDataLayerMariadb = "insert_order_lines/data_layer_mariadb";
// For comparison only: one QSqlQuery exec per line, the way to beat.
inline const char* const kInsertPerRowQuerySqlite = "insert_order_lines/per_row_qsqlquery_sqlite";

void register_insert_benchmarks(bool with_mariadb);
