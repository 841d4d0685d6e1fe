#pragma once

#include <QString>
#include <functional>

// The EAN-13 check digit of twelve decimal digits: digits at even positions (from 0) count once, at odd
// positions three times; check = (10 - total mod 10) mod 10.
int ean13_check_digit(const QString& twelve_digits);

// Twelve random digits in three groups of four (first digit of a group 1-8, the others 0-8) followed by
// their check digit. `random` gives a number from `low` to `high` inclusive.
QString draw_order_barcode(const std::function<int(int low, int high)>& random);

// The next visible number as an aggregate over a header table's rows of one shift: one plus the largest
// numeric idout, 1 for none. The header insert computes it in the same statement.
QString next_idout_expression(const QString& base_type);
