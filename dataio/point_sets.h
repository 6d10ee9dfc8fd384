#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// Sets of points and values kept free of near-duplicates, and the ordering of point
// lists. A point list is an array of complex used as (x, z) pairs; tolerances are
// absolute, in the unit of the values.

namespace qv {

// Appends the key unless the array already holds it.
void AddUniqueInt(arofintM& values, std::int32_t key);

// Appends the point unless its x is NoValue or a listed point differs from it by less
// than the tolerance in both x and z.
void AddUniqueXZPoint(arofcomplexM& points, complex point, double tolerance);

// The index of the last listed point that differs from the point by less than the
// tolerance in both coordinates; 0 when there is none, the list is empty or x is
// NoValue (so 0 also means "the first point").
int FindXZPointIndex(const arofcomplexM& points, complex point, double tolerance);

// Appends the (first, second) pair unless its first member is NoValue or lies closer
// than the tolerance to the first member of a listed pair.
void AddUniquePair(arofcomplexM& pairs, complex pair, double tolerance);

// Appends the value unless it is NoValue or a listed value lies closer than the
// tolerance.
void AddUniqueValue(arofdoubleM& values, double tolerance, double value);

// Sorts ascending by x in place; points with equal x keep their order (a point whose
// x is NaN goes to the end).
void SortPointsByX(arofcomplexM& points);

}  // namespace qv
