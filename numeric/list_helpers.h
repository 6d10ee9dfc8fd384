#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/array_helpers.h"
#include "numeric/arrays.h"

// Small list helpers: sets of reals kept free of near duplicates (absolute or relative
// tolerance) and stable sorts. "Within" a tolerance means strictly closer than it. The
// no-value mark is never added to a list and never found in one.

namespace qv {

// a before b in ascending order, with every NaN after every number, so that sorting
// stays well defined whatever a file delivered.
inline bool TotalLess(double a, double b) {
  if (std::isnan(b)) return !std::isnan(a);
  if (std::isnan(a)) return false;
  return a < b;
}

// |a - b| / max(|a|, |b|) < tolerance; two equal values (also two zeros) agree.
bool RelativelyEqual(double a, double b, double tolerance);

// ---- Absolute tolerance

// The index of the last element within the tolerance of value, else value is appended
// and its new index returned; -1 (nothing added) for NoValue.
int AppendUniqueReal(arofdoubleM& list, double tolerance, double value);
// The index of the first element within the tolerance; -1 for NoValue, an empty list
// or no such element.
int FindNearReal(const arofdoubleM& list, double tolerance, double value);

// ---- Relative tolerance

// Appends value unless it is NoValue or an element agrees with it relatively.
void AddUniqueRelative(arofdoubleM& list, double tolerance, double value);
// The first index whose element agrees relatively; -1 when none or for NoValue.
int FindRelativeIndex(const arofdoubleM& list, double tolerance, double value);

// ---- Sorts (stable: equal elements keep their order)

// Ascending by absolute value.
void SortByMagnitude(arofdoubleM& list);
// SortDoubles (ascending, NaN last) is the numeric core's.
void SortInts(arofintM& list);

}  // namespace qv
