#pragma once

#include "numeric/arrays.h"

// Tick values of colour scales: the step of the labels along a colour bar, and the
// rounding that turns computed ticks and contour levels into short numbers.
namespace qv {

// Rounds each value to the coarsest power of ten (10^10 down to 10^-10) that moves it
// by less than tolerance × its spacing to the next value (the previous one for the
// last), measured between natural logarithms when logarithmic. Fewer than two values
// stay as they are.
void RoundToCoarsestPowers(arofdoubleM& values, bool logarithmic, double tolerance);

// The ticks of an axis `length` pixels long from min to max whose labels are
// `textHeight` pixels high: the step of the form 1, 2 or 5 × 10^k whose label density
// h·(count + 1)/length comes nearest 0.7, tried for at most seven steps from the decade
// of the range; ticks at the multiples of the step within min..max. An axis with room
// for fewer than three labels gets one tick in the middle; no ticks when max = min.
arofdoubleM ChooseTickStep(double length, double textHeight, double max, double min);

// RoundToCoarsestPowers, then an inner tick between neighbours of opposite sign that
// lies within 5 % of its smaller distance to them becomes exactly 0.
void RoundTickValues(arofdoubleM& ticks, bool logarithmic, double tolerance);

// The labelled ticks of a colour bar, largest first: scale mode 0 linear, 1
// logarithmic, 2 signed logarithmic with linear zone `zone`. With steps > 0 (a stepped
// palette) the ticks are the step boundaries thinned to fit, else ChooseTickStep on the
// value, its log10 or its signed logarithm; then rounded.
arofdoubleM ScaleAxisTicks(int steps, double zone, double length, double textHeight, double max,
                           double min, int mode);

// Where a value lies along such an axis: 0 at min, 1 at max, linear in the value, its
// log10 or its signed logarithm.
double ScaleAxisFraction(double value, double max, double min, int mode, double zone);

}  // namespace qv
