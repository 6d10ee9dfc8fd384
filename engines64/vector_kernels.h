#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The array routines both console engines run on: element-wise arithmetic, scaling,
// axpy, dot products and sums of squares of single- and double-precision arrays, fills,
// copies, means, two-point and table interpolation, and the complex arithmetic of the
// time-domain engine.
//
// The block operations run a kernel over the first n elements rounded down to the block
// (8 for the element-wise single operations, 4 for the double addition and the sums)
// and then a scalar loop over the rest in index order; n is the length of the first
// array, which the second must at least match. Their summation order is part of the
// result: DotSingles and SumSquaresSingles keep four lanes (lane l sums elements l,
// l + 4, ...), add them as ((0 + 1) + 2) + 3 and then the remaining elements one by one,
// in single precision. Empty arrays leave everything unchanged (sums give 0).
namespace qv::engine64 {

using iparoffloatM = arofsingleM;
using ipararoffloatM = DynArray<arofsingleM>;
using fparoffloatM = arofdoubleM;
using fpararoffloatM = ararofdoubleM;

void MulSingles(arofsingleM& a, const arofsingleM& b);             // a[i] *= b[i]
void AddSingles(arofsingleM& a, const arofsingleM& b);             // a[i] += b[i]
void AddDoubles(arofdoubleM& a, const arofdoubleM& b);             // a[i] += b[i]
void ScaleSingles(arofsingleM& a, float x);                        // a[i] *= x
void AxpySingles(arofsingleM& a, const arofsingleM& b, float x);   // a[i] += b[i] x
float DotSingles(const arofsingleM& a, const arofsingleM& b);      // sum of a[i] b[i]
float SumSquaresSingles(const arofsingleM& a);                     // sum of a[i]^2
// Sum over k < m of a[i0 + k] b[j0 + k]: two lanes over m rounded down to 4, the lanes
// added, then the remaining products one by one (the band factorisation's inner
// product). The ranges must lie inside the arrays.
double DotDoublesRange(const arofdoubleM& a, const arofdoubleM& b, int i0, int j0, int m);

void ZeroDoubles(arofdoubleM& a);
void ZeroSingles(arofsingleM& a);
void ZeroComplex(arofcomplexM& a);
void FillDoubles(arofdoubleM& a, double x);
void FillInts(arofintM& a, std::int32_t v);
void FillBooleans(arofboolM& a, bool v);
void FillSingles(arofsingleM& a, float v);
void FillIntGrid(ararofintM& g, std::int32_t v);
arofdoubleM CopyDoubles(const arofdoubleM& source);
arofsingleM CopySingles(const arofsingleM& source);
arofcomplexM CopyComplex(const arofcomplexM& source);
ararofdoubleM CopyDoubleGrid(const ararofdoubleM& source);
// target := source without element k (k beyond the last index drops the last one); an
// empty source gives an empty target.
void DeleteComplexAt(arofcomplexM& target, const arofcomplexM& source, int k);
double MeanDoubles(const arofdoubleM& a);  // 0 for an empty array
double MeanSingles(const arofsingleM& a);
void SwapSingles(float& p, float& q);
void SwapInts(std::int32_t& p, std::int32_t& q);
void SwapDoubles(double& p, double& q);
complex MakeComplexPoint(double x, double y);
complex SubComplexPoints(const complex& a, const complex& b);
// y0 + (y1 - y0) (x - x0) / (x1 - x0); y0 when x1 = x0.
double LinearBetween(double x, double x0, double x1, double y0, double y1);
// Linear interpolation in a table of (re = abscissa ascending, im = value), held at the end
// values beyond its ends; 0 for an empty table.
double InterpolateTable(double x, const arofcomplexM& table);

// The grid's values into `to`'s own arrays (whoever shares them sees the new values);
// when the shapes differ `to` becomes a copy of its own.
void CopyGridValues(const ararofdoubleM& from, ararofdoubleM& to);
// A copy of the grid with arrays of its own.
ararofdoubleM CopyGrid(const ararofdoubleM& grid);

void ComplexSub(complex& out, const complex& a, const complex& b);
void ComplexAdd(complex& out, const complex& a, const complex& b);
void ComplexAddTo(complex& a, const complex& b);
void ComplexMul(complex& out, const complex& a, const complex& b);
double ComplexAbs(const complex& z);
// re: ln |z|; im: the argument by quadrant from arctan(im / re).
void ComplexLog(complex& out, const complex& z);
// e^z with the real part limited to +-80 and rounded to single precision first.
void ComplexExpClamped(complex& out, const complex& z);

}  // namespace qv::engine64
