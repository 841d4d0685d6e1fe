#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The back office's structure scripts: one file per dialect, a block per table that starts with the
// line "-- table: <name>" and holds the CREATE TABLE statement and its indexes, each ending in ";".
struct table_script {
    QString table;
    QStringList statements;  // without the closing ";"
};

class SchemaScripts {
public:
    // `dialect` is "sqlite" or "mysql"; an unreadable or malformed file gives an empty set and an error.
    static SchemaScripts load(const QString& folder, const QString& dialect, QString* error = nullptr);
    static SchemaScripts parse(const QString& text, QString* error = nullptr);

    bool empty() const { return tables_.empty(); }
    const std::vector<table_script>& tables() const { return tables_; }
    const table_script* find(const QString& table) const;
    QStringList table_names() const;

private:
    std::vector<table_script> tables_;
};

// The folder of the scripts in the source tree or next to the simulator.
QString default_schema_folder();
