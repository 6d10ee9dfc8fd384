#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "numeric/dyn_array.h"

namespace qv {

// Single-precision work vectors of the inversion (Jacobian columns, solver vectors,
// sensitivity rows).
//
// Storage: the first element is 16-byte aligned and the capacity is the length
// rounded up to a multiple of 4, so that 4-lane kernels run over whole aligned
// blocks. The slots from the length up to the capacity (the tail) hold +0.0 after
// SetSize and Clear, so a sum or dot product over the whole capacity equals the one
// over the length. An empty vector (length 0) has no storage and is never passed to
// an operation.
//
// Operands: every operation takes its element count from the vector it is called on
// (self); the other vectors must have at least that capacity. Nothing checks this,
// nor indexes: these run in the solvers' innermost loops.
//
// Vectors own their storage and are not copyable; arrays of them hold shared
// references (arTSSEVector).
class TFVector {
 public:
  // An empty vector for length 0, otherwise SetSize(length).
  explicit TFVector(std::int32_t length = 0);
  virtual ~TFVector() = default;
  TFVector(const TFVector&) = delete;
  TFVector& operator=(const TFVector&) = delete;

  float GetValue(std::int32_t index) const {
    assert(index >= 0 && index < capacity_);
    return data_[index];
  }
  void SetValue(std::int32_t index, float value) {
    assert(index >= 0 && index < capacity_);
    data_[index] = value;
  }

  // Storage for a new length; the contents are not kept, except when the length is
  // the current non-zero one (then nothing happens). Element values are unspecified,
  // tail slots +0.0. 0 frees the storage. When the storage cannot be allocated the
  // vector is left empty and std::bad_alloc propagates; a negative length, or one
  // whose capacity exceeds the int32 range, throws std::length_error likewise.
  void SetSize(std::int32_t length);
  // Copies every capacity slot (elements and tail) of source. When the capacities
  // differ this vector is first sized to source's capacity (so its length becomes
  // that capacity); otherwise its length stays as it was.
  void Assign(const TFVector& source);
  // +0.0 into every capacity slot.
  void Clear();

  float* Data() { return data_; }
  const float* Data() const { return data_; }
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t Length() const { return length_; }

  // Slot-wise operations: self[i] := ... for every capacity slot, except Divide and
  // Divide3, which only cover the length (their tail keeps its zeros). Masks are
  // all 32 bits set where the comparison holds, else 0.
  virtual void Add(const TFVector& other) = 0;         // self + other
  virtual void Sub(const TFVector& other) = 0;         // self - other
  virtual void Mul(const TFVector& other) = 0;         // self · other
  virtual void Divide(const TFVector& other) = 0;      // self / other (length only)
  virtual void Sqrt(const TFVector& other) = 0;        // √other
  virtual void Reciprocal(const TFVector& other) = 0;  // 1 / other (4-lane: approximate)
  virtual void RSqrt(const TFVector& other) = 0;       // 1 / √other (4-lane: approximate)
  virtual void Max(const TFVector& other) = 0;         // self when self > other, else other
  virtual void Min(const TFVector& other) = 0;         // self when self < other, else other
  virtual void AndBits(const TFVector& other) = 0;
  virtual void OrBits(const TFVector& other) = 0;
  virtual void XorBits(const TFVector& other) = 0;
  virtual void MaskGreater(const TFVector& other) = 0;
  virtual void MaskLess(const TFVector& other) = 0;
  virtual void MaskEqual(const TFVector& other) = 0;
  virtual void MaskGreaterEqual(const TFVector& other) = 0;
  virtual void MaskLessEqual(const TFVector& other) = 0;
  virtual void AddSquares(const TFVector& other) = 0;  // self + other²

  // Reductions. Sums run over the capacity (the zero tail adds nothing). The extreme
  // values, their indexes and the mean cover the length only; the first of equal
  // extremes wins.
  virtual float Sum() = 0;
  virtual float SumAbs() = 0;
  virtual float Dot(const TFVector& other) = 0;
  virtual float MaxValue() = 0;
  virtual float MaxAbs() = 0;
  virtual std::int32_t MaxIndex() = 0;
  virtual float MinValue() = 0;
  virtual float MinAbs() = 0;
  virtual std::int32_t MinIndex() = 0;
  virtual float Mean() = 0;

  virtual void ScaleBy(float x) = 0;                               // x · self
  virtual void Add3(const TFVector& a, const TFVector& b) = 0;     // a + b
  virtual void Sub3(const TFVector& a, const TFVector& b) = 0;     // a - b
  virtual void Mul3(const TFVector& a, const TFVector& b) = 0;     // a · b
  virtual void Divide3(const TFVector& a, const TFVector& b) = 0;  // a / b (length only)
  virtual void Sqr(const TFVector& other) = 0;                     // other²
  virtual void Max3(const TFVector& a, const TFVector& b) = 0;     // a when a > b, else b
  virtual void Min3(const TFVector& a, const TFVector& b) = 0;     // b when a >= b, else a
  virtual void AddScalar(float x) = 0;                             // x + self
  virtual void LinComb(const TFVector& a, const TFVector& b, float s, float t) = 0;  // s·a + t·b
  virtual void AccumulateScaled(const TFVector& other, float x) = 0;  // self + x·other
  virtual void LerpTo(const TFVector& other, float x) = 0;            // self + x·(other - self)
  virtual void Lerp3(const TFVector& a, const TFVector& b, float x) = 0;  // a + x·(b - a)
  virtual float SumSquares() = 0;                                         // Σ self²
  virtual float SumAbsDiff(const TFVector& other) = 0;                    // Σ |self - other|
  virtual float SumSqDiff(const TFVector& other) = 0;                     // Σ (self - other)²

  // Forms with two further arguments that no implementation uses; they call the
  // virtual operation of their name, so a class that replaces it changes them too.
  void Add3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) { Add3(a, b); }
  void Sub3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) { Sub3(a, b); }
  void Mul3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) { Mul3(a, b); }
  void Divide3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) {
    Divide3(a, b);
  }
  void Max3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) { Max3(a, b); }
  void Min3Ext(const TFVector& a, const TFVector& b, std::int32_t, std::int32_t) { Min3(a, b); }

 private:
  float* data_ = nullptr;               // first element, inside block_
  std::unique_ptr<std::byte[]> block_;  // capacity·4 + 16 bytes
  std::int32_t capacity_ = 0;
  std::int32_t length_ = 0;
};

// Scalar forms: each slot is computed in extended precision and rounded to single
// when stored; sums keep an extended partial within each block of four slots (Sum,
// Dot, SumSquares, Mean) or each slot (SumAbs, SumAbsDiff, SumSqDiff).
class TX87Vector : public TFVector {
 public:
  using TFVector::TFVector;

  void Add(const TFVector& other) override;
  void Sub(const TFVector& other) override;
  void Mul(const TFVector& other) override;
  void Divide(const TFVector& other) override;
  void Sqrt(const TFVector& other) override;
  void Reciprocal(const TFVector& other) override;
  void RSqrt(const TFVector& other) override;
  void Max(const TFVector& other) override;
  void Min(const TFVector& other) override;
  void AndBits(const TFVector& other) override;
  void OrBits(const TFVector& other) override;
  void XorBits(const TFVector& other) override;
  void MaskGreater(const TFVector& other) override;
  void MaskLess(const TFVector& other) override;
  void MaskEqual(const TFVector& other) override;
  void MaskGreaterEqual(const TFVector& other) override;
  void MaskLessEqual(const TFVector& other) override;
  void AddSquares(const TFVector& other) override;
  float Sum() override;
  float SumAbs() override;
  float Dot(const TFVector& other) override;
  float MaxValue() override;
  float MaxAbs() override;
  std::int32_t MaxIndex() override;
  float MinValue() override;
  float MinAbs() override;
  std::int32_t MinIndex() override;
  float Mean() override;
  void ScaleBy(float x) override;
  void Add3(const TFVector& a, const TFVector& b) override;
  void Sub3(const TFVector& a, const TFVector& b) override;
  void Mul3(const TFVector& a, const TFVector& b) override;
  void Divide3(const TFVector& a, const TFVector& b) override;
  void Sqr(const TFVector& other) override;
  void Max3(const TFVector& a, const TFVector& b) override;
  void Min3(const TFVector& a, const TFVector& b) override;
  void AddScalar(float x) override;
  void LinComb(const TFVector& a, const TFVector& b, float s, float t) override;
  void AccumulateScaled(const TFVector& other, float x) override;
  void LerpTo(const TFVector& other, float x) override;
  void Lerp3(const TFVector& a, const TFVector& b, float x) override;
  float SumSquares() override;
  float SumAbsDiff(const TFVector& other) override;
  float SumSqDiff(const TFVector& other) override;
};

// The vector the system creates: 4-lane (128-bit) kernels over aligned blocks of 16,
// then 4 slots, for the operations below; the rest are the scalar forms. Reciprocal
// and RSqrt use the processor's approximate instructions (relative error at most
// 1.5·2^-12). On processors without the 4-lane instructions the same kernels run on
// a portable stand-in (exact Reciprocal and RSqrt).
class TSSEVector : public TX87Vector {
 public:
  using TX87Vector::TX87Vector;

  void Add(const TFVector& other) override;
  void Sub(const TFVector& other) override;
  void Mul(const TFVector& other) override;
  void Divide(const TFVector& other) override;
  void Sqrt(const TFVector& other) override;
  void Reciprocal(const TFVector& other) override;
  void RSqrt(const TFVector& other) override;
  void Max(const TFVector& other) override;
  void Min(const TFVector& other) override;
  void AndBits(const TFVector& other) override;
  void OrBits(const TFVector& other) override;
  void XorBits(const TFVector& other) override;
  void MaskGreater(const TFVector& other) override;
  void MaskLess(const TFVector& other) override;
  void MaskEqual(const TFVector& other) override;
  void MaskGreaterEqual(const TFVector& other) override;
  void MaskLessEqual(const TFVector& other) override;
  void AddSquares(const TFVector& other) override;
  float Sum() override;
  float Dot(const TFVector& other) override;
  void Add3(const TFVector& a, const TFVector& b) override;
  void Sub3(const TFVector& a, const TFVector& b) override;
  void Mul3(const TFVector& a, const TFVector& b) override;
  void Divide3(const TFVector& a, const TFVector& b) override;
  void Max3(const TFVector& a, const TFVector& b) override;
  void Min3(const TFVector& a, const TFVector& b) override;
  void LerpTo(const TFVector& other, float x) override;
  float SumSqDiff(const TFVector& other) override;

  // The update steps of the iterative solvers.
  void AddScaled(const TFVector& other, float a);  // self := self + a·other
  void ScaleAdd(const TFVector& other, float a);   // self := a·self + other
  void Scale(float a);                             // self := a·self
};

// Σ v[i]²·w[i] over v's capacity, with the 4-lane kernel.
float WeightedSquareSum(const TFVector& v, const TFVector& w);

// Arrays of vectors share them: a vector lives while any array or variable still
// refers to it.
using TSSEVectorRef = std::shared_ptr<TSSEVector>;
using arTSSEVector = DynArray<TSSEVectorRef>;

// Releases the vector a variable refers to and sets the variable to null; nothing for
// null. The storage goes with the last reference.
template <class V>
void FreeVector(std::shared_ptr<V>& v) {
  v.reset();
}
template <class V>
void FreeVector(std::unique_ptr<V>& v) {
  v.reset();
}

// Sets flush-to-zero and denormals-are-zero in this thread's SIMD control register:
// denormal singles would slow the kernels by orders of magnitude. Every engine thread
// calls it once when it starts; a no-op where the register does not exist.
void SetFlushToZero();

}  // namespace qv
