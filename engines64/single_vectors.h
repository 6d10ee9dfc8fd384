#pragma once

#include "numeric/arrays.h"

// Small vector routines of the resistivity engine on its single-precision model and
// step vectors.
namespace qv::engine64 {

arofdoubleM SinglesToDoubles(const arofsingleM& a);
arofsingleM DoublesToSingles(const arofdoubleM& a);
// y := y + a x on doubles, over the shorter of the two.
void AddScaled(arofdoubleM& y, const arofdoubleM& x, double a);
// y := y + a x on singles, over the shorter of the two.
void AddScaledSingles(arofsingleM& y, const arofsingleM& x, float a);
// Mean of the absolute values; 0 for an empty vector.
double MeanAbsSingles(const arofsingleM& v);
// Ascending, in place.
void SortSingles(arofsingleM& v);
// The median of the first n values (n clamped to the length): with at most 4 values
// their mean, else element (n - 1) div 2 of the ascending order (the lower middle value
// for even n). 0 for n = 0.
double MedianOfSingles(const arofsingleM& v, int n);

// Dot products of n singles: four running lane sums over blocks of four, added together
// at the end, then the remaining elements one by one.
float DotSingles4(const float* a, const float* b, int n);
// The same over a[from .. to - 1] and b[from .. to - 1].
float DotSinglesRange(const float* a, const float* b, int from, int to);

}  // namespace qv::engine64
