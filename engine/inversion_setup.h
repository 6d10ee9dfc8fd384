#pragma once

#include "numeric/array_helpers.h"  // SortDoubles
#include "numeric/arrays.h"

// Helpers of the inversion set-up: the representative values of the reference model
// and the traveltime datum of a seismic partner.
namespace qv {

// The median of the `count` values from position `from` (clipped to the list): the
// value at index (n - 1) div 2 of the sorted copy (the lower middle of an even count);
// fewer than 5 values give their WindowValue instead.
double MedianOfRange(const arofdoubleM& list, int from, int count);

// One value that stands for list[from .. to] (both included, clipped to the list): their
// mean; 0 for an empty range.
double WindowValue(const arofdoubleM& list, int from, int to);

// The datum of a first-arrival time t at source-receiver distance x in the seismic
// partner's data: ln(t / x), or 0 when t is 0 or NoValue or x is not above 0.
double TraveltimeDatum(double time, double distance);

}  // namespace qv
