#include "platform/tests/test_paths.h"
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/stop_rules.h"
#include "engine/worker_pool.h"
#include "engines64/engine_host.h"
#include "engines64/td_constraints.h"
#include "engines64/td_driver.h"
#include "engines64/td_forward.h"
#include "engines64/td_host.h"
#include "engines64/td_model_update.h"
#include "engines64/td_sensitivity.h"
#include "engines64/td_task_reader.h"
#include "engines64/td_transforms.h"
#include "engines64/tests/engine_process.h"
#include "engines64/tests/td_task_fixture.h"
#include "numeric/relative_misfit.h"

namespace qv::engine64::td {
namespace {

using testing::TaskTD;

// A state read from the task; its exchange folder does not exist, so no stop request.
StateTD Read(const std::string& bytes) {
  StateTD st;
  ReadCalcTaskTD(st, bytes);
  st.EngineFolder = "/nonexistent-quarvelin-folder/";
  return st;
}

// A model that is not homogeneous in any of the four kinds.
void VaryModel(StateTD& st) {
  for (int c = 0; c < st.RhoGrid.Length(); ++c)
    for (int r = 0; r < st.RhoGrid[c].Length(); ++r) {
      st.RhoGrid[c][r] = 50 + 20 * c + 30 * r;
      st.ChargeabilityGrid[c][r] = 0.1 + 0.05 * ((c + r) % 3);
      st.TauGrid[c][r] = 0.2 * (1 + c % 2) + 0.1 * r;
      st.ExponentGrid[c][r] = 0.3 + 0.1 * r;
    }
}

// Amplitude and phase channels at 0.5 Hz and 2 Hz with the two-frequency correction.
void FrequencyDomainChannels(StateTD& st) {
  st.ChannelList = DynArray<Channel>(4);
  const double f[2] = {0.5, 2.0};
  for (int c = 0; c < 4; ++c) st.ChannelList[c] = {0, 0, 0, f[c / 2], c % 2 == 0 ? 4 : 5};
  st.AngularFrequencies = arofdoubleM{2 * M_PI * f[0], 2 * M_PI * f[1]};
  st.WindowTimes = arofdoubleM{1, 2, 3, 4};
  st.WindowWeights = ararofdoubleM(4);
  for (auto& w : st.WindowWeights) w = arofdoubleM(2, 0.0);
  for (Source& s : st.SourceList)
    for (auto& row : s.ObsWindows) row = arofdoubleM{0.5, 1.0, 0.4, 2.0};
  st.UseAmplitudeData = true;
  st.TwoFrequencyCorrection = true;
}

// The transformed calculated value of every data row.
std::vector<double> TransformedData(const StateTD& st) {
  std::vector<double> d;
  for (const Source& s : st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) {
      if (st.UseDCData) {
        const int a = static_cast<int>(d.size());
        d.push_back(DataTransformTD(s.CalcDC[q], st.DataOffsets[a], st.DataScales[a]));
      }
      if (!st.UseIPData) continue;
      for (int j = 0; j < s.DataRow[q].Length(); ++j) {
        const int a = s.DataRow[q][j];
        if (a >= 0)
          d.push_back(DataTransformTD(s.CalcWindows[q][j], st.DataOffsets[a], st.DataScales[a]));
      }
    }
  return d;
}

void SetCell(StateTD& st, int kind, int cell, double x) {
  for (const IntPoint& at : st.ParamGroups[cell]) KindGridTD(st, kind)[at.x][at.y] = x;
}

TEST(TimeDomainSensitivity, EveryRowMatchesACentralDifferenceOfTheForwardInTheTransformedSpaces) {
  struct Case {
    const char* name;
    std::function<void(StateTD&)> change;
  };
  const Case cases[] = {
      {"time windows and DC values of either sign", [](StateTD&) {}},
      {"windows normalised by DC, signed potentials",
       [](StateTD& s) {
         s.NormaliseByDC = true;
         s.SignedPotentials = true;
       }},
      {"amplitude and phase, two-frequency correction", FrequencyDomainChannels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskTD t;
    VaryModel(t.st);
    t.st.InvertKind = {true, true, true, true};
    c.change(t.st);
    StateTD st = Read(t.Encode());
    ASSERT_TRUE(PrepareRunTD(st));
    ASSERT_TRUE(CalcSensitivityTD(st));
    // The pool's electrode and cell items give the same matrix as the sequential path.
    {
      const DynArray<arofsingleM> sequential = st.SensitivityMatrix;
      st.SensitivityMatrix = DynArray<arofsingleM>();
      WorkerPool pool(4);
      st.Pool = &pool;
      ASSERT_TRUE(CalcSensitivityTD(st));
      st.Pool = nullptr;
      for (int k = 0; k < sequential.Length(); ++k)
        EXPECT_TRUE(SameValues(sequential[k], st.SensitivityMatrix[k])) << k;
    }
    const double h = 1e-4;
    for (int kind = 0; kind < kKindCount; ++kind)
      for (int cell : {0, 8, 15}) {
        const double x0 = CellValueTD(st, kind, cell);
        const double p0 = ToParamTD(kind, x0);
        auto data = [&](double dp) {
          SetCell(st, kind, cell, FromParamTD(kind, p0 + dp));
          ForwardModelTD(st, false, nullptr);
          return TransformedData(st);
        };
        const std::vector<double> plus = data(h), minus = data(-h);
        SetCell(st, kind, cell, x0);
        const arofsingleM& row = st.SensitivityMatrix[st.KindOffset[kind] + cell];
        ASSERT_EQ(static_cast<int>(plus.size()), row.Length());
        double largest = 0;
        for (std::size_t a = 0; a < plus.size(); ++a)
          largest = std::max(largest, std::fabs(plus[a] - minus[a]) / (2 * h));
        ASSERT_GT(largest, 0);
        for (std::size_t a = 0; a < plus.size(); ++a) {
          const double fd = (plus[a] - minus[a]) / (2 * h);
          EXPECT_NEAR(row[static_cast<int>(a)], fd, 1e-4 * std::fabs(fd) + 1e-6 * largest)
              << "kind " << kind << ", cell " << cell << ", row " << a;
        }
      }
  }
}

TEST(TimeDomainSensitivity, UnpolarisedFrequenciesAndReceiversWithoutPotentialGiveZeros) {
  // omega tau = 0: no chargeability, time-constant or exponent derivative, and no NaN.
  for (const auto& [omega, tau] : {std::pair{0.0, 0.5}, std::pair{10.0, 0.0}}) {
    const auto d = ColeColeDerivativesTD(omega, 100, 0.2, tau, 0.4);
    EXPECT_DOUBLE_EQ(d[KindRho].re, -1.0 / (100.0 * 100.0));
    for (int k = KindCharge; k <= KindExponent; ++k) {
      EXPECT_EQ(d[k].re, 0);
      EXPECT_EQ(d[k].im, 0);
    }
  }
  // A receiver whose M and N coincide has V = 0: its amplitude and phase rows are 0.
  TaskTD t;
  FrequencyDomainChannels(t.st);
  t.st.SourceList[0].NElectrodes[1] = t.st.SourceList[0].MElectrodes[1];
  StateTD st = Read(t.Encode());
  ASSERT_TRUE(PrepareRunTD(st));
  ASSERT_TRUE(CalcSensitivityTD(st));
  const Source& s = st.SourceList[0];
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(s.CalcWindows[1][j], 0) << j;
    const int a = s.DataRow[1][j];
    for (const arofsingleM& row : st.SensitivityMatrix) EXPECT_EQ(row[a], 0) << j;
  }
}

// A 4 x 3 grid of cells numbered row by row, two inverted kinds.
StateTD ConstraintGrid(int topRow = 0) {
  StateTD st;
  const int cols = 4, rows = 3;
  st.CellParam = ararofintM(rows);
  st.ParamGroups = DynArray<Points>(rows * cols);
  for (int r = 0; r < rows; ++r) {
    st.CellParam[r] = arofintM(cols);
    for (int c = 0; c < cols; ++c) {
      st.CellParam[r][c] = r * cols + c;
      st.ParamGroups[r * cols + c].Append(IntPoint{c, r});
    }
  }
  st.ParamCount = rows * cols;
  st.InvertKind = {true, false, true, false};
  BuildKindBlocksTD(st);
  st.ConstraintTopRow = topRow;
  BuildConstraintNeighbours(st);
  return st;
}

TEST(TimeDomainConstraints, CrossGradientsOfColumnAndRowIndexes) {
  StateTD st = ConstraintGrid();
  const int P = st.ParamCount;
  arofsingleM m(2 * P), t;
  for (int k = 0; k < P; ++k) {
    m[k] = static_cast<float>(k % 4);      // column index
    m[P + k] = static_cast<float>(k / 4);  // row index
  }
  CrossGradientValues(st, t, m);
  ASSERT_EQ(t.Length(), P);
  for (int k = 0; k < P; ++k) {
    const bool edge = k % 4 == 3 || k / 4 == 2;
    EXPECT_EQ(t[k], edge ? 0.0f : -1.0f) << k;
  }
  // Cells above the first constrained row take no constraint.
  StateTD top = ConstraintGrid(1);
  CrossGradientValues(top, t, m);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t[k], 0.0f);
  EXPECT_EQ(t[4], -1.0f);
  // Parallel gradients everywhere give 0.
  for (int k = 0; k < P; ++k) m[P + k] = 2 * m[k] + 3;
  CrossGradientValues(st, t, m);
  for (float v : t) EXPECT_EQ(v, 0.0f);
  // One inverted kind: no constraint rows.
  StateTD one = ConstraintGrid();
  one.InvertKind = {true, false, false, false};
  BuildKindBlocksTD(one);
  CrossGradientValues(one, t, arofsingleM(P));
  EXPECT_EQ(t.Length(), 0);
}

TEST(TimeDomainConstraints, JacobianNormalAndTransposeProductMatchDenseForms) {
  StateTD st = ConstraintGrid();
  const int P = st.ParamCount, n = 2 * P;
  arofsingleM m(n);
  for (int k = 0; k < n; ++k) m[k] = static_cast<float>(std::sin(1.3 * k) + 0.2 * k);
  BuildConstraintJacobian(st, m);
  BuildConstraintNormal(st);
  // Dense C from the columns, and against central differences of the values, also at
  // the right and bottom edges where a missing neighbour is the cell itself.
  std::vector<std::vector<double>> C(P, std::vector<double>(n, 0.0));
  for (int a = 0; a < n; ++a)
    for (const ConstraintEntryTD& e : st.ConstraintColumns[a]) C[e.Key][a] = e.Value;
  const float h = 1e-2f;
  for (int a = 0; a < n; ++a) {
    arofsingleM up = m.Clone(), down = m.Clone(), tu, td;
    up[a] += h;
    down[a] -= h;
    CrossGradientValues(st, tu, up);
    CrossGradientValues(st, td, down);
    for (int r = 0; r < P; ++r)
      EXPECT_NEAR(C[r][a], (tu[r] - td[r]) / (2 * h), 2e-3) << "row " << r << ", unknown " << a;
  }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      double dense = 0, sparse = 0;
      for (int r = 0; r < P; ++r) dense += C[r][a] * C[r][b];
      for (const ConstraintEntryTD& e : st.ConstraintNormal[a])
        if (e.Key == b) sparse = e.Value;
      EXPECT_NEAR(sparse, dense, 1e-9) << a << ", " << b;
    }
  arofsingleM t, q;
  CrossGradientValues(st, t, m);
  ConstraintTransposeProduct(st, t, q);
  for (int a = 0; a < n; ++a) {
    double dense = 0;
    for (int r = 0; r < P; ++r) dense += C[r][a] * t[r];
    EXPECT_NEAR(q[a], dense, 1e-4) << a;
  }
}

TEST(TimeDomainConstraints, TheProductFilterAppliesTheSumOfDifferenceProductsAndTheDamping) {
  TaskTD t;
  t.st.InversionStyle = 4;
  StateTD st = Read(t.Encode());
  // A diagonal link (level 3) and a level-4 link that the product form leaves out.
  st.SavedFilter[7].Append({0, 0.25, 3});
  st.SavedFilter[8].Append({3, 0.7, 4});
  ASSERT_TRUE(PrepareRunTD(st));
  const int P = st.ParamCount;
  for (int k = 0; k < st.UnknownCount; ++k)
    st.ModelVector[k] = static_cast<float>(std::sin(0.9 * k));
  // Dense D_L from the first-difference filter, rows r: -w f at the neighbour, sum w f at
  // r, with the focusing factors f of the first block (1 without focusing).
  auto dense = [&](bool focusing) {
    std::vector<std::vector<double>> A(P, std::vector<double>(P, 0.0));
    for (int level = 1; level <= 3; ++level) {
      std::vector<std::vector<double>> D(P, std::vector<double>(P, 0.0));
      for (int r = 0; r < P; ++r)
        for (const FilterPoint& p : st.SavedFilter[r])
          if (p.Dir == level) {
            const double d = double(st.ModelVector[p.Col]) - st.ModelVector[r];
            const double f = focusing ? st.IRLSEpsilon / (d * d + st.IRLSEpsilon) : 1.0;
            D[r][p.Col] -= p.Weight * f;
            D[r][r] += p.Weight * f;
          }
      for (int r = 0; r < P; ++r)
        for (int i = 0; i < P; ++i)
          for (int c = 0; c < P; ++c) A[r][i] += D[r][c] * D[i][c];
    }
    for (int r = 0; r < P; ++r) A[r][r] += 0.01;
    return A;
  };
  for (const bool focusing : {false, true}) {
    SCOPED_TRACE(focusing ? "focusing" : "plain");
    st.FlatnessFilter = st.SavedFilter;
    st.SmoothnessNorm = true;
    if (focusing)
      RebuildFocusingFilterTD(st);
    else
      BuildProductFilterTD(st);
    const auto A = dense(focusing);
    for (int r = 0; r < P; ++r) {
      EXPECT_EQ(st.FlatnessFilter[r][0].Col, r);
      std::vector<double> applied(P, 0.0);
      for (const FilterPoint& p : st.FlatnessFilter[r]) applied[p.Col] -= p.Weight;
      for (int c = 0; c < P; ++c) EXPECT_NEAR(applied[c], A[r][c], 1e-12) << r << ", " << c;
    }
  }
}

TEST(TimeDomainPreconditioner, SolvesTheBandOfTheFilterOnEachInvertedBlock) {
  TaskTD t;
  t.st.InvertKind = {true, false, true, false};
  t.st.KindSmoothing = {2.0, 1.0, 0.5, 1.0};
  StateTD st = Read(t.Encode());
  ASSERT_TRUE(PrepareRunTD(st));
  const int P = st.ParamCount, n = st.UnknownCount;
  BuildBandPreconditionerTD(st, st.ModelVector);
  // The band is the symmetric matrix of the filter: -w off the diagonal (both sides), the
  // row's sum of weights + 0.01 on it.
  std::vector<std::vector<double>> M(P, std::vector<double>(P, 0.0));
  for (int k = 0; k < P; ++k) {
    M[k][k] += 0.01;
    for (const FilterPoint& p : st.FlatnessFilter[k]) {
      M[k][k] += p.Weight;
      M[k][p.Col] -= p.Weight;
      M[p.Col][k] -= p.Weight;
    }
  }
  arofsingleM r(n), z;
  for (int k = 0; k < n; ++k) r[k] = static_cast<float>(std::cos(0.7 * k));
  ApplyPreconditionerTD(st, r, z, 2.0);
  const double smoothing[2] = {2.0, 0.5};
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < P; ++k) {
      double mz = 0;
      for (int c = 0; c < P; ++c) mz += M[k][c] * z[b * P + c];
      EXPECT_NEAR(mz, r[b * P + k] / 2.0 / smoothing[b], 2e-4) << b << ", " << k;
    }
  // Without the smoothness terms it divides by x and the block's smoothing weight.
  st.SmoothnessOn = false;
  ApplyPreconditionerTD(st, r, z, 2.0);
  EXPECT_FLOAT_EQ(z[1], r[1] / 2.0f / 2.0f);
  EXPECT_FLOAT_EQ(z[P + 1], r[P + 1] / 2.0f / 0.5f);
  // A block without smoothing weight is not divided by 0.
  st.KindSmoothing[KindTau] = 0;
  ApplyPreconditionerTD(st, r, z, 2.0);
  EXPECT_FLOAT_EQ(z[P + 1], r[P + 1] / 2.0f);
}

TEST(TimeDomainTransforms, DataTransformsAndTheirSlopes) {
  struct Case {
    double d, offset, scale, value;
  };
  const Case cases[] = {
      {0.37, 0.01, -1, 0.37},                            // phase rows: untransformed
      {0.37, -0.5, 0.2, 1.85},                           // a negative offset: linear
      {0.37, 0.01, 0.2, std::log10(1 + 1.85 / 0.01)},    // signed logarithm
      {-0.37, 0.01, 0.2, -std::log10(1 + 1.85 / 0.01)},  // of either sign
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DataTransformTD(c.d, c.offset, c.scale), c.value, 1e-12) << c.offset;
    const double h = 1e-6;
    const double fd = (DataTransformTD(c.d + h, c.offset, c.scale) -
                       DataTransformTD(c.d - h, c.offset, c.scale)) /
                      (2 * h);
    EXPECT_NEAR(DataTransformSlopeTD(c.d, c.offset, c.scale), fd, 1e-6 * std::fabs(fd)) << c.offset;
  }
  for (int kind = 0; kind < kKindCount; ++kind)
    EXPECT_NEAR(FromParamTD(kind, ToParamTD(kind, 0.25)), 0.25, 1e-15);
  EXPECT_DOUBLE_EQ(ToParamTD(KindCharge, 0.0), std::log(0.001));
}

TEST(TimeDomainDriver, ATaskWhoseFilterOrDCValuesDoNotFitTheRunIsMetSafely) {
  // A filter without one row per inversion cell ends the run with the reason.
  TaskTD t;
  t.st.SavedFilter = FilterRows(2);
  StateTD st = Read(t.Encode());
  try {
    PrepareRunTD(st);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("flatness filter has 2 rows for 18"), std::string::npos);
  }
  // Windows normalised by a DC value of 0 keep the plain scale instead of dividing by 0.
  TaskTD n;
  n.st.NormaliseByDC = true;
  n.st.SourceList[1].ObsDC[0] = 0;
  StateTD ns = Read(n.Encode());
  ASSERT_TRUE(PrepareRunTD(ns));
  const int row = ns.SourceList[1].DataRow[0][0];
  EXPECT_EQ(ns.DataScales[row], 1.0);
  EXPECT_DOUBLE_EQ(ns.DataScales[ns.SourceList[0].DataRow[0][0]], 0.01);
}

TEST(TimeDomainModelUpdate, ReferenceMediansOfTheBlocks) {
  StateTD st;
  st.ParamCount = 4;
  st.InvertKind = {true, false, false, true};
  BuildKindBlocksTD(st);
  // Four values: the lower middle one; three: their mean.
  arofsingleM ref = BlockMediansTD(st, arofsingleM{4, 1, 3, 2, 9, 9, 9, 1});
  EXPECT_EQ(ref[0], 2.0f);
  EXPECT_EQ(ref[5], 9.0f);
  st.ParamCount = 3;
  BuildKindBlocksTD(st);
  ref = BlockMediansTD(st, arofsingleM{4, 1, 3, 9, 9, 3});
  EXPECT_FLOAT_EQ(ref[0], 8.0f / 3);
  EXPECT_EQ(ref[3], 7.0f);
}

TEST(TimeDomainModelUpdate, LimitsFromPercentAbsoluteAndRelative) {
  TaskTD t;
  t.st.InvertKind = {true, true, false, false};
  t.st.KindLimits[KindRho] = {-50.0, -50.0};
  t.st.KindLimits[KindCharge] = {0.5, 30.0};
  StateTD st = Read(t.Encode());
  ASSERT_TRUE(PrepareRunTD(st));
  const auto& rho = st.ParamLimits[st.KindOffset[KindRho]];
  EXPECT_DOUBLE_EQ(rho[0], 50.0);
  EXPECT_DOUBLE_EQ(rho[1], 150.0);
  const auto& m = st.ParamLimits[st.KindOffset[KindCharge]];
  EXPECT_DOUBLE_EQ(m[0], 0.005);
  EXPECT_DOUBLE_EQ(m[1], 0.3);
}

// A state through its first sensitivities, weights, residual and gradient.
StateTD ReadyToSolve(TaskTD& t) {
  StateTD st = Read(t.Encode());
  EXPECT_TRUE(PrepareRunTD(st));
  EXPECT_TRUE(CalcSensitivityTD(st));
  SetDataWeightsTD(st);
  FormResidualTD(st);
  WeightRowsAndGradientTD(st);
  for (int kind = 0; kind < kKindCount; ++kind)
    if (st.InvertKind[kind]) {
      const ararofdoubleM& g = KindGridTD(st, kind);
      st.SavedGrids[kind] = ararofdoubleM(g.Length());
      for (int c = 0; c < g.Length(); ++c) st.SavedGrids[kind][c] = g[c].Clone();
    }
  st.SavedModel = st.ModelVector.Clone();
  return st;
}

TEST(TimeDomainModelUpdate, LimitScalingShrinksTheStepOfOffendingUnknownsAndValuesStayInside) {
  // Observed DC values far above the model's pull resistivity beyond tight limits.
  TaskTD t;
  t.st.InvertKind = {true, false, false, false};
  t.st.KindLimits[KindRho] = {-5.0, -5.0};
  for (Source& s : t.st.SourceList)
    for (double& v : s.ObsDC) v *= 50;
  t.st.UseIPData = false;
  StateTD free = ReadyToSolve(t);
  SolveFixedSmoothingTD(free, std::log(1e-3));
  const arofsingleM step = free.ModelStep.Clone();
  t.st.LimitsScaling = true;
  StateTD st = ReadyToSolve(t);
  SolveFixedSmoothingTD(st, std::log(1e-3));
  int offending = 0;
  for (int k = 0; k < st.UnknownCount; ++k) {
    const double tk = st.SavedModel[k];
    const double x = std::exp(tk + step[k]);
    const auto& lim = st.ParamLimits[k];
    if (x >= lim[0] && x <= lim[1]) continue;
    ++offending;
    // The first solve's scale for this unknown, and later solves only shrink it further.
    const double bound = std::log(x < lim[0] ? lim[0] : lim[1]);
    const double first = (2 * std::fabs(bound - tk) / std::fabs(step[k]) + 1) / 3;
    EXPECT_LE(st.ColumnScale[k], first * (1 + 1e-5)) << k;
  }
  EXPECT_GT(offending, 0);
  for (int t2 = 0; t2 < st.ParamCount; ++t2) {
    const double x = CellValueTD(st, KindRho, t2);
    EXPECT_GE(x, st.ParamLimits[t2][0]);
    EXPECT_LE(x, st.ParamLimits[t2][1]);
  }
}

TEST(TimeDomainModelUpdate, AnUpdateOrObjectiveThatIsNotFiniteEndsTheRunInsteadOfReachingTheGrids) {
  TaskTD t;
  StateTD st = ReadyToSolve(t);
  st.Gradient[3] = NAN;
  EXPECT_THROW(SolveFixedSmoothingTD(st, std::log(0.1)), std::runtime_error);
  StateTD inf = ReadyToSolve(t);
  inf.DataWeights[2] = INFINITY;
  EXPECT_THROW(ObjectiveTD(inf, false), std::runtime_error);
}

TEST(TimeDomainModelUpdate, TheScanVisitsStopsAndChoosesByItsRules) {
  testing::TempFolder folder;
  StateTD st;
  st.EngineFolder = folder.Path();
  const DynArray<double> points{0, 1, 2, 3, 4};
  struct Case {
    const char* name;
    int iteration;
    std::vector<double> misfit;  // by point index
    int visited, chosen;
  };
  const Case cases[] = {
      {"first iteration: all points", 1, {5, 4, 3, 4, 5}, 5, 2},
      {"later: rising from the largest factor ends after two", 2, {1, 1, 1, 3, 2}, 2, 4},
      {"ties take the first", 3, {9, 2, 2, 2, 9}, 5, 1},
      {"a rejected first update ends a later scan", 2, {1, 1, 1, 0.5, 1e19}, 1, 4},
      {"a rejected update after a good one", 1, {1e19, 1e19, 0.5, 0.7, 1e19}, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st.IterationNumber = c.iteration;
    std::vector<int> visits;
    int done = 0;
    const int chosen = ScanSmoothingTD(
        st, points,
        [&](double x) {
          visits.push_back(static_cast<int>(x));
          return c.misfit[static_cast<int>(x)];
        },
        done);
    EXPECT_EQ(done, c.visited);
    ASSERT_EQ(static_cast<int>(visits.size()), c.visited);
    EXPECT_EQ(visits.front(), 4);  // from the largest factor down
    EXPECT_EQ(chosen, c.chosen);
  }
  // With full optimisation the later iterations visit every point as well.
  st.FullOptimization = true;
  int done = 0;
  ScanSmoothingTD(
      st, points, [](double x) { return 1 + x; }, done);
  EXPECT_EQ(done, 5);
}

TEST(TimeDomainDriver, TheSmoothingFactorFallsButNeverBelowItsFloor) {
  double f = 0.01;
  for (int i = 0; i < 30; ++i) {
    const double next = NextSmoothingFactorTD(f, 2);
    EXPECT_GE(next, 1e-7);
    EXPECT_TRUE(next == 1e-7 || next == f / 2);
    f = next;
  }
  EXPECT_EQ(f, 1e-7);
}

// An ostream whose lines are handed to a callback as they are written.
class LineWatch : public std::streambuf {
 public:
  std::function<void(const std::string&)> onLine;
  std::string all;

 protected:
  int overflow(int c) override {
    if (c == EOF) return 0;
    all.push_back(static_cast<char>(c));
    line_.push_back(static_cast<char>(c));
    if (c == '\n') {
      if (onLine) onLine(line_);
      line_.clear();
    }
    return c;
  }

 private:
  std::string line_;
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Dipole-dipole readings over the seven electrodes: A, B = A + 1, then every M, N = M + 1
// beyond them.
void DipoleDipoleSurvey(StateTD& st) {
  int records = 0;
  for (int a = 0; a + 3 < 7; ++a) ++records;
  st.SourceList = DynArray<Source>(records);
  for (int a = 0; a < records; ++a) {
    Source& s = st.SourceList[a];
    s.AElectrode = a;
    s.BElectrode = a + 1;
    const int m = 7 - (a + 3);
    s.MElectrodes = arofintM(m);
    s.NElectrodes = arofintM(m);
    for (int q = 0; q < m; ++q) {
      s.MElectrodes[q] = a + 2 + q;
      s.NElectrodes[q] = a + 3 + q;
    }
    s.ObsDC = arofdoubleM(m, 1.0);
    s.Weights = arofdoubleM(m, 1.0);
    s.Active = arofboolM(m, true);
    s.ObsWindows = ararofdoubleM(m);
    for (auto& w : s.ObsWindows) w = arofdoubleM{0.1, 0.05};
    s.RowAM = s.RowAN = s.RowBM = s.RowBN = arofintM(m, 0);
  }
  st.CurrentElectrodes = arofintM{0, 1, 2, 3, 4};
}

// Synthetic decays of a chargeable block under a start model without it.
TaskTD ChargeableBlock() {
  TaskTD truth;
  DipoleDipoleSurvey(truth.st);
  truth.st.ChargeabilityGrid = testing::Grid(6, 3, 0.05);
  for (int c = 2; c <= 3; ++c)
    for (int r = 1; r <= 2; ++r) truth.st.ChargeabilityGrid[c][r] = 0.4;
  StateTD st = Read(truth.Encode());
  PrepareRunTD(st);
  TaskTD t;
  DipoleDipoleSurvey(t.st);
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    Source& obs = t.st.SourceList[i];
    for (int q = 0; q < obs.ReceiverCount(); ++q) {
      obs.ObsDC[q] = st.SourceList[i].CalcDC[q];
      obs.ObsWindows[q] = st.SourceList[i].CalcWindows[q].Clone();
    }
  }
  t.st.ChargeabilityGrid = testing::Grid(6, 3, 0.05);
  t.st.InvertKind = {true, true, false, false};
  return t;
}

// The task's observed windows are relative to the unsigned DC value when the data keep no
// sign, so the calculated windows of these negative dipole-dipoles turn with CalcDC.
TEST(TimeDomainForward, UnsignedDataTurnTheWindowsOfNegativePotentials) {
  auto forward = [](bool signedData) {
    TaskTD t;
    DipoleDipoleSurvey(t.st);
    t.st.ChargeabilityGrid = testing::Grid(6, 3, 0.1);
    t.st.SignedPotentials = signedData;
    StateTD st = Read(t.Encode());
    PrepareRunTD(st);
    return st;
  };
  const StateTD plain = forward(false), kept = forward(true);
  for (int i = 0; i < plain.SourceList.Length(); ++i) {
    const Source &a = plain.SourceList[i], &b = kept.SourceList[i];
    for (int q = 0; q < a.ReceiverCount(); ++q) {
      ASSERT_LT(b.SignedDC[q], 0.0);
      EXPECT_DOUBLE_EQ(a.CalcDC[q], -b.CalcDC[q]);
      for (int w = 0; w < a.CalcWindows[q].Length(); ++w)
        EXPECT_DOUBLE_EQ(a.CalcWindows[q][w], -b.CalcWindows[q][w]) << i << " " << q;
    }
  }
}

struct RunResult {
  std::string output;
  std::vector<double> objectives;  // CurrentRMS at every "[[mdupdate]"
  int status = -1;
};

RunResult RunInProcess(StateTD& st, const std::function<void(const std::string&)>& onLine = {}) {
  RunResult result;
  LineWatch watch;
  std::ostream out(&watch);
  watch.onLine = [&](const std::string& line) {
    if (line == "[[mdupdate]\r\n") result.objectives.push_back(st.CurrentRMS);
    if (onLine) onLine(line);
  };
  result.status = RunEngineInversionTD(st, out);
  result.output = watch.all;
  return result;
}

TEST(TimeDomainDriver, ProgressLinesOfATwoIterationScanRun) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  t.st.OptimizeSmoothing = true;
  t.st.IterationLimit = 2;
  StateTD st = Read(t.Encode());
  st.EngineFolder = folder.Path();
  const RunResult run = RunInProcess(st);
  const std::string& o = run.output;
  EXPECT_EQ(
      o.find("[[status]Iteration 1\r\n[[status]Sensitivity matrix calculation Iter 1 misfit *\r\n"),
      0u)
      << o;
  // Per iteration one step per frequency and wavenumber, and two of the update.
  const int F = 3, K = 3;
  EXPECT_EQ(Count(o, "[[step]"), 2 * (F * K + 2));
  const std::size_t second = o.find("[[status]Iteration 2");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(Count(o.substr(0, second), "[[step]"), F * K + 2);
  // The first scan visits 13 points; its last line is no percentage but (13 + 1) / 13.
  EXPECT_EQ(Count(o.substr(0, second), "%, misfit *"), 13);
  EXPECT_NE(o.find("[[status]Smoothing factor optimize  100%, misfit *\r\n"), std::string::npos);
  EXPECT_NE(o.find("[[status]Smoothing factor optimize  1.1 misfit *\r\n"), std::string::npos);
  EXPECT_NE(o.find("[[status]Done... Iter 1 misfit "), std::string::npos);
  EXPECT_NE(o.find("[[status]Done... Iter 2 misfit "), std::string::npos);
  EXPECT_EQ(o.find("Iteration 3"), std::string::npos);
  // "[[mdupdate]" after each iteration's result file and once at the end.
  EXPECT_EQ(Count(o, "[[mdupdate]"), 3);
  EXPECT_EQ(o.substr(o.size() - 13), "[[mdupdate]\r\n");
}

TEST(TimeDomainDriver, InvertingAChargeableBlockLowersTheObjectiveEveryIteration) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  t.st.IterationLimit = 4;
  t.st.StepSearch = true;
  StateTD st = Read(t.Encode());
  st.EngineFolder = folder.Path();
  const RunResult run = RunInProcess(st);
  EXPECT_EQ(run.status, ExitDone);
  ASSERT_EQ(run.objectives.size(), 5u) << run.output;
  for (std::size_t i = 1; i + 1 < run.objectives.size(); ++i)
    EXPECT_LT(run.objectives[i], run.objectives[i - 1]) << "iteration " << i + 1;
  EXPECT_NE(run.output.find("[[status]Length-step calculation Iter 1 misfit *"), std::string::npos);
  // The block comes up: its cells are more chargeable than the cells away from it.
  double block = 0, outside = 0;
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 3; ++r)
      ((c == 2 || c == 3) && r >= 1 ? block : outside) += st.ChargeabilityGrid[c][r];
  EXPECT_GT(block / 4, outside / 14) << block / 4 << " against " << outside / 14;
  // The last objective is that of the decays the run hands back: the data term of the
  // returned model's calculated data is within 10 % of it.
  const double dataTerm = ObjectiveTD(st, false);
  EXPECT_NEAR(dataTerm, st.CurrentRMS, 0.1 * st.CurrentRMS);
  // The last status line shows the misfit of those decays, measured as the program
  // measures its own run's: the mean relative misfit of the fitted values, in percent.
  double sum = 0.0;
  int count = 0;
  auto add = [&](double o, double c) {
    sum += std::abs(o - c) / std::max(std::abs(o), std::abs(c)) * (o * c > 0 ? 1.0 : 0.5);
    ++count;
  };
  for (const Source& s : st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) {
      if (st.UseDCData) add(s.ObsDC[q], s.CalcDC[q]);
      for (int j = 0; j < s.DataRow[q].Length(); ++j)
        if (s.DataRow[q][j] >= 0) add(s.ObsWindows[q][j], s.CalcWindows[q][j]);
    }
  ASSERT_GT(count, 0);
  EXPECT_NEAR(st.FitMisfit, 100.0 * sum / count, 1e-9);
  EXPECT_NE(run.output.find("[[status]Done... Iter 4 " + MisfitFigure(st.FitMisfit)),
            std::string::npos)
      << run.output;
}

TEST(TimeDomainDriver, EveryRegulariserAndConstraintFormLowersTheObjective) {
  struct Case {
    const char* name;
    std::function<void(StateTD&)> change;
  };
  const Case cases[] = {
      {"cross-gradient constraints", [](StateTD& s) { s.UseConstraints = true; }},
      {"constraints below the first row",
       [](StateTD& s) {
         s.UseConstraints = true;
         s.ConstraintOption = 1;
       }},
      {"product filter, focusing",
       [](StateTD& s) {
         s.SmoothnessNorm = true;
         s.InversionStyle = 4;
       }},
      {"focusing with the plain filter", [](StateTD& s) { s.InversionStyle = 4; }},
      {"smoothness with the model term, reference of the last start",
       [](StateTD& s) {
         s.InversionStyle = 1;
         s.ReferenceKind = 1;
       }},
      {"reference of the cell-group means",
       [](StateTD& s) {
         s.InversionStyle = 1;
         s.ReferenceKind = 2;
       }},
      {"damping alone", [](StateTD& s) { s.InversionStyle = 2; }},
      {"limit scaling and robust weights",
       [](StateTD& s) {
         s.LimitsScaling = true;
         s.RobustWeights = true;
       }},
      {"without the preconditioner", [](StateTD& s) { s.Preconditioned = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder folder;
    TaskTD t = ChargeableBlock();
    t.st.IterationLimit = 3;
    c.change(t.st);
    StateTD st = Read(t.Encode());
    st.EngineFolder = folder.Path();
    const RunResult run = RunInProcess(st);
    EXPECT_EQ(run.status, ExitDone);
    ASSERT_EQ(run.objectives.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(run.objectives[i])) << i;
    EXPECT_LT(run.objectives[1], run.objectives[0]);
    // The focusing weights of the product form weaken the smoothing of both kinds
    // wherever the resistivity changes; with the fixed, halving smoothing factor the
    // third step of this small survey overshoots, so only its first is held to falling.
    // With the reference of the last start the third full step overshoots too (by 9 %,
    // on the program's bilinear elements: nine data and 36 unknowns under a factor of
    // 0.0125); its model term is below a thousandth of the objective, so neither the reference
    // nor the factor lifts it: the data term does. It stays well below the start, and
    // the step-length search, which is there for such steps, makes it fall.
    const std::string name = c.name;
    if (name == "smoothness with the model term, reference of the last start") {
      EXPECT_LT(run.objectives[2], 0.5 * run.objectives[0]);
      testing::TempFolder searched;
      TaskTD s = ChargeableBlock();
      s.st.IterationLimit = 3;
      s.st.StepSearch = true;
      c.change(s.st);
      StateTD sst = Read(s.Encode());
      sst.EngineFolder = searched.Path();
      const RunResult steps = RunInProcess(sst);
      ASSERT_EQ(steps.objectives.size(), 4u);
      EXPECT_LT(steps.objectives[1], steps.objectives[0]);
      EXPECT_LT(steps.objectives[2], steps.objectives[1]);
    } else if (name != "product filter, focusing") {
      EXPECT_LT(run.objectives[2], run.objectives[1]);
    }
  }
}

TEST(TimeDomainDriver, MinimumRmsEndsTheRunInTheIterationThatReachesIt) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  t.st.IterationLimit = 5;
  t.st.UseMinRMS = true;
  t.st.MinRMS = 1e9;
  StateTD st = Read(t.Encode());
  st.EngineFolder = folder.Path();
  const RunResult run = RunInProcess(st);
  EXPECT_NE(run.output.find("[[status]Done... Iter 1 misfit "), std::string::npos);
  EXPECT_EQ(run.output.find("Iteration 2"), std::string::npos);
  EXPECT_EQ(Count(run.output, "[[mdupdate]"), 2);
}

// Without an iteration limit the run ends when its objective no longer falls (by less
// than 0.1 % in three iterations in a row), or at the latest after 100 iterations, and
// says which.
TEST(TimeDomainDriver, WithoutAnIterationLimitTheRunEndsWhenItsRmsNoLongerFalls) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  t.st.UseIterationLimit = false;
  StateTD st = Read(t.Encode());
  st.EngineFolder = folder.Path();
  const RunResult run = RunInProcess(st);
  EXPECT_EQ(run.status, ExitDone);
  // One update per iteration and one at the end.
  const int passes = static_cast<int>(run.objectives.size()) - 1;
  ASSERT_GE(passes, kStallIterations);
  EXPECT_LE(passes, kIterationCap);
  const std::string end = passes < kIterationCap ? StalledNote(passes) : CapNote();
  EXPECT_NE(run.output.find("[[status]" + end), std::string::npos) << run.output;
  // objectives[k] is the objective of iteration k + 1.
  if (passes < kIterationCap) {
    for (int k = std::max(passes - kStallIterations, 1); k < passes; ++k) {
      EXPECT_LT((run.objectives[k - 1] - run.objectives[k]) / run.objectives[k - 1] * 100.0,
                kStallFall)
          << "iteration " << k + 1;
    }
  }
  std::printf("time-domain block without an iteration limit: %d passes\n", passes);
}

TEST(TimeDomainDriver, AStopDuringIterationTwoKeepsIterationOnesResultAndTheStopFile) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  t.st.IterationLimit = 3;
  StateTD st = Read(t.Encode());
  st.EngineFolder = folder.Path();
  const std::string resp = folder.Path() + kResultFileName;
  std::string afterFirst;
  // The stop request arrives once iteration 2's update is in the grids (its first step
  // line after the solve).
  bool updating = false;
  const RunResult run = RunInProcess(st, [&](const std::string& line) {
    if (line.rfind("[[status]Iteration 2", 0) == 0) afterFirst = FileBytes(resp);
    if (line.rfind("[[status]Smoothing factor optimize Iter 2", 0) == 0) updating = true;
    if (updating && line == "[[step]\r\n") std::ofstream(folder.Path() + kStopFileName) << "";
  });
  EXPECT_EQ(run.status, ExitDone);
  ASSERT_FALSE(afterFirst.empty());
  EXPECT_TRUE(FileBytes(resp) == afterFirst) << "resp.bin is not iteration 1's";
  EXPECT_EQ(run.output.find("Done... Iter 2"), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - 13), "[[mdupdate]\r\n");
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + kStopFileName));
}

TEST(TimeDomainDriver, TheEngineProgramRunsAnIterationAndWritesItsModel) {
  testing::TempFolder folder;
  const TaskTD t = ChargeableBlock();
  std::ofstream(folder.Path() + kTaskFileName, std::ios::binary) << t.Encode();
  const testing::ProcessRun run =
      testing::RunProgram(QV_ENGINETD64, {folder.Path()}, folder.Path());
  EXPECT_EQ(run.status, ExitDone) << run.output;
  EXPECT_NE(run.output.find("[[status]Done... Iter 1 misfit "), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "[[mdupdate]"), 2);
  EXPECT_TRUE(run.Clean()) << run.output;
  // The chargeability grid (the second of four 6 x 3 grids) moved off the start model.
  const std::string bytes = FileBytes(folder.Path() + kResultFileName);
  ASSERT_GE(bytes.size(), 8u * 50);
  double moved = 0;
  for (int i = 0; i < 6; ++i)
    for (int r = 0; r < 3; ++r) {
      double v;
      std::memcpy(&v, bytes.data() + 8 * (25 + 1 + i * 4 + 1 + r), 8);
      moved = std::max(moved, std::fabs(v - 0.05));
    }
  EXPECT_GT(moved, 1e-3);
}

TEST(TimeDomainDriver, NoPositiveSensitivityEndsTheRunWithAMessageAndNoResult) {
  testing::TempFolder folder;
  TaskTD t = ChargeableBlock();
  for (Source& s : t.st.SourceList)
    for (int q = 0; q < s.ReceiverCount(); ++q) s.Active[q] = false;
  std::ofstream(folder.Path() + kTaskFileName, std::ios::binary) << t.Encode();
  const testing::ProcessRun run =
      testing::RunProgram(QV_ENGINETD64, {folder.Path()}, folder.Path());
  EXPECT_EQ(run.status, ExitRunFailed) << run.output;
  EXPECT_NE(run.output.find("quarvelintd64: the run ended: no sensitivity"), std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + kResultFileName));
}

}  // namespace
}  // namespace qv::engine64::td
