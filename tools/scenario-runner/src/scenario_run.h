#pragma once

#include <QString>

struct scenario_script;

struct run_options {
    QString engine = "sqlite";  // "sqlite" or "mariadb"
    QString deployment_file;    // the demo deployment the stand is made from
    QString program;            // this executable, started again for each terminal
    bool keep = false;          // leave the scenario's folder (and MariaDB schema) behind
};

struct run_outcome {
    enum class result { passed, failed, skipped };
    result what = result::failed;
    QString report;  // the failure with its context, or why it was skipped
};

// Plays one scenario on a stand of its own: a folder per terminal, the simulated cloud with the demo
// account on a free port over HTTPS, and on MariaDB a fresh schema.
run_outcome run_scenario(const scenario_script& script, const run_options& options);
