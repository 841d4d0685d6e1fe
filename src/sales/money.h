#pragma once

// The three roundings of order amounts. Each takes the amount as a stored double, forms the product in
// the processor's extended precision and rounds to nearest with ties to even; the result is a whole
// number of cents (or units) held as a double. Amounts that differ from a decimal figure only by the
// double's representation error therefore round the way the stored value lies, not the way it reads.

// Line, discount and service sums: round(x * 100) / 100.
double round_to_cents(double x);

// Sums and percents read back from the database: round(x * 100 + 0.5) / 100. The added half cent lifts
// anything above a whole number of cents to the next cent (1.234 -> 1.24, 1.11 -> 1.12), keeps an even
// whole number of cents (1.50) and lifts an odd one (1.25 -> 1.26), so a percent derived from rounded
// sums comes back whole (a 10 % discount of 33.33 stored as 3.33 reads back as 9.99... -> 10).
double round_money(double x);

// A share of a fixed discount sum: the tenths are rounded first, then dropped (toward zero):
// 12.94 -> 12, 12.96 -> 13, -16.7 -> -16.
double round_discount_whole(double x);
