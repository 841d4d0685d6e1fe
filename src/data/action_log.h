#pragma once

#include <QString>

// Operator actions go to z_logs of the log database with the working employee and a type 0-21.
// A failure is written to the diagnostic list and the caller carries on.
void add_action_log(const QString& text, int type);

// The caption of a log type as the log viewer lists it; empty outside 0-21.
QString action_log_type_name(int type);
