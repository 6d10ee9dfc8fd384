/*
 * Offers array operations by element type, most of them thin wrappers over a few shared templates.
 * Copies, insertions, deletions and transforms return new arrays, whereas fills, sorts and
 * exchanges change their arguments. Matrices are arrays of rows and are handled row by row, so
 * rows may differ in length. The statistics skip elements equal to NoValue, but sorts and
 * element-wise transforms treat such an element like any other number.
 */
#include "numeric/array_helpers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace qv {

namespace {

// ---- Generic code shared by the typed helpers below.

template <class Row>
DynArray<Row> CopyRows(const DynArray<Row>& m) {
  // Each row is cloned separately, because the rows are arrays of their own.
  DynArray<Row> out(m.Length());
  for (int i = 0; i < m.Length(); ++i) out[i] = m[i].Clone();
  return out;
}

template <class T>
void FillLevel(DynArray<T>& a, const T& value) {
  std::fill(a.begin(), a.end(), value);
}

template <class T>
void ClearBytes(DynArray<T>& a) {
  // An empty array has no storage to hand to memset. Used for doubles and complex numbers, whose
  // zero is all zero bytes.
  if (!a.IsEmpty()) std::memset(static_cast<void*>(a.data()), 0, sizeof(T) * a.Length());
}

// A copy one element longer with the elements from index upward moved one place up.
// The slot keeps what the move left there: the old element at index, or zero when
// the slot is the new last element.
template <class T>
DynArray<T> OpenSlot(const DynArray<T>& a, int index) {
  const int n = a.Length();
  index = std::clamp(index, 0, n);
  DynArray<T> out(n + 1);
  std::copy(a.begin(), a.begin() + index, out.begin());
  std::copy(a.begin() + index, a.end(), out.begin() + index + 1);
  // Opening {1, 2, 3} at 1 gives {1, 2, 2, 3}; at 3 or beyond it gives {1, 2, 3, 0}.
  if (index < n) out[index] = a[index];
  return out;
}

// Index into the copy that OpenSlot makes, by the same rule.
int SlotIndex(int index, int length) {
  return std::clamp(index, 0, length);
}

template <class T>
DynArray<T> InsertStored(const DynArray<T>& a, int index, const T& value) {
  // With assertions compiled out, a negative index inserts at the front. An index past the end
  // appends.
  assert(index >= 0 && "insertion index below 0");
  DynArray<T> out = OpenSlot(a, index);
  out[SlotIndex(index, a.Length())] = value;
  return out;
}

template <class T>
DynArray<T> DeleteAt(const DynArray<T>& a, int index) {
  assert(!a.IsEmpty() && "deletion from an empty array");
  assert(index >= 0 && "deletion index below 0");
  if (a.IsEmpty() || index < 0) return a.Clone();
  // An index past the end removes the last element: {5, 6, 7} with index 9 becomes {5, 6}.
  index = std::min(index, a.High());
  DynArray<T> out(a.Length() - 1);
  std::copy(a.begin(), a.begin() + index, out.begin());
  std::copy(a.begin() + index + 1, a.end(), out.begin() + index);
  return out;
}

// The ascending sort of the first n keys. swap_entries(i, j) exchanges entries i and
// j (0-based) of the keys and of every companion array.
template <class SwapEntries>
void SortEntries(const double* keys, int n, SwapEntries swap_entries) {
  // The keys must be the same storage that swap_entries changes, since they are read again after
  // each exchange.
  if (n <= 1) return;

  // One pass recognises input that is already in strict order. Equal neighbours or a NaN clear
  // both flags and lead to the heap sort, which does not keep the order of equal keys.
  bool ascending = true;
  bool descending = true;
  for (int i = 1; i < n; ++i) {
    if (!(keys[i] > keys[i - 1])) ascending = false;
    if (!(keys[i] < keys[i - 1])) descending = false;
  }
  if (ascending) return;
  if (descending) {
    // Stops before the middle, so an odd count leaves the centre entry in place: for 5 entries it
    // exchanges 0 with 4 and 1 with 3.
    for (int i = 0; i < n - 1 - i; ++i) swap_entries(i, n - 1 - i);
    return;
  }

  // Heap sort on 1-based positions.
  auto key = [keys](int p) { return keys[p - 1]; };
  auto swap_positions = [&swap_entries](int p, int q) { swap_entries(p - 1, q - 1); };

  // Grows a heap entry by entry: a new one climbs while it is larger than its parent at p / 2,
  // which leaves the largest key at position 1.
  for (int t = 2; t <= n; ++t) {
    int p = t;
    while (p > 1 && key(p / 2) < key(p)) {
      swap_positions(p, p / 2);
      p /= 2;
    }
  }
  // Moves the largest remaining key to the end of the unsorted part, then lets the entry that
  // replaced it sink until the heap order holds again.
  for (int m = n; m >= 2; --m) {
    swap_positions(1, m);
    const int last = m - 1;
    int p = 1;
    while (2 * p <= last) {
      int child = 2 * p;
      // The larger child has to move up, otherwise it would end below its smaller sibling. The
      // bound keeps entries already sorted out of the comparison.
      if (child + 1 <= last && key(child + 1) > key(child)) ++child;
      if (key(p) >= key(child)) break;
      swap_positions(p, child);
      p = child;
    }
  }
}

// Keeps a caller's count inside every array it sorts.
int SortCount(int n, int available) {
  assert(n <= available && "sort count past the end of an array");
  // With assertions compiled out, an excessive count is cut to the shortest array.
  return std::min(n, available);
}

bool IsValid(double v) {
  // A NaN is unequal to everything and so counts as valid here; sums and means pass it on, while
  // ExtremeScan drops it separately.
  return v != NoValue;
}

// The running extreme of MaxValid/MinValid and their matrix forms.
class ExtremeScan {
 public:
  // Mode 0 admits all valid values, mode 1 only positive and mode 2 only negative ones; zero is
  // left out of the last two.
  ExtremeScan(bool maximum, int mode) : maximum_(maximum), mode_(mode) {}

  void Visit(double v) {
    if (!IsValid(v) || std::isnan(v)) return;
    if ((mode_ == 1 && !(v > 0)) || (mode_ == 2 && !(v < 0))) return;
    if (!found_ || Better(v)) {
      best_ = v;
      found_ = true;
    }
  }
  void Visit(const arofdoubleM& a) {
    for (double v : a) Visit(v);
  }

  double Result() const {
    // An unknown mode yields 0 whatever was visited.
    if (mode_ < 0 || mode_ > 2) return 0.0;
    if (found_) return best_;
    // Without a candidate, mode 0 returns a bound on the losing side of the search, so it does not
    // win a later comparison. Modes 1 and 2 return the same marker for maximum and minimum.
    if (mode_ == 0) return maximum_ ? ExtremeNoneLow : ExtremeNoneHigh;
    if (mode_ == 1) return ExtremeNoneLow;
    return ExtremeNoneHigh;
  }

 private:
  // Strict comparisons: the first of equal candidates stays.
  bool Better(double v) const {
    // Max mode 2 looks for the most negative value, Min mode 2 for the one nearest zero.
    const bool want_larger = (mode_ == 2) ? !maximum_ : maximum_;
    // For {-5, -2} in mode 2 the maximum is -5 and the minimum -2, so negative values are ranked
    // by magnitude.
    return want_larger ? v > best_ : v < best_;
  }

  bool maximum_;
  int mode_;
  bool found_ = false;
  double best_ = 0.0;
};

template <class F>
arofdoubleM MapDoubles(const arofdoubleM& a, F f) {
  arofdoubleM out(a.Length());
  for (int i = 0; i < a.Length(); ++i) out[i] = f(a[i]);
  return out;
}

template <class F>
ararofdoubleM MapDoubleRows(const ararofdoubleM& m, F row_map) {
  ararofdoubleM out(m.Length());
  for (int i = 0; i < m.Length(); ++i) out[i] = row_map(m[i]);
  return out;
}

}  // namespace

// ---- Copies

arofboolM CopyBools(const arofboolM& a) {
  return a.Clone();
}
arofintM CopyInts(const arofintM& a) {
  return a.Clone();
}
arofdoubleM CopyDoubles(const arofdoubleM& a) {
  return a.Clone();
}
arofcomplexM CopyComplexes(const arofcomplexM& a) {
  return a.Clone();
}
arofstrM CopyStrings(const arofstrM& a) {
  return a.Clone();
}
aroffloatM CopyExtendeds(const aroffloatM& a) {
  return a.Clone();
}

ararofintM CopyIntMatrix(const ararofintM& m) {
  return CopyRows(m);
}
ararofdoubleM CopyDoubleMatrix(const ararofdoubleM& m) {
  return CopyRows(m);
}
ararofboolM CopyBoolMatrix(const ararofboolM& m) {
  return CopyRows(m);
}
ararofcomplexM CopyComplexMatrix(const ararofcomplexM& m) {
  return CopyRows(m);
}
araroffloatM CopyExtendedMatrix(const araroffloatM& m) {
  return CopyRows(m);
}

// Copies through the matrix helper, so all three levels are cloned.
arararofdoubleM CopyDoubleCube(const arararofdoubleM& c) {
  arararofdoubleM out(c.Length());
  for (int i = 0; i < c.Length(); ++i) out[i] = CopyDoubleMatrix(c[i]);
  return out;
}

// ---- Fills

void FillBools(arofboolM& a, bool value) {
  FillLevel(a, value);
}
void FillBoolMatrix(ararofboolM& m, bool value) {
  for (arofboolM& row : m) FillLevel(row, value);
}
void FillInts(arofintM& a, std::int32_t value) {
  FillLevel(a, value);
}
void FillIntMatrix(ararofintM& m, std::int32_t value) {
  for (arofintM& row : m) FillLevel(row, value);
}

void FillDoubles(arofdoubleM& a, double value) {
  // Negative zero also compares equal to 0.0, so filling with it stores positive zero.
  if (value == 0.0) {
    ClearBytes(a);
  } else {
    FillLevel(a, value);
  }
}
void FillDoubleMatrix(ararofdoubleM& m, double value) {
  for (arofdoubleM& row : m) FillLevel(row, value);
}
void FillDoubleCube(arararofdoubleM& c, double value) {
  for (ararofdoubleM& plane : c) FillDoubleMatrix(plane, value);
}

void FillComplexes(arofcomplexM& a, complex value) {
  if (value.re == 0.0 && value.im == 0.0) {
    ClearBytes(a);
  } else {
    FillLevel(a, value);
  }
}
void FillComplexMatrix(ararofcomplexM& m, complex value) {
  for (arofcomplexM& row : m) FillLevel(row, value);
}
void ClearComplexes(arofcomplexM& a) {
  ClearBytes(a);
}
void ClearComplexMatrix(ararofcomplexM& m) {
  for (arofcomplexM& row : m) ClearBytes(row);
}

// ---- Insertions

arofdoubleM InsertDouble(const arofdoubleM& a, int index, double value) {
  arofdoubleM out = OpenSlot(a, index);
  // NoValue is not stored: the slot keeps the element that was at the index, or zero at the end.
  // Inserting it at 1 into {1, 2, 3} gives {1, 2, 2, 3}.
  if (value != NoValue) out[SlotIndex(index, a.Length())] = value;
  return out;
}

arofintM InsertInt(const arofintM& a, int index, std::int32_t value) {
  assert(index >= 0 && "insertion index below 0");
  arofintM out = OpenSlot(a, index);
  // Integers have their own marker for leaving the slot as OpenSlot made it.
  if (value != InsertIntNoValue) out[SlotIndex(index, a.Length())] = value;
  return out;
}

arofcomplexM InsertComplex(const arofcomplexM& a, int index, complex value) {
  // No marker exists for this type: whatever value is given gets stored.
  return InsertStored(a, index, value);
}

arofstrM InsertString(const arofstrM& a, int index, const std::string& value) {
  return InsertStored(a, index, value);
}

// ---- Deletions

arofdoubleM DeleteDouble(const arofdoubleM& a, int index) {
  return DeleteAt(a, index);
}
arofboolM DeleteBool(const arofboolM& a, int index) {
  return DeleteAt(a, index);
}
arofintM DeleteInt(const arofintM& a, int index) {
  return DeleteAt(a, index);
}
arofcomplexM DeleteComplex(const arofcomplexM& a, int index) {
  return DeleteAt(a, index);
}

// ---- Search

int IndexOfInt(const arofintM& a, std::int32_t key) {
  for (int i = 0; i < a.Length(); ++i)
    if (a[i] == key) return i;
  return 0;
}

// ---- Exchanges and order

void SwapDoubleArrays(arofdoubleM& a, arofdoubleM& b) {
  std::swap(a, b);
}
void SwapBool(bool& a, bool& b) {
  std::swap(a, b);
}
void SwapDouble(double& a, double& b) {
  std::swap(a, b);
}
void SwapInt(std::int32_t& a, std::int32_t& b) {
  std::swap(a, b);
}
void SwapComplex(complex& a, complex& b) {
  std::swap(a, b);
}

void ReverseComplexes(arofcomplexM& a) {
  std::reverse(a.begin(), a.end());
}

void HeapSortDoubles(arofdoubleM& a) {
  double* k = a.data();
  SortEntries(k, a.Length(), [k](int i, int j) { std::swap(k[i], k[j]); });
}

// Puts NaN after all numbers and keeps equal values in their order. A plain less-than would not be
// a consistent ordering with NaN present, which std::stable_sort requires.
void SortDoubles(arofdoubleM& a) {
  std::stable_sort(a.begin(), a.end(), [](double x, double y) {
    if (std::isnan(y)) return !std::isnan(x);
    return !std::isnan(x) && x < y;
  });
}

// Sorts the first n entries and moves each tag with its key; entries from n on stay untouched.
void HeapSortWithTag(arofdoubleM& keys, arofdoubleM& tag, int n) {
  n = SortCount(n, std::min(keys.Length(), tag.Length()));
  double* k = keys.data();
  double* t = tag.data();
  SortEntries(k, n, [k, t](int i, int j) {
    std::swap(k[i], k[j]);
    std::swap(t[i], t[j]);
  });
}

void HeapSortWithTwoTags(arofdoubleM& keys, arofdoubleM& tag1, arofdoubleM& tag2, int n) {
  n = SortCount(n, std::min({keys.Length(), tag1.Length(), tag2.Length()}));
  double* k = keys.data();
  double* t1 = tag1.data();
  double* t2 = tag2.data();
  SortEntries(k, n, [k, t1, t2](int i, int j) {
    std::swap(k[i], k[j]);
    std::swap(t1[i], t1[j]);
    std::swap(t2[i], t2[j]);
  });
}

// ---- Complex packing

arofcomplexM DoublesToComplexes(const arofdoubleM& a) {
  // Pairs neighbouring elements as real and imaginary parts. The last element of an odd length is
  // dropped: 5 doubles give 2 complex numbers.
  arofcomplexM c(a.Length() / 2);
  for (int k = 0; k < c.Length(); ++k) c[k] = complex{a[2 * k], a[2 * k + 1]};
  return c;
}

arofdoubleM ComplexesToDoubles(const arofcomplexM& c) {
  arofdoubleM a(2 * c.Length());
  for (int k = 0; k < c.Length(); ++k) {
    a[2 * k] = c[k].re;
    a[2 * k + 1] = c[k].im;
  }
  return a;
}

// ---- Counts, means and extremes

int CountValid(const arofdoubleM& a) {
  return static_cast<int>(std::count_if(a.begin(), a.end(), IsValid));
}

double SumValid(const arofdoubleM& a) {
  double sum = 0.0;
  for (double v : a) {
    if (IsValid(v)) sum += v;
  }
  return sum;
}

double MeanValid(const arofdoubleM& a) {
  const int count = CountValid(a);
  // The count is tested first, because an array without valid elements would give 0 / 0.
  return count == 0 ? NoValue : SumValid(a) / count;
}

// Repeatedly drops the value farthest from the current mean until a third of the valid ones is
// left. For {1, 2, 9} one value is kept: the mean 4 drops 9, the mean 1.5 drops 1, being the first
// of two equally far, and the result is 2.
double TrimmedMeanValid(const arofdoubleM& a) {
  const int valid = CountValid(a);
  if (valid == 0) return NoValue;
  // At least one value is kept, also when there are fewer than three.
  const int keep = std::max(valid / 3, 1);

  std::vector<bool> kept(a.Length(), true);
  for (;;) {
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < a.Length(); ++i) {
      if (kept[i] && IsValid(a[i])) {
        sum += a[i];
        ++count;
      }
    }
    const double mean = sum / count;
    if (count <= 1 || count <= keep) return mean;

    int farthest = -1;
    double largest = 0.0;
    for (int i = 0; i < a.Length(); ++i) {
      if (!kept[i] || !IsValid(a[i])) continue;
      const double deviation = std::fabs(a[i] - mean);
      if (deviation > largest) {
        largest = deviation;
        farthest = i;
      }
    }
    // Nothing deviates when the remaining values are equal, or when the mean is NaN. Returning
    // here ends the loop and keeps -1 from being used as an index.
    if (farthest < 0) return mean;
    kept[farthest] = false;
  }
}

// Averages the row means, so short and long rows weigh the same: {2} and {4, 6, 8} give 4, not 5.
// Rows without valid values are not counted.
double MatrixMeanValid(const ararofdoubleM& m) {
  double sum = 0.0;
  int rows = 0;
  for (const arofdoubleM& row : m) {
    const int count = CountValid(row);
    if (count == 0) continue;
    sum += SumValid(row) / count;
    ++rows;
  }
  return rows == 0 ? NoValue : sum / rows;
}

double MaxValid(const arofdoubleM& a, int mode) {
  ExtremeScan scan(true, mode);
  scan.Visit(a);
  return scan.Result();
}

double MinValid(const arofdoubleM& a, int mode) {
  ExtremeScan scan(false, mode);
  scan.Visit(a);
  return scan.Result();
}

double MatrixMaxValid(const ararofdoubleM& m, int mode) {
  // One scan runs over all the rows, so the marker for no result appears only when no row holds a
  // candidate.
  ExtremeScan scan(true, mode);
  for (const arofdoubleM& row : m) scan.Visit(row);
  return scan.Result();
}

double MatrixMinValid(const ararofdoubleM& m, int mode) {
  ExtremeScan scan(false, mode);
  for (const arofdoubleM& row : m) scan.Visit(row);
  return scan.Result();
}

bool DoublesAlmostEqual(const arofdoubleM& a, const arofdoubleM& b, double tol) {
  if (a.Length() != b.Length()) return false;
  for (int i = 0; i < a.Length(); ++i) {
    // The difference is taken relative to the larger magnitude: 100 and 101 differ by about 0.0099
    // and pass a tolerance of 0.01. The small addend avoids 0 / 0 for two zeros.
    const double scale = std::max(std::fabs(a[i]), std::fabs(b[i])) + 1e-9;
    // Written as a negation so that a NaN on either side makes the arrays unequal.
    if (!(std::fabs(a[i] - b[i]) / scale <= tol)) return false;
  }
  return true;
}

// ---- Element-wise transforms

arofdoubleM LnDoubles(const arofdoubleM& a) {
  return MapDoubles(a, [](double v) { return std::log(v); });
}
ararofdoubleM LnDoubleMatrix(const ararofdoubleM& m) {
  return MapDoubleRows(m, LnDoubles);
}

arofdoubleM ExpDoubles(const arofdoubleM& a) {
  return MapDoubles(a, [](double v) { return std::exp(v); });
}
ararofdoubleM ExpDoubleMatrix(const ararofdoubleM& m) {
  return MapDoubleRows(m, ExpDoubles);
}

double SignedLog10(double value, double zone) {
  const double sign = value >= 0 ? 1.0 : -1.0;
  // Adding 1 before the logarithm maps 0 to 0 and lets both signs meet there without a jump. With
  // a zone of 10, the value 90 becomes 1 and -90 becomes -1. The zone must be positive.
  return sign * std::log10(std::fabs(value) / zone + 1.0);
}

double SignedExp10(double value, double zone) {
  const double sign = value >= 0 ? 1.0 : -1.0;
  // Inverts SignedLog10 when given the same zone: 1 with a zone of 10 gives 10 * (10 - 1) = 90.
  return sign * zone * (std::pow(10.0, std::fabs(value)) - 1.0);
}

int FindValueIndex(const arofdoubleM& values, double x) {
  // Looking for NoValue finds nothing, even when the array contains it.
  if (x == NoValue) return -1;
  for (int i = 0; i < values.Length(); ++i)
    if (std::abs(values[i] - x) < 1e-5) return i;
  return -1;
}

}  // namespace qv
