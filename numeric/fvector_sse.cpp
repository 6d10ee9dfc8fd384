// The 4-lane kernels of TSSEVector. They are written once against the small `lanes`
// layer below: 128-bit SSE registers on x86-64, a portable four-float stand-in
// elsewhere (same lane order, so the same sums; exact reciprocals).

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/fvector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QV_FVECTOR_SSE 1
#else
#define QV_FVECTOR_SSE 0
#endif

namespace qv {

namespace {

namespace lanes {

#if QV_FVECTOR_SSE

using Lanes = __m128;

// All loads and stores are aligned: the storage of every vector starts on 16 bytes
// and every block starts at a multiple of 4 slots.
inline Lanes Load(const float* p) {
  return _mm_load_ps(p);
}
inline void Store(float* p, Lanes v) {
  _mm_store_ps(p, v);
}
inline Lanes Splat(float x) {
  return _mm_set1_ps(x);
}
inline Lanes Zero() {
  return _mm_setzero_ps();
}
inline Lanes Add(Lanes a, Lanes b) {
  return _mm_add_ps(a, b);
}
inline Lanes Sub(Lanes a, Lanes b) {
  return _mm_sub_ps(a, b);
}
inline Lanes Mul(Lanes a, Lanes b) {
  return _mm_mul_ps(a, b);
}
inline Lanes Div(Lanes a, Lanes b) {
  return _mm_div_ps(a, b);
}
inline Lanes Sqrt(Lanes a) {
  return _mm_sqrt_ps(a);
}
inline Lanes ApproxReciprocal(Lanes a) {
  return _mm_rcp_ps(a);
}
inline Lanes ApproxRSqrt(Lanes a) {
  return _mm_rsqrt_ps(a);
}
inline Lanes Max(Lanes a, Lanes b) {
  return _mm_max_ps(a, b);
}  // a > b ? a : b
inline Lanes Min(Lanes a, Lanes b) {
  return _mm_min_ps(a, b);
}  // a < b ? a : b
inline Lanes And(Lanes a, Lanes b) {
  return _mm_and_ps(a, b);
}
inline Lanes Or(Lanes a, Lanes b) {
  return _mm_or_ps(a, b);
}
inline Lanes Xor(Lanes a, Lanes b) {
  return _mm_xor_ps(a, b);
}
inline Lanes Greater(Lanes a, Lanes b) {
  return _mm_cmpgt_ps(a, b);
}
inline Lanes Less(Lanes a, Lanes b) {
  return _mm_cmplt_ps(a, b);
}
inline Lanes Equal(Lanes a, Lanes b) {
  return _mm_cmpeq_ps(a, b);
}
inline Lanes GreaterEqual(Lanes a, Lanes b) {
  return _mm_cmpge_ps(a, b);
}
inline Lanes LessEqual(Lanes a, Lanes b) {
  return _mm_cmple_ps(a, b);
}
// mask ? a : b, lane by lane
inline Lanes Select(Lanes mask, Lanes a, Lanes b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline void ToArray(Lanes v, float* out) {
  _mm_storeu_ps(out, v);
}

#else

struct Lanes {
  float v[4];
};

template <class F>
inline Lanes Each(F f) {
  Lanes r;
  for (int k = 0; k < 4; ++k) r.v[k] = f(k);
  return r;
}
inline std::uint32_t Bits(float x) {
  return std::bit_cast<std::uint32_t>(x);
}
inline float FromBits(std::uint32_t b) {
  return std::bit_cast<float>(b);
}
inline float Mask(bool set) {
  return FromBits(set ? 0xFFFFFFFFu : 0u);
}

inline Lanes Load(const float* p) {
  Lanes r;
  std::memcpy(r.v, p, sizeof r.v);
  return r;
}
inline void Store(float* p, Lanes v) {
  std::memcpy(p, v.v, sizeof v.v);
}
inline Lanes Splat(float x) {
  return Each([&](int) { return x; });
}
inline Lanes Zero() {
  return Splat(0.0f);
}
inline Lanes Add(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] + b.v[k]; });
}
inline Lanes Sub(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] - b.v[k]; });
}
inline Lanes Mul(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] * b.v[k]; });
}
inline Lanes Div(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] / b.v[k]; });
}
inline Lanes Sqrt(Lanes a) {
  return Each([&](int k) { return std::sqrt(a.v[k]); });
}
inline Lanes ApproxReciprocal(Lanes a) {
  return Each([&](int k) { return 1.0f / a.v[k]; });
}
inline Lanes ApproxRSqrt(Lanes a) {
  return Each([&](int k) { return 1.0f / std::sqrt(a.v[k]); });
}
inline Lanes Max(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] > b.v[k] ? a.v[k] : b.v[k]; });
}
inline Lanes Min(Lanes a, Lanes b) {
  return Each([&](int k) { return a.v[k] < b.v[k] ? a.v[k] : b.v[k]; });
}
inline Lanes And(Lanes a, Lanes b) {
  return Each([&](int k) { return FromBits(Bits(a.v[k]) & Bits(b.v[k])); });
}
inline Lanes Or(Lanes a, Lanes b) {
  return Each([&](int k) { return FromBits(Bits(a.v[k]) | Bits(b.v[k])); });
}
inline Lanes Xor(Lanes a, Lanes b) {
  return Each([&](int k) { return FromBits(Bits(a.v[k]) ^ Bits(b.v[k])); });
}
inline Lanes Greater(Lanes a, Lanes b) {
  return Each([&](int k) { return Mask(a.v[k] > b.v[k]); });
}
inline Lanes Less(Lanes a, Lanes b) {
  return Each([&](int k) { return Mask(a.v[k] < b.v[k]); });
}
inline Lanes Equal(Lanes a, Lanes b) {
  return Each([&](int k) { return Mask(a.v[k] == b.v[k]); });
}
inline Lanes GreaterEqual(Lanes a, Lanes b) {
  return Each([&](int k) { return Mask(a.v[k] >= b.v[k]); });
}
inline Lanes LessEqual(Lanes a, Lanes b) {
  return Each([&](int k) { return Mask(a.v[k] <= b.v[k]); });
}
inline Lanes Select(Lanes mask, Lanes a, Lanes b) {
  return Each([&](int k) { return Bits(mask.v[k]) ? a.v[k] : b.v[k]; });
}
inline void ToArray(Lanes v, float* out) {
  std::memcpy(out, v.v, sizeof v.v);
}

#endif

// (S0 + S2) + (S1 + S3) of S = a + b, in single precision.
inline float Total(Lanes a, Lanes b) {
  float s[4];
  ToArray(Add(a, b), s);
  return (s[0] + s[2]) + (s[1] + s[3]);
}

}  // namespace lanes

using lanes::Lanes;

// Calls block(i) for the aligned blocks of four slots below count: unrolled over 16
// slots while at least 16 remain, then one block of four at a time.
template <class Block>
inline void ForBlocks(std::int32_t count, Block block) {
  std::int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    block(i);
    block(i + 4);
    block(i + 8);
    block(i + 12);
  }
  for (; i + 4 <= count; i += 4) block(i);
}

// self[i] := f(self[i], other[i]) over the capacity of self.
template <class F>
inline void Combine(TFVector& self, const TFVector& other, F f) {
  float* s = self.Data();
  const float* o = other.Data();
  ForBlocks(self.Capacity(), [&](std::int32_t i) {
    lanes::Store(s + i, f(lanes::Load(s + i), lanes::Load(o + i)));
  });
}

// self[i] := f(a[i], b[i]) over the capacity of self.
template <class F>
inline void Combine3(TFVector& self, const TFVector& a, const TFVector& b, F f) {
  float* s = self.Data();
  const float* pa = a.Data();
  const float* pb = b.Data();
  ForBlocks(self.Capacity(), [&](std::int32_t i) {
    lanes::Store(s + i, f(lanes::Load(pa + i), lanes::Load(pb + i)));
  });
}

// Quotients for the slots below the length only: whole blocks of four, then the last
// partial block slot by slot, so that the tail keeps its zeros.
inline void DivideOverLength(TFVector& self, const float* numerator, const float* denominator) {
  float* s = self.Data();
  const std::int32_t whole = self.Length() & ~std::int32_t{3};
  ForBlocks(whole, [&](std::int32_t i) {
    lanes::Store(s + i, lanes::Div(lanes::Load(numerator + i), lanes::Load(denominator + i)));
  });
  for (std::int32_t i = whole; i < self.Length(); ++i) s[i] = numerator[i] / denominator[i];
}

// Σ term(i) over the capacity with two partial sums: A takes the 1st and 3rd group
// of every 16-slot block, B the 2nd and 4th; the groups after the 16-slot blocks go to
// A or B as restAtA says.
template <class Term>
inline float TwoPartialSum(std::int32_t count, bool restAtA, Term term) {
  Lanes a = lanes::Zero();
  Lanes b = lanes::Zero();
  std::int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    a = lanes::Add(a, term(i));
    b = lanes::Add(b, term(i + 4));
    a = lanes::Add(a, term(i + 8));
    b = lanes::Add(b, term(i + 12));
  }
  for (; i + 4 <= count; i += 4) {
    if (restAtA)
      a = lanes::Add(a, term(i));
    else
      b = lanes::Add(b, term(i));
  }
  return lanes::Total(a, b);
}

}  // namespace

void TSSEVector::Add(const TFVector& other) {
  Combine(*this, other, lanes::Add);
}
void TSSEVector::Sub(const TFVector& other) {
  Combine(*this, other, lanes::Sub);
}
void TSSEVector::Mul(const TFVector& other) {
  Combine(*this, other, lanes::Mul);
}

void TSSEVector::Divide(const TFVector& other) {
  DivideOverLength(*this, Data(), other.Data());
}

void TSSEVector::Sqrt(const TFVector& other) {
  Combine(*this, other, [](Lanes, Lanes o) { return lanes::Sqrt(o); });
}
void TSSEVector::Reciprocal(const TFVector& other) {
  Combine(*this, other, [](Lanes, Lanes o) { return lanes::ApproxReciprocal(o); });
}
void TSSEVector::RSqrt(const TFVector& other) {
  Combine(*this, other, [](Lanes, Lanes o) { return lanes::ApproxRSqrt(o); });
}

void TSSEVector::Max(const TFVector& other) {
  Combine(*this, other, lanes::Max);
}
void TSSEVector::Min(const TFVector& other) {
  Combine(*this, other, lanes::Min);
}
void TSSEVector::AndBits(const TFVector& other) {
  Combine(*this, other, lanes::And);
}
void TSSEVector::OrBits(const TFVector& other) {
  Combine(*this, other, lanes::Or);
}
void TSSEVector::XorBits(const TFVector& other) {
  Combine(*this, other, lanes::Xor);
}
void TSSEVector::MaskGreater(const TFVector& other) {
  Combine(*this, other, lanes::Greater);
}
void TSSEVector::MaskLess(const TFVector& other) {
  Combine(*this, other, lanes::Less);
}
void TSSEVector::MaskEqual(const TFVector& other) {
  Combine(*this, other, lanes::Equal);
}
void TSSEVector::MaskGreaterEqual(const TFVector& other) {
  Combine(*this, other, lanes::GreaterEqual);
}
void TSSEVector::MaskLessEqual(const TFVector& other) {
  Combine(*this, other, lanes::LessEqual);
}

void TSSEVector::AddSquares(const TFVector& other) {
  Combine(*this, other, [](Lanes s, Lanes o) { return lanes::Add(s, lanes::Mul(o, o)); });
}

float TSSEVector::Sum() {
  const float* s = Data();
  return TwoPartialSum(Capacity(), false, [&](std::int32_t i) { return lanes::Load(s + i); });
}

float TSSEVector::Dot(const TFVector& other) {
  const float* s = Data();
  const float* o = other.Data();
  return TwoPartialSum(Capacity(), true, [&](std::int32_t i) {
    return lanes::Mul(lanes::Load(s + i), lanes::Load(o + i));
  });
}

void TSSEVector::Add3(const TFVector& a, const TFVector& b) {
  Combine3(*this, a, b, lanes::Add);
}
void TSSEVector::Sub3(const TFVector& a, const TFVector& b) {
  Combine3(*this, a, b, lanes::Sub);
}
void TSSEVector::Mul3(const TFVector& a, const TFVector& b) {
  Combine3(*this, a, b, lanes::Mul);
}

void TSSEVector::Divide3(const TFVector& a, const TFVector& b) {
  DivideOverLength(*this, a.Data(), b.Data());
}

void TSSEVector::Max3(const TFVector& a, const TFVector& b) {
  Combine3(*this, a, b, lanes::Max);
}

void TSSEVector::Min3(const TFVector& a, const TFVector& b) {
  // b where a >= b, else a (a NaN in either gives a)
  Combine3(*this, a, b,
           [](Lanes x, Lanes y) { return lanes::Select(lanes::GreaterEqual(x, y), y, x); });
}

void TSSEVector::LerpTo(const TFVector& other, float x) {
  const Lanes factor = lanes::Splat(x);
  Combine(*this, other,
          [&](Lanes s, Lanes o) { return lanes::Add(s, lanes::Mul(factor, lanes::Sub(o, s))); });
}

float TSSEVector::SumSqDiff(const TFVector& other) {
  const float* s = Data();
  const float* o = other.Data();
  Lanes sum = lanes::Zero();
  for (std::int32_t i = 0; i + 4 <= Capacity(); i += 4) {
    const Lanes d = lanes::Sub(lanes::Load(s + i), lanes::Load(o + i));
    sum = lanes::Add(sum, lanes::Mul(d, d));
  }
  return lanes::Total(sum, lanes::Zero());
}

void TSSEVector::AddScaled(const TFVector& other, float a) {
  const Lanes factor = lanes::Splat(a);
  Combine(*this, other, [&](Lanes s, Lanes o) { return lanes::Add(s, lanes::Mul(factor, o)); });
}

void TSSEVector::ScaleAdd(const TFVector& other, float a) {
  const Lanes factor = lanes::Splat(a);
  Combine(*this, other, [&](Lanes s, Lanes o) { return lanes::Add(lanes::Mul(factor, s), o); });
}

void TSSEVector::Scale(float a) {
  const Lanes factor = lanes::Splat(a);
  float* s = Data();
  ForBlocks(Capacity(),
            [&](std::int32_t i) { lanes::Store(s + i, lanes::Mul(factor, lanes::Load(s + i))); });
}

float WeightedSquareSum(const TFVector& v, const TFVector& w) {
  const float* pv = v.Data();
  const float* pw = w.Data();
  return TwoPartialSum(v.Capacity(), true, [&](std::int32_t i) {
    const Lanes x = lanes::Load(pv + i);
    return lanes::Mul(lanes::Mul(x, x), lanes::Load(pw + i));
  });
}

void SetFlushToZero() {
#if QV_FVECTOR_SSE
  constexpr unsigned kFlushToZero = 0x8000;       // results that would be denormal become 0
  constexpr unsigned kDenormalsAreZero = 0x0040;  // denormal operands are read as 0
  _mm_setcsr(_mm_getcsr() | kFlushToZero | kDenormalsAreZero);
#endif
}

}  // namespace qv
