#include <gtest/gtest.h>

#include <complex>
#include <memory>
#include <random>

#include "tdip/complex_kernels.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

constexpr int kThreads = 4;

TSSEVectorRef Vector(int length) {
  auto v = std::make_shared<TSSEVector>(length);
  v->Clear();
  return v;
}

// Rows that are the unit vectors e_p of length n and a product vector p + 1: the summed
// partial vectors of kind 5 are then p + 1 at p exactly once for every item that ran
// once (twice for an item that ran twice, 0 for one that never ran).
void UnitRows(ResForwardInversTD& td, int n) {
  td.TDRowVectors = arTSSEVector(n);
  td.TDProductVector = Vector(std::max(n, 1));
  for (int p = 0; p < n; ++p) {
    td.TDRowVectors[p] = Vector(n);
    td.TDRowVectors[p]->SetValue(p, 1.0f);
    td.TDProductVector->SetValue(p, static_cast<float>(p + 1));
  }
  td.PreparePartialVectors(std::max(n, 1));
}

TEST(TDWorkerPool, EveryItemRunsOnceAndEmptyUnitsCountAsDone) {
  for (int threads : {1, kThreads}) {
    ResForwardInversTD td(threads);
    ASSERT_EQ(td.TDThreadCount(), threads);
    EXPECT_EQ(td.HasWorkers(), threads > 1);
    ASSERT_EQ(static_cast<int>(td.TDThreads.size()), threads);
    for (int n : {0, 1, 2 * kThreads, 2 * kThreads + 1, 37}) {
      UnitRows(td, n);
      td.RunParallelTD(TDTaskRowAccumulate, n);
      for (const TDWorkerSlot& slot : td.TDThreads) EXPECT_EQ(slot.TaskKind, TDTaskRowAccumulate);
      const WorkerPool::Plan plan = WorkerPool::PlanFor(n, threads);
      if (n > 0) {
        EXPECT_EQ(td.CompletedUnits(), plan.unitCount) << threads << " " << n;
      }
      td.SumPartialVectors();
      for (int p = 0; p < n; ++p)
        EXPECT_EQ(td.TDPartialVectors[0]->GetValue(p), p + 1.0f) << threads << " " << n << " " << p;
    }
  }
}

TEST(TDWorkerPool, UnitsAreSingleItemsUpToTwiceTheThreadsThenChunks) {
  // 2T items: 2T units of one; 2T + 1: T chunks of 3, the last one partial.
  EXPECT_EQ(WorkerPool::PlanFor(2 * kThreads, kThreads).unitCount, 2 * kThreads);
  EXPECT_EQ(WorkerPool::PlanFor(2 * kThreads, kThreads).chunkSize, 0);
  const WorkerPool::Plan chunked = WorkerPool::PlanFor(2 * kThreads + 1, kThreads);
  EXPECT_EQ(chunked.unitCount, kThreads);
  EXPECT_EQ(chunked.chunkSize, 3);
  // 2T + 1 = 9 items in chunks of 3 on 4 threads: the fourth unit is empty.
  const WorkerPool::UnitItems last = WorkerPool::ItemsOfUnit(chunked, kThreads - 1, 9);
  EXPECT_GT(last.first, last.last);
}

// Random rows, product entries and row weights for kinds 5 and 6.
struct RowProblem {
  int params = 23, data = 50;
  std::vector<std::vector<float>> rows;
  std::vector<float> product;
  std::vector<double> weights;

  RowProblem() {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    rows.assign(params, std::vector<float>(data));
    for (auto& row : rows)
      for (float& v : row) v = value(random);
    for (int p = 0; p < params; ++p) {
      product.push_back(value(random));
      weights.push_back(0.5 + p * 0.1);
    }
  }

  void Load(ResForwardInversTD& td) const {
    td.TDRowVectors = arTSSEVector(params);
    for (int p = 0; p < params; ++p) {
      td.TDRowVectors[p] = Vector(data);
      for (int i = 0; i < data; ++i) td.TDRowVectors[p]->SetValue(i, rows[p][i]);
    }
    td.TDProductVector = Vector(params);
    for (int p = 0; p < params; ++p) td.TDProductVector->SetValue(p, product[p]);
    td.TDRowWeights = arofdoubleM::FromVector(weights);
    td.PreparePartialVectors(data);
  }
};

TEST(TDWorkerPool, RowProductsEqualAPlainLoop) {
  const RowProblem problem;
  for (bool limitBased : {false, true}) {
    // J x by a plain loop over the rows, in double.
    std::vector<double> jx(problem.data, 0.0);
    for (int p = 0; p < problem.params; ++p) {
      const double c = problem.product[p] * (limitBased ? problem.weights[p] : 1.0);
      for (int i = 0; i < problem.data; ++i) jx[i] += problem.rows[p][i] * static_cast<float>(c);
    }
    for (int threads : {1, kThreads}) {
      ResForwardInversTD td(threads);
      td.TDLimitBased = limitBased;
      problem.Load(td);
      td.RunParallelTD(TDTaskRowAccumulate, problem.params);
      td.SumPartialVectors();
      const TSSEVector& sum = *td.TDPartialVectors[0];
      for (int i = 0; i < problem.data; ++i)
        EXPECT_NEAR(sum.GetValue(i), jx[i], 1e-5) << threads << " " << i;

      // Kind 6: J^T of that sum, each entry exactly the row's dot product.
      td.RunParallelTD(TDTaskRowDot, problem.params);
      for (int p = 0; p < problem.params; ++p) {
        const float expect = static_cast<float>(td.TDRowVectors[p]->Dot(sum) *
                                                (limitBased ? problem.weights[p] : 1.0));
        EXPECT_EQ(td.TDProductVector->GetValue(p), expect) << threads << " " << p;
      }
    }
  }
}

TEST(TDWorkerPool, TwentyThreadsAtMostAndAnUnusedPoolEndsCleanly) {
  ResForwardInversTD many(64);  // never dispatched: its workers still end
  EXPECT_EQ(many.TDThreadCount(), 20);
  EXPECT_EQ(static_cast<int>(many.TDThreads.size()), 20);
  EXPECT_EQ(many.TDThreads[19].ThreadIndex, 19);
}

TEST(TDWorkerPool, OtherKindsDoNothingAndStillFinish) {
  ResForwardInversTD td(kThreads);
  td.RunParallelTD(1, 10);
  td.RunParallelTD(4, 3, 7);
  EXPECT_EQ(td.TDThreads[0].WavenumberIndex, 7);
  EXPECT_EQ(td.CompletedUnits(), 3);
}

// The kernels' own summation order, written out in scalars.
complex ReferenceDot(const complex* d, const complex* w) {
  double s1re = 0, s1im = 0, s2re = 0, s2im = 0;
  for (int k = 0; k < 4; ++k) {
    s1re += w[k].re * d[k].re;
    s1im += w[k].re * d[k].im;
    s2re += w[k].im * d[k].re;
    s2im += w[k].im * d[k].im;
  }
  return complex{s1re - s2im, s1im + s2re};
}

TEST(ComplexKernels, EqualTheReferenceOnUnalignedRuns) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-3.0, 3.0);
  // One double of offset makes every run start off a 16-byte boundary.
  auto storage = std::make_unique<double[]>(3 * 8 + 1 + 8);
  complex* base = reinterpret_cast<complex*>(storage.get() + 1);
  complex *a = base, *w = base + 4, *b = base + 8;
  for (int round = 0; round < 50; ++round) {
    for (int k = 0; k < 12; ++k) base[k] = complex{value(random), value(random)};
    complex diff[4], sum[4];
    for (int k = 0; k < 4; ++k) diff[k] = complex{a[k].re - b[k].re, a[k].im - b[k].im};
    for (int k = 0; k < 4; ++k) sum[k] = complex{a[k].re + b[k].re, a[k].im + b[k].im};

    const complex dd = CDotDiff4(a, w, b), ref = ReferenceDot(diff, w);
    EXPECT_EQ(dd.re, ref.re);
    EXPECT_EQ(dd.im, ref.im);
    const complex d = CDot4(a, w), refA = ReferenceDot(a, w);
    EXPECT_EQ(d.re, refA.re);
    EXPECT_EQ(d.im, refA.im);
    // And the ordinary complex sum, unconjugated.
    std::complex<double> expect = 0.0;
    for (int k = 0; k < 4; ++k)
      expect += std::complex<double>(w[k].re, w[k].im) * std::complex<double>(a[k].re, a[k].im);
    EXPECT_NEAR(d.re, expect.real(), 1e-12);
    EXPECT_NEAR(d.im, expect.imag(), 1e-12);

    complex out[4];
    CSub4(out, a, b);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(out[k].re == diff[k].re && out[k].im == diff[k].im);
    CAdd4(out, a, b);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(out[k].re == sum[k].re && out[k].im == sum[k].im);
  }
}

}  // namespace
}  // namespace qv
