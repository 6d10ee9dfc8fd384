/*
 * Checks the scalar and the four-lane single-precision vector through their common base TFVector.
 * The first tests pin down the storage rules the kernels rely on: capacity in multiples of four,
 * 16-byte alignment and zeros in the tail slots past the length. The rest is driven by tables
 * whose rows pair a kernel call with a reference formula. FVectorKernels draws operands seeded by
 * the length, runs the rows for both classes at several lengths, and compares within a tolerance
 * derived from the operands or bit for bit. A new kernel is covered by adding a row.
 */
#include "numeric/fvector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {
namespace {

// Compares the bits because -0.0f == 0.0f holds, while negative zero has the pattern 0x80000000
// and must not pass here.
bool IsPositiveZero(float v) {
  return std::bit_cast<std::uint32_t>(v) == 0;
}

// SetSize comes first because it makes the storage and zeroes the tail; the loop then writes the
// elements alone, so the tail stays zero.
void Fill(TFVector& v, const std::vector<float>& values) {
  v.SetSize(static_cast<std::int32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    v.SetValue(static_cast<std::int32_t>(i), values[i]);
}

TEST(FVector, SetSizeRoundsTheCapacityAlignsAndZeroesTheTail) {
  TSSEVector v(0);
  EXPECT_EQ(v.Length(), 0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.Data(), nullptr);

  v.SetSize(5);
  EXPECT_EQ(v.Length(), 5);
  // The capacity is the length rounded up to a multiple of four: 5 gives 8, 13 gives 16 and 1001
  // gives 1004, while 8 stays 8. At most three slots are therefore tail.
  EXPECT_EQ(v.Capacity(), 8);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.Data()) % 16, 0u);
  for (int i = 5; i < 8; ++i) EXPECT_TRUE(IsPositiveZero(v.GetValue(i))) << i;

  v.SetSize(8);
  EXPECT_EQ(v.Capacity(), 8);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.Data()) % 16, 0u);

  for (int length : {1, 2, 3, 4, 13, 1001}) {
    TX87Vector w(length);
    EXPECT_EQ(w.Capacity() % 4, 0);
    EXPECT_LE(w.Capacity() - length, 3);
    EXPECT_GE(w.Capacity() - length, 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(w.Data()) % 16, 0u);
    for (int i = length; i < w.Capacity(); ++i) EXPECT_TRUE(IsPositiveZero(w.GetValue(i)));
  }

  v.SetSize(0);
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.Data(), nullptr);

  // A length no storage can hold leaves the vector empty, as a failed allocation does.
  TSSEVector bad(5);
  EXPECT_THROW(bad.SetSize(-1), std::length_error);
  EXPECT_EQ(bad.Length(), 0);
  EXPECT_EQ(bad.Data(), nullptr);
}

TEST(FVector, SetSizeKeepsTheContentsOnlyForTheCurrentLength) {
  TSSEVector v;
  Fill(v, {1, 2, 3, 4, 5, 6});
  // The same address after SetSize(6) shows that asking for the current length does not allocate
  // again, which is why the contents survive.
  const float* before = v.Data();
  v.SetSize(6);
  EXPECT_EQ(v.Data(), before);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v.GetValue(i), i + 1);

  v.SetSize(7);  // new storage: the elements are unspecified, the tail is zero
  EXPECT_EQ(v.Length(), 7);
  EXPECT_TRUE(IsPositiveZero(v.GetValue(7)));
}

TEST(FVector, AssignCopiesEveryCapacitySlotAndTakesTheSourceCapacity) {
  TSSEVector source;
  Fill(source, {1, 2, 3, 4, 5});

  TSSEVector small(3);  // capacity 4: resized to the source's capacity
  small.Assign(source);
  // The new length is the source's capacity, 8, not its length, 5, so the three zero tail slots of
  // the source become elements here.
  EXPECT_EQ(small.Length(), 8);
  EXPECT_EQ(small.Capacity(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(small.GetValue(i), source.GetValue(i)) << i;

  TSSEVector same;  // capacity 8 already: keeps its length, gets all 8 slots
  Fill(same, {9, 9, 9, 9, 9, 9});
  // Puts nonzero values into the two tail slots, so the zeros found there later can only have come
  // from the copy.
  same.SetValue(6, 9);
  same.SetValue(7, 9);
  same.Assign(source);
  EXPECT_EQ(same.Length(), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(same.GetValue(i), i + 1);
  for (int i = 5; i < 8; ++i) EXPECT_TRUE(IsPositiveZero(same.GetValue(i))) << i;

  same.Clear();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(IsPositiveZero(same.GetValue(i))) << i;
}

// The extremes and the mean look at the elements, not at the zero tail slots.
TEST(FVector, ExtremesAndMeanCoverTheElementsOnly) {
  TX87Vector scalar;
  TSSEVector lanes;
  // The casts give both pointers the base type, which the braced list needs to deduce a single
  // element type.
  for (TFVector* v : {static_cast<TFVector*>(&scalar), static_cast<TFVector*>(&lanes)}) {
    // Five elements leave three zero slots up to capacity 8. With values that are all negative, a
    // kernel that took in the tail would report 0 as the maximum and as the smallest magnitude.
    Fill(*v, {-3, -1, -2, -5, -4});
    EXPECT_EQ(v->MaxValue(), -1);
    EXPECT_EQ(v->MaxIndex(), 1);
    EXPECT_EQ(v->MinValue(), -5);
    EXPECT_EQ(v->MinIndex(), 3);
    EXPECT_EQ(v->MaxAbs(), 5);
    EXPECT_EQ(v->MinAbs(), 1);

    Fill(*v, {1, 2, 3, 4, 5});
    // 15 / 5 = 3; dividing by the capacity would give 15 / 8 = 1.875.
    EXPECT_EQ(v->Mean(), 3.0f);
    EXPECT_EQ(v->MinAbs(), 1);  // not the tail's 0
    EXPECT_EQ(v->Sum(), 15.0f);

    Fill(*v, {1, 3, 3, 2});
    EXPECT_EQ(v->MaxIndex(), 1);  // the first of equal extremes
    // Four elements fill one group of lanes with no tail. The smallest value, -5, has the largest
    // magnitude, so MinAbs cannot be taken from MinValue.
    Fill(*v, {-5, 2, 3, 4});
    EXPECT_EQ(v->MinAbs(), 2);
    // The two 7s lie in different groups of four, at 2 and 4, and the two 1s in the same group, at
    // 1 and 3; in both cases the lower index must win.
    Fill(*v, {4, 1, 7, 1, 7});
    EXPECT_EQ(v->MinIndex(), 1);
    EXPECT_EQ(v->MaxIndex(), 2);
  }
}

TEST(FVector, FreeVectorDropsOneReference) {
  TSSEVectorRef none;
  // A null reference is accepted and stays null.
  FreeVector(none);
  EXPECT_EQ(none, nullptr);

  arTSSEVector columns(2);
  columns[0] = std::make_shared<TSSEVector>(5);
  TSSEVectorRef alias = columns[0];
  FreeVector(columns[0]);
  EXPECT_EQ(columns[0], nullptr);
  EXPECT_EQ(alias->Length(), 5);  // still alive through the other reference

  auto owned = std::make_unique<TX87Vector>(3);
  FreeVector(owned);
  EXPECT_EQ(owned, nullptr);
}

#if defined(__SSE2__)
TEST(FVector, FlushToZeroTurnsDenormalResultsIntoZero) {
  // The flush mode lives in the thread's MXCSR register and would otherwise carry over into later
  // tests.
  const unsigned saved = _mm_getcsr();
  // Volatile keeps the compiler from working out the products itself or reusing the first one, so
  // both multiplications run under the mode then in force.
  volatile float tiny = 1e-30f;
  volatile float factor = 1e-10f;
  const float gradual = tiny * factor;  // 1e-40 is a denormal single
  SetFlushToZero();
  const float flushed = tiny * factor;
  // Restored before the checks, so that they already run in the earlier mode.
  _mm_setcsr(saved);
  EXPECT_GT(gradual, 0.0f);
  EXPECT_EQ(flushed, 0.0f);
}
#endif

// ---- Every kernel of both classes against a double-precision reference -------------

enum class Kind { Scalar, Lanes };
// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in
// messages.
void PrintTo(Kind kind, std::ostream* os) {
  *os << (kind == Kind::Scalar ? "TX87Vector" : "TSSEVector");
}

// The vector comes back empty; Fill gives it its size.
std::unique_ptr<TFVector> Make(Kind kind) {
  if (kind == Kind::Scalar) return std::make_unique<TX87Vector>();
  return std::make_unique<TSSEVector>();
}

// Scalar arguments of the operations.
constexpr float kX = 0.75f;
// kX, kS and kT are short sums of powers of two, so float and double hold them exactly and the
// reference multiplies by the very value the kernel gets.
constexpr float kS = -1.25f;
constexpr float kT = 0.5f;

float FromBits(std::uint32_t b) {
  return std::bit_cast<float>(b);
}
std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}
// All ones is a NaN pattern when read as a float and does not equal itself, so mask results have
// to be compared through Bits.
float Mask(bool set) {
  return FromBits(set ? 0xFFFFFFFFu : 0u);
}

// What the reference is compared as.
enum class Compare {
  Rounded,      // within a few single-precision roundings of the double result
  Approximate,  // the 4-lane reciprocal estimates: 1.5·2^-12 relative
  Bits,         // the same 32-bit pattern
};

// One slot-wise operation: self[i] from self, the positive operand a and the mixed-sign
// operand b, over every capacity slot (the tails of the operands are zero).
struct SlotOperation {
  const char* name;
  void (*apply)(TFVector& self, const TFVector& a, const TFVector& b);
  // Null in the rows compared as Bits, just as bits is null in the others; the test picks the
  // pointer by compare, so the two must agree.
  double (*reference)(double s, double a, double b);  // Rounded, Approximate
  float (*bits)(float s, float a, float b);           // Bits
  Compare compare = Compare::Rounded;
  // Set for the divisions: in the tail they would compute 0 / 0 and leave NaN where later kernels
  // count on zeros.
  bool lengthOnly = false;  // the tail keeps its zeros
  bool lanesOnly = false;   // a non-virtual kernel of TSSEVector
};

// The cast is unchecked and valid only when v really is a TSSEVector. The rows that use it set
// lanesOnly, which makes the test skip them for the scalar class.
TSSEVector& Lanes(TFVector& v) {
  return static_cast<TSSEVector&>(v);
}

// The lambdas capture nothing, so they convert to plain function pointers. Divisors and arguments
// of roots come from a, which is positive, hence the swapped order in Divide3(b, a). The Ext rows
// pass 7 and 9 as extra arguments, and their references do not depend on them.
const SlotOperation kSlotOperations[] = {
    {"Add", [](TFVector& v, const TFVector& a, const TFVector&) { v.Add(a); },
     [](double s, double a, double) { return s + a; }, nullptr},
    {"Sub", [](TFVector& v, const TFVector& a, const TFVector&) { v.Sub(a); },
     [](double s, double a, double) { return s - a; }, nullptr},
    {"Mul", [](TFVector& v, const TFVector& a, const TFVector&) { v.Mul(a); },
     [](double s, double a, double) { return s * a; }, nullptr},
    {"Divide", [](TFVector& v, const TFVector& a, const TFVector&) { v.Divide(a); },
     [](double s, double a, double) { return s / a; }, nullptr, Compare::Rounded, true},
    {"Sqrt", [](TFVector& v, const TFVector& a, const TFVector&) { v.Sqrt(a); },
     [](double, double a, double) { return std::sqrt(a); }, nullptr},
    {"Reciprocal", [](TFVector& v, const TFVector& a, const TFVector&) { v.Reciprocal(a); },
     [](double, double a, double) { return 1 / a; }, nullptr, Compare::Approximate},
    {"RSqrt", [](TFVector& v, const TFVector& a, const TFVector&) { v.RSqrt(a); },
     [](double, double a, double) { return 1 / std::sqrt(a); }, nullptr, Compare::Approximate},
    {"Max", [](TFVector& v, const TFVector& a, const TFVector&) { v.Max(a); },
     [](double s, double a, double) { return s > a ? s : a; }, nullptr},
    {"Min", [](TFVector& v, const TFVector& a, const TFVector&) { v.Min(a); },
     [](double s, double a, double) { return s < a ? s : a; }, nullptr},
    {"AndBits", [](TFVector& v, const TFVector&, const TFVector& b) { v.AndBits(b); }, nullptr,
     [](float s, float, float b) { return FromBits(Bits(s) & Bits(b)); }, Compare::Bits},
    {"OrBits", [](TFVector& v, const TFVector&, const TFVector& b) { v.OrBits(b); }, nullptr,
     [](float s, float, float b) { return FromBits(Bits(s) | Bits(b)); }, Compare::Bits},
    {"XorBits", [](TFVector& v, const TFVector&, const TFVector& b) { v.XorBits(b); }, nullptr,
     [](float s, float, float b) { return FromBits(Bits(s) ^ Bits(b)); }, Compare::Bits},
    {"MaskGreater", [](TFVector& v, const TFVector& a, const TFVector&) { v.MaskGreater(a); },
     nullptr, [](float s, float a, float) { return Mask(s > a); }, Compare::Bits},
    {"MaskLess", [](TFVector& v, const TFVector& a, const TFVector&) { v.MaskLess(a); }, nullptr,
     [](float s, float a, float) { return Mask(s < a); }, Compare::Bits},
    {"MaskEqual", [](TFVector& v, const TFVector& a, const TFVector&) { v.MaskEqual(a); }, nullptr,
     [](float s, float a, float) { return Mask(s == a); }, Compare::Bits},
    {"MaskGreaterEqual",
     [](TFVector& v, const TFVector& a, const TFVector&) { v.MaskGreaterEqual(a); }, nullptr,
     [](float s, float a, float) { return Mask(s >= a); }, Compare::Bits},
    {"MaskLessEqual", [](TFVector& v, const TFVector& a, const TFVector&) { v.MaskLessEqual(a); },
     nullptr, [](float s, float a, float) { return Mask(s <= a); }, Compare::Bits},
    {"AddSquares", [](TFVector& v, const TFVector&, const TFVector& b) { v.AddSquares(b); },
     [](double s, double, double b) { return s + b * b; }, nullptr},
    {"ScaleBy", [](TFVector& v, const TFVector&, const TFVector&) { v.ScaleBy(kX); },
     [](double s, double, double) { return kX * s; }, nullptr},
    {"Add3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Add3(a, b); },
     [](double, double a, double b) { return a + b; }, nullptr},
    {"Add3Ext", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Add3Ext(a, b, 7, 9); },
     [](double, double a, double b) { return a + b; }, nullptr},
    {"Sub3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Sub3(a, b); },
     [](double, double a, double b) { return a - b; }, nullptr},
    {"Sub3Ext", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Sub3Ext(a, b, 7, 9); },
     [](double, double a, double b) { return a - b; }, nullptr},
    {"Mul3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Mul3(a, b); },
     [](double, double a, double b) { return a * b; }, nullptr},
    {"Mul3Ext", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Mul3Ext(a, b, 7, 9); },
     [](double, double a, double b) { return a * b; }, nullptr},
    {"Divide3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Divide3(b, a); },
     [](double, double a, double b) { return b / a; }, nullptr, Compare::Rounded, true},
    {"Divide3Ext",
     [](TFVector& v, const TFVector& a, const TFVector& b) { v.Divide3Ext(b, a, 7, 9); },
     [](double, double a, double b) { return b / a; }, nullptr, Compare::Rounded, true},
    {"Sqr", [](TFVector& v, const TFVector&, const TFVector& b) { v.Sqr(b); },
     [](double, double, double b) { return b * b; }, nullptr},
    {"Max3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Max3(a, b); },
     [](double, double a, double b) { return a > b ? a : b; }, nullptr},
    {"Max3Ext", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Max3Ext(b, a, 7, 9); },
     [](double, double a, double b) { return b > a ? b : a; }, nullptr},
    {"Min3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Min3(a, b); },
     [](double, double a, double b) { return a >= b ? b : a; }, nullptr},
    {"Min3Ext", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Min3Ext(b, a, 7, 9); },
     [](double, double a, double b) { return b >= a ? a : b; }, nullptr},
    {"AddScalar", [](TFVector& v, const TFVector&, const TFVector&) { v.AddScalar(kX); },
     [](double s, double, double) { return kX + s; }, nullptr},
    {"LinComb", [](TFVector& v, const TFVector& a, const TFVector& b) { v.LinComb(a, b, kS, kT); },
     [](double, double a, double b) { return kS * a + kT * b; }, nullptr},
    {"AccumulateScaled",
     [](TFVector& v, const TFVector&, const TFVector& b) { v.AccumulateScaled(b, kX); },
     [](double s, double, double b) { return s + kX * b; }, nullptr},
    {"LerpTo", [](TFVector& v, const TFVector&, const TFVector& b) { v.LerpTo(b, kX); },
     [](double s, double, double b) { return s + kX * (b - s); }, nullptr},
    {"Lerp3", [](TFVector& v, const TFVector& a, const TFVector& b) { v.Lerp3(a, b, kX); },
     [](double, double a, double b) { return a + kX * (b - a); }, nullptr},
    {"AddScaled",
     [](TFVector& v, const TFVector&, const TFVector& b) { Lanes(v).AddScaled(b, kX); },
     [](double s, double, double b) { return s + kX * b; }, nullptr, Compare::Rounded, false, true},
    {"ScaleAdd", [](TFVector& v, const TFVector&, const TFVector& b) { Lanes(v).ScaleAdd(b, kX); },
     [](double s, double, double b) { return kX * s + b; }, nullptr, Compare::Rounded, false, true},
    {"Scale", [](TFVector& v, const TFVector&, const TFVector&) { Lanes(v).Scale(kX); },
     [](double s, double, double) { return kX * s; }, nullptr, Compare::Rounded, false, true},
};

// One sum over the elements: apply gives the result, term(s, a, b, n) the addend of
// element i in the reference (the tails add nothing).
struct SumOperation {
  const char* name;
  double (*apply)(TFVector& self, const TFVector& a, const TFVector& b);
  // n is the element count, which Mean needs: its addends are s / n, so that their sum is the
  // mean.
  double (*term)(double s, double a, double b, int n);
};

// Braces in double{...} widen the float result and would refuse a narrowing conversion. The
// reference adds its terms in double, so nearly all of the difference comes from the kernel.
const SumOperation kSumOperations[] = {
    {"Sum", [](TFVector& v, const TFVector&, const TFVector&) { return double{v.Sum()}; },
     [](double s, double, double, int) { return s; }},
    {"SumAbs", [](TFVector& v, const TFVector&, const TFVector&) { return double{v.SumAbs()}; },
     [](double s, double, double, int) { return std::abs(s); }},
    {"Dot", [](TFVector& v, const TFVector& a, const TFVector&) { return double{v.Dot(a)}; },
     [](double s, double a, double, int) { return s * a; }},
    {"SumSquares",
     [](TFVector& v, const TFVector&, const TFVector&) { return double{v.SumSquares()}; },
     [](double s, double, double, int) { return s * s; }},
    {"SumAbsDiff",
     [](TFVector& v, const TFVector&, const TFVector& b) { return double{v.SumAbsDiff(b)}; },
     [](double s, double, double b, int) { return std::abs(s - b); }},
    {"SumSqDiff",
     [](TFVector& v, const TFVector&, const TFVector& b) { return double{v.SumSqDiff(b)}; },
     [](double s, double, double b, int) { return (s - b) * (s - b); }},
    {"Mean", [](TFVector& v, const TFVector&, const TFVector&) { return double{v.Mean()}; },
     [](double s, double, double, int n) { return s / n; }},
    {"WeightedSquareSum",
     [](TFVector& v, const TFVector& a, const TFVector&) {
       // A free function, not a method; its result is the sum of v squared times a.
       return double{WeightedSquareSum(v, a)};
     },
     [](double s, double a, double, int) { return s * s * a; }},
};

class FVectorKernels : public testing::TestWithParam<std::tuple<Kind, int>> {
 protected:
  void SetUp() override {
    std::tie(kind_, n_) = GetParam();
    // Seeding with the length gives both classes the same operands at a given length and makes a
    // failure repeatable.
    std::mt19937 random(static_cast<unsigned>(n_));
    std::uniform_real_distribution<float> mixed(-2.0f, 2.0f);
    // Staying at 0.5 or above keeps quotients and reciprocals finite and moderate; zeros reach
    // these kernels only through the tail.
    std::uniform_real_distribution<float> positive(0.5f, 2.0f);
    for (int i = 0; i < n_; ++i) {
      a_.push_back(positive(random));
      b_.push_back(mixed(random));
      // Every third element of self equals a's, so the masks and extremes meet ties.
      s_.push_back(i % 3 == 0 ? a_.back() : mixed(random));
    }
  }

  // The operands as vectors of the class under test.
  std::unique_ptr<TFVector> Vector(const std::vector<float>& values) const {
    // Both tests build new vectors for each row, since a kernel overwrites self and would
    // otherwise change the input of the next row.
    auto v = Make(kind_);
    Fill(*v, values);
    return v;
  }

  // Slot i of an operand including the zero tail.
  static float Slot(const std::vector<float>& values, int i) {
    // Mirrors the zero tail that SetSize leaves, so the reference can be worked out for slots past
    // the length as well.
    return i < static_cast<int>(values.size()) ? values[i] : 0.0f;
  }

  Kind kind_ = Kind::Scalar;
  int n_ = 0;
  std::vector<float> s_, a_, b_;
};

TEST_P(FVectorKernels, SlotOperationsMatchTheReference) {
  for (const SlotOperation& op : kSlotOperations) {
    if (op.lanesOnly && kind_ != Kind::Lanes) continue;
    SCOPED_TRACE(op.name);
    auto self = Vector(s_);
    const auto a = Vector(a_);
    const auto b = Vector(b_);
    op.apply(*self, *a, *b);
    // The loop below reads up to the capacity, so a kernel that resized its vector must stop the
    // test here.
    ASSERT_EQ(self->Length(), n_);
    // Tail slots are compared too, and they need not stay zero: AddScalar leaves 0.75 there, and
    // MaskEqual leaves all ones because 0 == 0.
    for (int i = 0; i < self->Capacity(); ++i) {
      const float s = Slot(s_, i), av = Slot(a_, i), bv = Slot(b_, i);
      const float got = self->GetValue(i);
      if (op.lengthOnly && i >= n_) {
        EXPECT_TRUE(IsPositiveZero(got)) << "tail slot " << i;
        continue;
      }
      if (op.compare == Compare::Bits) {
        EXPECT_EQ(Bits(got), Bits(op.bits(s, av, bv))) << "slot " << i;
        continue;
      }
      const double want = op.reference(s, av, bv);
      // Reciprocal and RSqrt give infinity for the zero tail of a. The difference of two equal
      // infinities is NaN, so these slots are compared directly.
      if (std::isinf(want)) {
        EXPECT_EQ(got, want) << "slot " << i;
        continue;
      }
      // An estimate may be off by a share of the result: for want = 2 that is 1.5 * 2 / 4096,
      // about 7.3e-4. Other rows scale with the operands as well, because a result near zero can
      // come from large terms: with s = a = 1, Sub gives 0 but is still allowed at least 8 * 2 /
      // 2^24, about 9.5e-7. When operands and result are all zero the tolerance is 0, so the slot
      // must be exactly zero.
      const double tolerance =
          op.compare == Compare::Approximate
              ? 1.5 * std::ldexp(std::abs(want), -12)
              : 8 * std::ldexp(std::abs(s) + std::abs(av) + std::abs(bv) + std::abs(want), -24);
      EXPECT_NEAR(got, want, tolerance) << "slot " << i;
    }
  }
}

TEST_P(FVectorKernels, SumsMatchTheReference) {
  for (const SumOperation& op : kSumOperations) {
    SCOPED_TRACE(op.name);
    auto self = Vector(s_);
    const auto a = Vector(a_);
    const auto b = Vector(b_);
    double want = 0;
    double magnitude = 0;
    for (int i = 0; i < n_; ++i) {
      const double t = op.term(s_[i], a_[i], b_[i], n_);
      want += t;
      // Addends of mixed sign can nearly cancel, so the bound rests on their magnitudes and not on
      // want. Four addends of size 1 allow (4 + 2) * 4 / 2^24, about 1.4e-6.
      magnitude += std::abs(t);
    }
    // Each of the n additions in single precision may round by half an ulp of the
    // partial sum, which never exceeds the sum of magnitudes.
    const double tolerance = (n_ + 2) * std::ldexp(magnitude, -24);
    EXPECT_NEAR(op.apply(*self, *a, *b), want, tolerance);
  }
}

TEST_P(FVectorKernels, ExtremesMatchTheReference) {
  auto v = Vector(s_);
  std::vector<float> magnitudes;
  for (float s : s_) magnitudes.push_back(std::abs(s));
  // Turns the iterator that pick returns into an index. Both standard searches return the first of
  // equal elements, which is the rule the vector classes follow too.
  const auto first = [](const std::vector<float>& x, auto pick) {
    return static_cast<std::int32_t>(pick(x.begin(), x.end()) - x.begin());
  };
  const auto largest = [](auto b, auto e) { return std::max_element(b, e); };
  const auto smallest = [](auto b, auto e) { return std::min_element(b, e); };
  // Exact comparison is right in this test: an extreme is one of the elements, and taking a
  // magnitude only clears the sign, so nothing is rounded.
  EXPECT_EQ(v->MaxIndex(), first(s_, largest));
  EXPECT_EQ(v->MinIndex(), first(s_, smallest));
  EXPECT_EQ(v->MaxValue(), *std::max_element(s_.begin(), s_.end()));
  EXPECT_EQ(v->MinValue(), *std::min_element(s_.begin(), s_.end()));
  EXPECT_EQ(v->MaxAbs(), *std::max_element(magnitudes.begin(), magnitudes.end()));
  EXPECT_EQ(v->MinAbs(), *std::min_element(magnitudes.begin(), magnitudes.end()));
}

// The lengths cover each kind of tail that matters: 1 and 3 fall short of one group of four, 4, 8
// and 1000 have no tail, and 5 and 17 start a new group with a single element, leaving three zero
// slots.
INSTANTIATE_TEST_SUITE_P(KindsAndLengths, FVectorKernels,
                         testing::Combine(testing::Values(Kind::Scalar, Kind::Lanes),
                                          testing::Values(1, 3, 4, 5, 8, 17, 1000)),
                         [](const testing::TestParamInfo<FVectorKernels::ParamType>& info) {
                           // Builds names such as Lanes17. GoogleTest requires them to be unique
                           // and made of letters, digits and underscores.
                           return std::string(std::get<0>(info.param) == Kind::Scalar ? "Scalar"
                                                                                      : "Lanes") +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace qv
