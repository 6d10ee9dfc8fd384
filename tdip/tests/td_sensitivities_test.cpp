#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numeric/array_helpers.h"
#include "tdip/tests/td_inversion_fixture.h"

namespace qv {
namespace {

using tdtest::Quadrupole;

// Few records for many current electrodes: the per-record scheme.
const std::vector<Quadrupole> kPerRecord = {
    {0, 6, 2, 4}, {3, 12, 6, 9}, {0, 1, 2, 3}, {2, 4, 10, 12}, {5, -1, 8, -1}};
// Many records on four current electrodes, one of them as B of a record and a pole-pole
// record: the per-source scheme.
const std::vector<Quadrupole> kPerSource = {{0, 6, 1, 2},   {0, 6, 2, 3},   {0, 6, 4, 5},
                                            {6, 12, 7, 8},  {6, 12, 8, 10}, {12, 6, 9, 11},
                                            {3, -1, 9, -1}, {3, -1, 4, 5},  {0, 6, 7, 9}};

struct Case {
  std::string name;
  int dataKind;
  bool frequency;
  bool dp;
  const std::vector<Quadrupole>* survey;
  int threads;
  bool singleCharge;
};

// Three groups: a shallow conductive block, a deeper resistive one, the rest.
struct SensRun {
  ResForwardInversTD td;
  Asource sources;
  explicit SensRun(const Case& c) : td(c.threads) {
    tdtest::BuildFlatMesh(td);
    const double background[4] = {100.0, 0.05, 0.05, 0.6};
    tdtest::SetModel(td, background);
    const int c0 = tdtest::ColumnAt(td, 5.0), c1 = tdtest::ColumnAt(td, 8.0);
    const int c2 = tdtest::ColumnAt(td, 9.0), c3 = tdtest::ColumnAt(td, 11.0);
    const int r1 = tdtest::RowBelow(td, 1.5), r2 = tdtest::RowBelow(td, 0.5);
    const int r3 = tdtest::RowBelow(td, 2.5);
    tdtest::SetGroups(td, [&](int col, int row) {
      if (col >= c0 && col < c1 && row < r1) return 0;
      if (col >= c2 && col < c3 && row >= r2 && row < r3) return 1;
      return 2;
    });
    const double block[4] = {30.0, 0.2, 0.1, 0.5}, deep[4] = {300.0, 0.1, 0.5, 0.4};
    tdtest::SetGroupValues(td, 0, block);
    tdtest::SetGroupValues(td, 1, deep);
    td.FilterFreqCount = 6;
    td.FilterFreqLow = 1e-2;
    td.FilterFreqHigh = 1e4;
    TDWindowSettings w;
    int channels = 4;
    if (c.frequency) {
      w.ChannelKinds = arofintM{4, 5, 4, 5};
      w.ChannelValues = arofdoubleM{0.5, 0.5, 2.0, 2.0};
      w.DPParameterMode = c.dp;
      w.InvertAmplitudes = true;
      td.Times = w.ChannelValues;
    } else {
      w.ChannelKinds = arofintM{2, 2, 2, 2, 2};
      td.Times = arofdoubleM{0.01, 0.03, 0.1, 0.3};
    }
    td.ApplyWindowSettings(w);
    tdtest::SetSurvey(td, *c.survey, channels, sources);
    for (td::source& r : td.Data) r.DCObs = arofdoubleM{0.5};
    td.InvertParam = {true, true, true, true};
    td.InvertResistivity = true;
    td.InvertIP = true;
    td.DataKind = c.dataKind;
    td.TDSingleCharge = c.singleCharge;
    td.DataLogCoeff = 0.2;
  }
  bool Prepare() {
    td.LayoutModelVector();
    td.ModelToVector();
    if (!td.BuildTDTimeFilter() || !td.CalcForward(true)) return false;
    td.BuildDiffFactors();
    td.FillDataCoefficients();
    td.TDTrendFactor = 1.0;
    td.TDIteration = 1;
    return true;
  }
  // Every inverted value in the transformed data scale for the current grids.
  std::vector<double> Transformed() {
    EXPECT_TRUE(td.CalcForward(false));
    std::vector<double> out(td.DataCount, 0.0);
    td.ForEachInvertedValue([&](int i, int rec, int j, int l) {
      const double v = l < 0 ? td.Data[rec].DCCalc[j] : td.CalculatedValue(rec, j, l);
      out[i] = td.DataTransformAt(i, td.DataLogCoeffs[i], v);
    });
    return out;
  }
  ararofdoubleM& Grid(int k) {
    ararofdoubleM* grids[4] = {&td.ResGrid, &td.ChargeGrid, &td.TauGrid, &td.ExpGrid};
    return *grids[k];
  }
  // Moves model entry (k, g) by dp in the transformed parameter scale (the calibration
  // scale of the chargeability: multiplies the grid by 1 + dp).
  void Move(int k, int g, double dp, bool single) {
    ararofdoubleM& grid = Grid(k);
    if (single) {
      for (arofdoubleM& col : grid)
        for (double& v : col) v *= 1.0 + dp;
      return;
    }
    const IntPoint first = td.ParamCells[g][0];
    const double x = td.FromModelParam(k, td.ToModelParam(k, grid[first.x][first.y]) + dp);
    for (const IntPoint c : td.ParamCells[g]) grid[c.x][c.y] = x;
  }
};

class TDSensitivities : public ::testing::TestWithParam<Case> {};

TEST_P(TDSensitivities, EveryRowMatchesACentralDifferenceOfTheForward) {
  const Case& c = GetParam();
  SensRun run(c);
  ASSERT_TRUE(run.Prepare());
  ResForwardInversTD& td = run.td;
  ASSERT_GT(td.DataCount, 0);
  ASSERT_TRUE(td.CalcSensitivities());
  ASSERT_EQ(td.TDRowVectors.Length(), td.ParamCount);
  const double h = 1e-4;
  for (int k = 0; k < 4; ++k) {
    const bool single = k == KindChargeability && c.singleCharge;
    for (int g = 0; g < (single ? 1 : td.CellsPerParam); ++g) {
      const int row = td.ParamOffsets[k] + g;
      const ararofdoubleM saved = CopyDoubleMatrix(run.Grid(k));
      run.Move(k, g, h, single);
      const std::vector<double> plus = run.Transformed();
      run.Grid(k) = CopyDoubleMatrix(saved);
      run.Move(k, g, -h, single);
      const std::vector<double> minus = run.Transformed();
      run.Grid(k) = CopyDoubleMatrix(saved);
      double scale = 0.0;
      std::vector<double> fd(td.DataCount);
      for (int d = 0; d < td.DataCount; ++d) {
        fd[d] = (plus[d] - minus[d]) / (2.0 * h);
        scale = std::max(scale, std::fabs(fd[d]));
      }
      ASSERT_GT(scale, 0.0) << c.name << " kind " << k << " group " << g;
      for (int d = 0; d < td.DataCount; ++d)
        EXPECT_NEAR(td.TDRowVectors[row]->GetValue(d), fd[d],
                    1e-4 * (std::fabs(fd[d]) + 1e-2 * scale))
            << c.name << " kind " << k << " group " << g << " value " << d;
    }
  }
  td.CalcForward(false);
}

INSTANTIATE_TEST_SUITE_P(
    DataKindsAndSchemes, TDSensitivities,
    ::testing::Values(Case{"DecaysOverDC", 1, false, false, &kPerRecord, 1, false},
                      Case{"DecaysOverDCPerSourceOnThePool", 1, false, false, &kPerSource, 3,
                           false},
                      Case{"Signals", 0, false, false, &kPerSource, 1, false},
                      Case{"DifferentialPolarizability", 2, false, false, &kPerRecord, 3, false},
                      Case{"RatioToFirstWindow", 3, false, false, &kPerSource, 1, false},
                      Case{"CalibratedChargeability", 1, false, false, &kPerRecord, 1, true},
                      Case{"AmplitudesAndPhases", 0, true, false, &kPerRecord, 1, false},
                      Case{"DPPhasesPerSourceOnThePool", 0, true, true, &kPerSource, 3, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// V is homogeneous of degree 1 in the resistivities: with every cell its own group, the
// derivatives by ln rho sum to V itself.
TEST(TDSensitivitiesEuler, DCRowsOfAllCellsSumToTheValue) {
  for (const auto* survey : {&kPerRecord, &kPerSource}) {
    Case c{"Euler", 1, false, false, survey, 3, false};
    SensRun run(c);
    const int rows = run.td.ResGrid[0].Length();
    tdtest::SetGroups(run.td, [&](int col, int row) { return col * rows + row; });
    for (const IntPoint p : run.td.ParamCells[5]) run.td.ResGrid[p.x][p.y] = 20.0;
    for (arofdoubleM& col : run.td.ChargeGrid)
      for (double& v : col) v = 0.0;
    run.td.InvertParam = {true, false, false, false};
    run.td.InvertIP = false;
    run.td.Inverting = true;  // the DC pass alone
    ASSERT_TRUE(run.Prepare());
    ResForwardInversTD& td = run.td;
    ASSERT_TRUE(td.CalcSensitivities());
    for (int d = 0; d < td.DataCount; ++d) {
      double sum = 0.0;
      for (int g = 0; g < td.CellsPerParam; ++g) sum += td.TDRowVectors[g]->GetValue(d);
      const double v = td.Data[d].DCCalc[0];
      sum /= td.DataTransformDerivativeAt(d, td.DataLogCoeffs[d], v);
      EXPECT_NEAR(sum, v, 1e-4 * std::fabs(v)) << d;
    }
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The gradient of the inversion is -n/2 times the derivative of the data term (the mean
// squared weighted residual) by every model entry.
TEST(TDGradient, IsTheDerivativeOfTheDataTerm) {
  Case c{"Gradient", 1, false, false, &kPerRecord, 3, false};
  SensRun run(c);
  ASSERT_TRUE(run.Prepare());
  ResForwardInversTD& td = run.td;
  td.Data[1].Weights = arofdoubleM{0.5};
  ASSERT_TRUE(td.CalcSensitivities());
  td.BuildDataWeights0();
  td.ResidualVector = std::make_shared<TSSEVector>(td.DataCount);
  td.BuildWeightedResidual();
  td.BuildGradient();
  const double h = 1e-4, n = td.DataCount;
  for (int k = 0; k < 4; ++k) {
    for (int g = 0; g < 2; ++g) {
      const ararofdoubleM saved = CopyDoubleMatrix(run.Grid(k));
      run.Move(k, g, h, false);
      ASSERT_TRUE(td.CalcForward(false));
      const double plus = td.DataObjective();
      run.Grid(k) = CopyDoubleMatrix(saved);
      run.Move(k, g, -h, false);
      ASSERT_TRUE(td.CalcForward(false));
      const double minus = td.DataObjective();
      run.Grid(k) = CopyDoubleMatrix(saved);
      const double fd = -n / 2.0 * (plus - minus) / (2.0 * h);
      EXPECT_NEAR(td.GradientVector->GetValue(td.ParamOffsets[k] + g), fd,
                  2e-4 * std::fabs(fd) + 1e-9)
          << k << " " << g;
    }
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Amplitude and phase rows divide by |V| and |V|^2 and the exponent's derivative takes
// ln(i omega tau): a receiver without potential and a group without time constant give
// zero entries, never NaN.
TEST(TDSensitivities, ZeroPotentialAndZeroTimeConstantGiveZeroEntries) {
  const std::vector<Quadrupole> survey = {{0, 6, 2, 4}, {0, 6, 3, 3}};
  Case c{"Zeros", 0, true, true, &survey, 1, false};
  SensRun run(c);
  const double noTau[4] = {30.0, 0.2, 0.0, 0.5};
  tdtest::SetGroupValues(run.td, 0, noTau);
  ASSERT_TRUE(run.Prepare());
  ResForwardInversTD& td = run.td;
  ASSERT_TRUE(td.CalcSensitivities());
  const td::source& none = td.Data[1];
  for (int k = 0; k < td.ParamCount; ++k)
    for (int d = 0; d < td.DataCount; ++d)
      ASSERT_TRUE(std::isfinite(td.TDRowVectors[k]->GetValue(d)));
  for (int l = 0; l < none.DataIndex[0].Length(); ++l) {
    const int d = none.DataIndex[0][l];
    if (d < 0) continue;
    for (int k = 0; k < td.ParamCount; ++k) EXPECT_EQ(td.TDRowVectors[k]->GetValue(d), 0.0f) << l;
  }
  // The exponent of the group without time constant has no effect.
  const int row = td.ParamOffsets[KindExponent];
  for (int d = 0; d < td.DataCount; ++d) EXPECT_EQ(td.TDRowVectors[row]->GetValue(d), 0.0f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The inversion steps on the logarithmic scale, or with limit-based inversion on the
// bounded one (every kind by artanh between its limits, and then a step scale per
// column): the rows, the gradient and the data part of the normal operator are the
// central differences of the forward and of the data term on that scale, with a group
// near the upper limit of each kind, where the bounded transform's chain factor is far
// from 1.
TEST(TDBoundedScale, RowsGradientAndNormalOperatorMatchCentralDifferences) {
  for (const bool limits : {false, true}) {
    Case c{"Bounded", 1, false, false, &kPerRecord, 3, false};
    SensRun run(c);
    ResForwardInversTD& td = run.td;
    const double nearLimits[4] = {3000.0, 0.27, 15.0, 0.9};
    tdtest::SetGroupValues(td, 1, nearLimits);
    td.TDLimitBased = limits;
    ASSERT_TRUE(td.SetupParamTransforms());
    for (int k = 0; k < 4; ++k) ASSERT_EQ(td.BoundedScale(k), limits) << k;
    ASSERT_TRUE(run.Prepare());
    td.Data[1].Weights = arofdoubleM{0.5};
    ASSERT_TRUE(td.CalcSensitivities());
    td.BuildDataWeights0();
    td.ResidualVector = std::make_shared<TSSEVector>(td.DataCount);
    td.BuildWeightedResidual();
    const int n = td.DataCount, params = td.ParamCount;
    const double h = 1e-4;
    // Central differences of the transformed data and of the data term by every entry.
    std::vector<std::vector<double>> jac(params, std::vector<double>(n, 0.0));
    std::vector<double> dterm(params, 0.0);
    for (int k = 0; k < 4; ++k)
      for (int g = 0; g < td.CellsPerParam; ++g) {
        const int p = td.ParamOffsets[k] + g;
        const ararofdoubleM saved = CopyDoubleMatrix(run.Grid(k));
        run.Move(k, g, h, false);
        const std::vector<double> plus = run.Transformed();
        const double objPlus = td.DataObjective();
        run.Grid(k) = CopyDoubleMatrix(saved);
        run.Move(k, g, -h, false);
        const std::vector<double> minus = run.Transformed();
        const double objMinus = td.DataObjective();
        run.Grid(k) = CopyDoubleMatrix(saved);
        double scale = 0.0;
        for (int d = 0; d < n; ++d) {
          jac[p][d] = (plus[d] - minus[d]) / (2.0 * h);
          scale = std::max(scale, std::fabs(jac[p][d]));
        }
        dterm[p] = -n / 2.0 * (objPlus - objMinus) / (2.0 * h);
        ASSERT_GT(scale, 0.0) << limits << " kind " << k << " group " << g;
        for (int d = 0; d < n; ++d)
          EXPECT_NEAR(td.TDRowVectors[p]->GetValue(d), jac[p][d],
                      1e-4 * (std::fabs(jac[p][d]) + 1e-2 * scale))
              << limits << " kind " << k << " group " << g << " value " << d;
      }
    ASSERT_TRUE(td.CalcForward(false));
    td.BuildWeightedResidual();
    td.BuildGradient();
    for (int p = 0; p < params; ++p)
      EXPECT_NEAR(td.GradientVector->GetValue(p), dterm[p], 2e-4 * std::fabs(dterm[p]) + 1e-9)
          << limits << " entry " << p;
    // The normal operator without smoothing: D (W J)^T (W J) D x, D the step scale (1
    // without limit-based inversion).
    td.ModelNorm = 2;
    td.TDRowWeights = arofdoubleM(params, 1.0);
    for (int p = 0; p < params; ++p) td.TDRowWeights[p] = 0.5 + 0.1 * (p % 7);
    TSSEVector x(params), y(params);
    std::vector<double> xs(params);
    for (int p = 0; p < params; ++p) {
      xs[p] = std::cos(1.7 * p + 0.3);
      x.SetValue(p, static_cast<float>(xs[p]));
    }
    td.NormalOperator(x, y, 0.0);
    auto column = [&](int p) { return limits ? td.TDRowWeights[p] : 1.0; };
    std::vector<double> jx(n, 0.0);
    for (int p = 0; p < params; ++p)
      for (int d = 0; d < n; ++d) jx[d] += td.DataWeights[d] * jac[p][d] * column(p) * xs[p];
    for (int p = 0; p < params; ++p) {
      double expected = 0.0, size = 0.0;
      for (int d = 0; d < n; ++d) {
        const double a = td.DataWeights[d] * jac[p][d] * column(p) * jx[d];
        expected += a;
        size += std::fabs(a);
      }
      EXPECT_NEAR(y.GetValue(p), expected, 1e-3 * size + 1e-12) << limits << " entry " << p;
    }
  }
}

}  // namespace
}  // namespace qv
