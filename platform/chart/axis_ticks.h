#pragma once

#include <string>
#include <vector>

// Where an axis puts its labelled ticks and how it writes them: round numbers
// (1, 2 or 5 times a power of ten) on linear axes, decades or 1-2-5 steps on
// logarithmic ones. Plain arithmetic, so the rules can be tested without a window.
namespace qv::platform {

// The nice increments from small to large: ..., 0.1, 0.2, 0.5, 1, 2, 5, 10, ...
// The smallest nice increment that is at least `step` (step > 0).
double NiceIncrementAtLeast(double step);
// The next nice increment above `increment`.
double NextNiceIncrement(double increment);

// Multiples of `increment` in [min, max] (a little tolerance at both ends so that
// limits that are themselves multiples are included). Values within a tiny fraction
// of the increment from zero are exactly zero.
std::vector<double> LinearTicks(double min, double max, double increment);
// `count` minor ticks between neighbouring multiples of `increment` inside [min, max].
std::vector<double> LinearMinorTicks(double min, double max, double increment, int count);

// Ticks of a logarithmic axis over [min, max] (both > 0). `level` chooses the density:
// 0: 1, 2 and 5 times each power of ten; 1: every power of ten; k >= 2: every k-th
// power of ten (k from 2, 3, 5, 10, 20, ...).
std::vector<double> LogTicks(double min, double max, int level);
// 2 to 9 times each power of ten inside [min, max] that is not a major tick.
std::vector<double> LogMinorTicks(double min, double max);

// Decimals that show multiples of `increment` without noise (0 for increments >= 1).
int DecimalsForIncrement(double increment);
// A number with `decimals` decimals, a point as separator and no "-0"; values too
// large or too small for plain decimals are written as mantissa "E" exponent.
std::string FormatTickValue(double value, int decimals);

}  // namespace qv::platform
