#pragma once

#include <QString>

// A quantity, percent or amount as order messages and action-log entries write it: the shortest form
// that reads back as the same number ("2", "0.5", "23.75").
inline QString order_number_text(double value) {
    // Whole quantities are the usual case and the cheap one.
    if (value == static_cast<double>(static_cast<qint64>(value)) && value > -1e15 && value < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'g', 15);
}
