#pragma once

#include <QString>
#include <QStringList>

#include "data/app_state.h"

// Outlet and workplace names for the main screen, read at start.
struct start_names {
    QString ap_name;
    QString wp_name;
};

// The settings every start relies on: first-start defaults, the values forced at each start, and the
// installation of a downloaded launcher in exe_dir. False only when writing the defaults failed (the
// reason goes to the diagnostic list).
bool start_parameters(const app_state& state, start_names* names = nullptr);

// "Тип заведения": the captions in index order (0-5).
QStringList outlet_type_names();
// Sets the sales-screen options of the chosen outlet type and "pointType". False for an unknown
// index (nothing is written) or when a setting could not be written.
bool apply_outlet_type(int index);
