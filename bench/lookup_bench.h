#pragma once

// Rows of the looked-up table: a large menu.
constexpr int kLookupRows = 10000;

inline const char* const kLookupSqlite = "get_value_by_id/sqlite";
inline const char* const kLookupMariadb = "get_value_by_id/mariadb";

void register_lookup_benchmarks(bool with_mariadb);
