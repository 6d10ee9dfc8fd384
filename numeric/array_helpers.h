#pragma once

#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// Helpers on the dynamic arrays: copies, fills, insertions, deletions, order, and
// the counts, means and extremes that skip the no-value mark.
//
// Arrays share their elements on assignment, so a helper that returns an array
// returns a new one unless it says "in place". Functions that change elements take
// the array by non-const reference.
//
// Indexes outside the documented ranges are caller errors: they are asserted, and
// where assertions are off the helpers clamp or leave the array as it was rather
// than touch memory outside it.

namespace qv {

// ---- Copies: independent deep copies; the source is never changed.

arofboolM CopyBools(const arofboolM& a);
arofintM CopyInts(const arofintM& a);
arofdoubleM CopyDoubles(const arofdoubleM& a);
arofcomplexM CopyComplexes(const arofcomplexM& a);
arofstrM CopyStrings(const arofstrM& a);
aroffloatM CopyExtendeds(const aroffloatM& a);

// Each row becomes its own copy; row lengths are kept.
ararofintM CopyIntMatrix(const ararofintM& m);
ararofdoubleM CopyDoubleMatrix(const ararofdoubleM& m);
ararofboolM CopyBoolMatrix(const ararofboolM& m);
ararofcomplexM CopyComplexMatrix(const ararofcomplexM& m);
araroffloatM CopyExtendedMatrix(const araroffloatM& m);
arararofdoubleM CopyDoubleCube(const arararofdoubleM& c);

// ---- Fills, in place on every element of every level.

void FillBools(arofboolM& a, bool value);
void FillBoolMatrix(ararofboolM& m, bool value);
void FillInts(arofintM& a, std::int32_t value);
void FillIntMatrix(ararofintM& m, std::int32_t value);
// A value equal to zero clears the bytes, so -0.0 is stored as +0.0.
void FillDoubles(arofdoubleM& a, double value);
void FillDoubleMatrix(ararofdoubleM& m, double value);
void FillDoubleCube(arararofdoubleM& c, double value);
// Both parts equal to zero clear the bytes, as FillDoubles does.
void FillComplexes(arofcomplexM& a, complex value);
void FillComplexMatrix(ararofcomplexM& m, complex value);
void ClearComplexes(arofcomplexM& a);
void ClearComplexMatrix(ararofcomplexM& m);

// ---- Insertions: a copy one element longer; the source is not changed.
//
// Elements from the index upward move one place up and the value is stored at the
// index; an index past the end appends. Where the value is the type's no-value
// mark only the slot is opened: it keeps a duplicate of the element now above it,
// or zero when it is the new last element.

// A negative index counts as 0; NoValue only opens the slot.
arofdoubleM InsertDouble(const arofdoubleM& a, int index, double value);
// 123456 only opens the slot.
inline constexpr std::int32_t InsertIntNoValue = 123456;
arofintM InsertInt(const arofintM& a, int index, std::int32_t value);
arofcomplexM InsertComplex(const arofcomplexM& a, int index, complex value);
arofstrM InsertString(const arofstrM& a, int index, const std::string& value);

// ---- Deletions: a copy one element shorter, without the element at the index.
// An index past the end removes the last element. The array must not be empty and
// the index must be at least 0.

arofdoubleM DeleteDouble(const arofdoubleM& a, int index);
arofboolM DeleteBool(const arofboolM& a, int index);
arofintM DeleteInt(const arofintM& a, int index);
arofcomplexM DeleteComplex(const arofcomplexM& a, int index);

// ---- Search.

// The index of the first element equal to key; 0 when none is (the same answer as a
// match at index 0) and for an empty array.
int IndexOfInt(const arofintM& a, std::int32_t key);

// ---- Exchanges and order.

// Exchanges the two references; no element is copied.
void SwapDoubleArrays(arofdoubleM& a, arofdoubleM& b);
void SwapBool(bool& a, bool& b);
void SwapDouble(double& a, double& b);
void SwapInt(std::int32_t& a, std::int32_t& b);
void SwapComplex(complex& a, complex& b);

void ReverseComplexes(arofcomplexM& a);

// Ascending sorts in place (not stable). A strictly ascending run is left alone and
// a strictly descending one reversed; anything else goes through a heap sort. The
// tag versions sort the first n keys and apply the same exchanges to the tags.
void HeapSortDoubles(arofdoubleM& a);
void HeapSortWithTag(arofdoubleM& keys, arofdoubleM& tag, int n);
void HeapSortWithTwoTags(arofdoubleM& keys, arofdoubleM& tag1, arofdoubleM& tag2, int n);
// Ascending and stable (equal elements keep their order), every NaN after every number.
void SortDoubles(arofdoubleM& a);

// The index of the first element within 1e-5 of x; -1 when none or x is NoValue.
int FindValueIndex(const arofdoubleM& values, double x);

// ---- Complex packing.

// Element k is (a[2k], a[2k+1]); an odd last double is dropped.
arofcomplexM DoublesToComplexes(const arofdoubleM& a);
// Real and imaginary parts in turn.
arofdoubleM ComplexesToDoubles(const arofcomplexM& c);

// ---- Counts, means and extremes that skip NoValue.

int CountValid(const arofdoubleM& a);
// Summed from index 0 upward; 0 when nothing is valid.
double SumValid(const arofdoubleM& a);
// NoValue when nothing is valid.
double MeanValid(const arofdoubleM& a);
// Drops the element farthest from the mean one at a time until a third of the
// valid elements (at least one) is left; NoValue when nothing is valid.
double TrimmedMeanValid(const arofdoubleM& a);
// Mean of the row means over the rows with a valid element; NoValue when none has.
double MatrixMeanValid(const ararofdoubleM& m);

// Extremes by mode; the value returned when no element qualifies is given after "/":
//   MaxValid  0: largest / -1e20   1: largest > 0 / -1e20   2: most negative / 1e20
//   MinValid  0: smallest / 1e20   1: smallest > 0 / -1e20  2: negative nearest 0 / 1e20
// Any other mode gives 0. NaN elements never qualify. On equal candidates the first
// found (lowest row, then lowest index) wins.
inline constexpr double ExtremeNoneLow = -1e20;
inline constexpr double ExtremeNoneHigh = 1e20;
double MaxValid(const arofdoubleM& a, int mode);
double MinValid(const arofdoubleM& a, int mode);
double MatrixMaxValid(const ararofdoubleM& m, int mode);
double MatrixMinValid(const ararofdoubleM& m, int mode);

// True when the lengths agree and every |a[i] - b[i]| / (max(|a[i]|, |b[i]|) + 1e-9)
// is at most tol. NoValue is compared like any number.
bool DoublesAlmostEqual(const arofdoubleM& a, const arofdoubleM& b, double tol);

// ---- Element-wise transforms into new arrays. Arguments are not checked: ln 0 is
// -inf, ln of a negative number NaN, and NoValue is transformed like any number.

arofdoubleM LnDoubles(const arofdoubleM& a);
ararofdoubleM LnDoubleMatrix(const ararofdoubleM& m);
arofdoubleM ExpDoubles(const arofdoubleM& a);
ararofdoubleM ExpDoubleMatrix(const ararofdoubleM& m);

// The signed logarithmic scale s * log10(|value| / zone + 1), s the sign of value
// (+1 for zero), and its inverse s * zone * (10^|value| - 1).
double SignedLog10(double value, double zone);
double SignedExp10(double value, double zone);

}  // namespace qv
