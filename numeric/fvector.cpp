/*
 * Stores single-precision vectors in 16-byte aligned blocks padded to a multiple of four slots,
 * and does slot-by-slot arithmetic, comparison and reduction on them. SetSize builds the storage;
 * the TX87Vector methods take raw pointers from Data() and hand a small lambda to StoreEach,
 * BlockSum, SlotSum or FirstExtreme, which own the loops and the rounding. Many loops run over the
 * capacity, so the padding slots take part in them, while those that must see real elements alone
 * stop at the length. No operand size is checked: an operand needs at least as many slots as the
 * loop of the receiving vector covers.
 */
#include "numeric/fvector.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qv {

// ---- Storage ----------------------------------------------------------------------

TFVector::TFVector(std::int32_t length) {
  if (length != 0) SetSize(length);
}

void TFVector::SetSize(std::int32_t length) {
  // The same length keeps both the block and its values. A different length gets a new block and
  // loses the old values, so this cannot be used to grow a vector in place.
  if (block_ && length == length_ && length != 0) return;

  // Empty first, so that a failed allocation leaves a consistent empty vector.
  block_.reset();
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  if (length == 0) return;

  // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8. The sum is taken in 64 bits
  // because a length near the 32-bit limit would overflow; such a length is then refused by the
  // check on the rounded value.
  const std::int64_t capacity = (static_cast<std::int64_t>(length) + 3) & ~std::int64_t{3};
  if (length < 0 || capacity > std::numeric_limits<std::int32_t>::max())
    throw std::length_error("TFVector::SetSize: invalid length");

  // The block is left as the allocator delivers it, but for the zero tail.
  block_ = std::make_unique_for_overwrite<std::byte[]>(static_cast<std::size_t>(capacity) * 4 + 16);
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block_.get());
  // Moves up to the next 16-byte boundary, always by 1 to 16 bytes: an address ending in hex 8
  // moves by 8, one already aligned by 16. The 16 extra bytes in the allocation pay for this
  // shift. block_ keeps the original address, which is the one to release.
  data_ = reinterpret_cast<float*>(block_.get() + ((address & ~std::uintptr_t{15}) + 16 - address));
  capacity_ = static_cast<std::int32_t>(capacity);
  length_ = length;
  // The tail is zeroed so that sums over the capacity gain nothing from slots beyond the length;
  // the elements themselves are still uninitialised at this point.
  for (std::int32_t i = length_; i < capacity_; ++i) data_[i] = 0.0f;
}

void TFVector::Assign(const TFVector& source) {
  if (&source == this) return;
  if (source.capacity_ != capacity_) SetSize(source.capacity_);
  // Copies the padding slots along with the elements. The guard keeps null pointers of empty
  // vectors away from memcpy.
  if (capacity_ > 0) std::memcpy(data_, source.data_, static_cast<std::size_t>(capacity_) * 4);
}

void TFVector::Clear() {
  for (std::int32_t i = 0; i < capacity_; ++i) data_[i] = 0.0f;
}

// ---- Scalar forms -----------------------------------------------------------------

namespace {

// The partials of the scalar forms are formed in the widest floating type.
using Extended = long double;

std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}
float FromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}
// The all-ones pattern is a NaN when read as a float, so a mask is meant for AndBits, OrBits and
// XorBits and not for arithmetic. ANDing values with it keeps them where the comparison held and
// gives +0 elsewhere.
float Mask(bool set) {
  return FromBits(set ? 0xFFFFFFFFu : 0u);
}

// self[i] := f(i) rounded to single, for i < count.
template <class F>
void StoreEach(float* self, std::int32_t count, F f) {
  for (std::int32_t i = 0; i < count; ++i) self[i] = static_cast<float>(f(i));
}

// Σ term(i), stored as single after every block of four slots, then after every slot.
template <class Term>
float BlockSum(std::int32_t count, Term term) {
  // The rounding points are part of the result. For 1e8, 3, 3, 3 the block reaches 100000009
  // before it is rounded to 100000008, whereas SlotSum drops each 3 in turn and stays at 1e8, as
  // singles of that size are 8 apart. Swapping one helper for the other changes results.
  float sum = 0.0f;
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    Extended partial = sum;
    partial += term(i);
    partial += term(i + 1);
    partial += term(i + 2);
    partial += term(i + 3);
    sum = static_cast<float>(partial);
  }
  for (; i < count; ++i) sum = static_cast<float>(sum + term(i));
  return sum;
}

// Σ term(i), stored as single after every slot.
template <class Term>
float SlotSum(std::int32_t count, Term term) {
  float sum = 0.0f;
  for (std::int32_t i = 0; i < count; ++i) sum = static_cast<float>(sum + term(i));
  return sum;
}

// Index of the first slot below count whose key is strictly better than all before.
template <class Key, class Better>
std::int32_t FirstExtreme(std::int32_t count, Key key, Better better) {
  // Returns -1 for no slots. Ties keep the lowest index: 3, 7, 7 under "greater" gives 1. A NaN in
  // a later slot never wins, but one in slot 0 stays the answer, since every comparison with it is
  // false.
  if (count <= 0) return -1;
  std::int32_t best = 0;
  float value = key(0);
  for (std::int32_t i = 1; i < count; ++i) {
    const float v = key(i);
    if (better(v, value)) {
      value = v;
      best = i;
    }
  }
  return best;
}

}  // namespace

void TX87Vector::Add(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{s[i]} + o[i]; });
}

void TX87Vector::Sub(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{s[i]} - o[i]; });
}

void TX87Vector::Mul(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{s[i]} * o[i]; });
}

void TX87Vector::Divide(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  // Stops at the length because 0 / 0 in the zero tail would store NaNs there, which Sum and Dot
  // would then pick up.
  StoreEach(s, Length(), [&](int i) { return Extended{s[i]} / o[i]; });
}

void TX87Vector::Sqrt(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return std::sqrt(Extended{o[i]}); });
}

void TX87Vector::Reciprocal(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return 1 / Extended{o[i]}; });
}

void TX87Vector::RSqrt(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return 1 / std::sqrt(Extended{o[i]}); });
}

void TX87Vector::Max(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  // A NaN on either side makes the comparison false and selects the other vector's value; Min
  // behaves the same way.
  StoreEach(s, Capacity(), [&](int i) { return s[i] > o[i] ? s[i] : o[i]; });
}

void TX87Vector::Min(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return s[i] < o[i] ? s[i] : o[i]; });
}

void TX87Vector::AndBits(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return FromBits(Bits(s[i]) & Bits(o[i])); });
}

void TX87Vector::OrBits(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return FromBits(Bits(s[i]) | Bits(o[i])); });
}

void TX87Vector::XorBits(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return FromBits(Bits(s[i]) ^ Bits(o[i])); });
}

void TX87Vector::MaskGreater(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  // A comparison with NaN is false, so such a slot gets the zero mask.
  StoreEach(s, Capacity(), [&](int i) { return Mask(s[i] > o[i]); });
}

void TX87Vector::MaskLess(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Mask(s[i] < o[i]); });
}

void TX87Vector::MaskEqual(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Mask(s[i] == o[i]); });
}

void TX87Vector::MaskGreaterEqual(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Mask(s[i] >= o[i]); });
}

void TX87Vector::MaskLessEqual(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Mask(s[i] <= o[i]); });
}

void TX87Vector::AddSquares(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  // The product stays in the wide type until the addition is done, so the slot is rounded once, at
  // the store.
  StoreEach(s, Capacity(), [&](int i) { return s[i] + Extended{o[i]} * o[i]; });
}

float TX87Vector::Sum() {
  const float* s = Data();
  // Padding slots are summed too and add nothing as long as they hold zero.
  return BlockSum(Capacity(), [&](int i) { return Extended{s[i]}; });
}

float TX87Vector::SumAbs() {
  const float* s = Data();
  // Rounds after each slot, so even for values that are all positive the result can differ from
  // Sum.
  return SlotSum(Capacity(), [&](int i) { return std::fabs(Extended{s[i]}); });
}

float TX87Vector::Dot(const TFVector& other) {
  const float* s = Data();
  const float* o = other.Data();
  // Large products can cancel inside one block: (1e30, 1e30) with (1e30, -1e30) gives 0, although
  // 1e60 does not fit in a single.
  return BlockSum(Capacity(), [&](int i) { return Extended{s[i]} * o[i]; });
}

// The extremes and the mean look at the elements only: over the capacity the zero
// tail would stand in for a maximum of negative values or dilute the mean.
float TX87Vector::MaxValue() {
  const std::int32_t i = MaxIndex();
  // An empty vector gives 0, which cannot be told from a real maximum of 0; MaxIndex returns -1
  // and does tell them apart.
  return i < 0 ? 0.0f : GetValue(i);
}

float TX87Vector::MaxAbs() {
  const float* s = Data();
  const std::int32_t i = FirstExtreme(
      Length(), [&](int k) { return std::fabs(s[k]); }, [](float a, float b) { return a > b; });
  // The search compares magnitudes but yields an index, so the sign is removed again here: -5, 3
  // gives 5.
  return i < 0 ? 0.0f : std::fabs(s[i]);
}

std::int32_t TX87Vector::MaxIndex() {
  const float* s = Data();
  return FirstExtreme(
      Length(), [&](int k) { return s[k]; }, [](float a, float b) { return a > b; });
}

float TX87Vector::MinValue() {
  const std::int32_t i = MinIndex();
  return i < 0 ? 0.0f : GetValue(i);
}

float TX87Vector::MinAbs() {
  const float* s = Data();
  const std::int32_t i = FirstExtreme(
      Length(), [&](int k) { return std::fabs(s[k]); }, [](float a, float b) { return a < b; });
  return i < 0 ? 0.0f : std::fabs(s[i]);
}

std::int32_t TX87Vector::MinIndex() {
  const float* s = Data();
  return FirstExtreme(
      Length(), [&](int k) { return s[k]; }, [](float a, float b) { return a < b; });
}

float TX87Vector::Mean() {
  if (Length() == 0) return 0.0f;
  const float* s = Data();
  // With five elements 1 to 5, the first four make a block of 10, the fifth is added alone to give
  // 15, and the mean is 3. The sum is already rounded to single before the division.
  const float sum = BlockSum(Length(), [&](int i) { return Extended{s[i]}; });
  return static_cast<float>(Extended{sum} / Length());
}

void TX87Vector::ScaleBy(float x) {
  float* s = Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{x} * s[i]; });
}

void TX87Vector::Add3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{pa[i]} + pb[i]; });
}

void TX87Vector::Sub3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{pa[i]} - pb[i]; });
}

void TX87Vector::Mul3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{pa[i]} * pb[i]; });
}

void TX87Vector::Divide3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  // Bounded by the length for the same reason as Divide.
  StoreEach(s, Length(), [&](int i) { return Extended{pa[i]} / pb[i]; });
}

void TX87Vector::Sqr(const TFVector& other) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{o[i]} * o[i]; });
}

void TX87Vector::Max3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  StoreEach(s, Capacity(), [&](int i) { return pa[i] > pb[i] ? pa[i] : pb[i]; });
}

void TX87Vector::Min3(const TFVector& a, const TFVector& b) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  // With a NaN in either operand the comparison is false and a's value is taken, whereas Max3
  // takes b's in that case.
  StoreEach(s, Capacity(), [&](int i) { return pa[i] >= pb[i] ? pb[i] : pa[i]; });
}

void TX87Vector::AddScalar(float x) {
  float* s = Data();
  StoreEach(s, Capacity(), [&](int i) { return Extended{x} + s[i]; });
}

void TX87Vector::LinComb(const TFVector& a, const TFVector& b, float sa, float tb) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  // Both products and their sum are formed in the wide type, leaving a single rounding at the
  // store.
  StoreEach(s, Capacity(), [&](int i) { return Extended{sa} * pa[i] + Extended{tb} * pb[i]; });
}

void TX87Vector::AccumulateScaled(const TFVector& other, float x) {
  float* s = Data();
  const float* o = other.Data();
  StoreEach(s, Capacity(), [&](int i) { return s[i] + Extended{x} * o[i]; });
}

void TX87Vector::LerpTo(const TFVector& other, float x) {
  float* s = Data();
  const float* o = other.Data();
  // With s = 2 and o = 6, x = 0.25 gives 3. x is not limited to 0 .. 1: 1.5 extrapolates to 8.
  StoreEach(s, Capacity(), [&](int i) { return s[i] + Extended{x} * (Extended{o[i]} - s[i]); });
}

void TX87Vector::Lerp3(const TFVector& a, const TFVector& b, float x) {
  float* s = Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  // The same formula as LerpTo, but starting from a, so the old contents of this vector do not
  // matter.
  StoreEach(s, Capacity(), [&](int i) { return pa[i] + Extended{x} * (Extended{pb[i]} - pa[i]); });
}

float TX87Vector::SumSquares() {
  const float* s = Data();
  return BlockSum(Capacity(), [&](int i) { return Extended{s[i]} * s[i]; });
}

float TX87Vector::SumAbsDiff(const TFVector& other) {
  const float* s = Data();
  const float* o = other.Data();
  return SlotSum(Capacity(), [&](int i) { return std::fabs(Extended{s[i]} - o[i]); });
}

float TX87Vector::SumSqDiff(const TFVector& other) {
  const float* s = Data();
  const float* o = other.Data();
  // The difference is taken and squared in the wide type; the running sum is rounded to single
  // after each slot, unlike in SumSquares, which rounds after each block of four.
  return SlotSum(Capacity(), [&](int i) {
    const Extended d = Extended{s[i]} - o[i];
    return d * d;
  });
}

}  // namespace qv
