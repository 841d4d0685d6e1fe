#pragma once

#include <QString>
#include <vector>

#include "order_lines.h"

struct sqlite3;

// The yardstick for the data layer: order lines written straight through the engine's C interface into a
// file with the program's settings (write-ahead log, synchronous=NORMAL), in one transaction.
class RawSqliteOrderTable {
  public:
    // Opens a new file and creates an empty t_order from the SQLite structure script.
    explicit RawSqliteOrderTable(const QString& path);
    ~RawSqliteOrderTable();
    RawSqliteOrderTable(const RawSqliteOrderTable&) = delete;
    RawSqliteOrderTable& operator=(const RawSqliteOrderTable&) = delete;

    // Empty when the file is ready, else the error.
    const QString& error() const { return error_; }
    // Inserts the lines with one prepared statement; empty on success, else the error.
    QString insert(const std::vector<order_line>& lines);

  private:
    bool exec(const char* sql);
    QString engine_error() const;

    sqlite3* db_ = nullptr;
    QString error_;
};
