#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/tests/gauss_newton_test_support.h"
#include "engine/tests/inversion_test_support.h"

namespace qv {
namespace {

using gauss_newton_testing::FirstDifferenceFilter;
using inversion_testing::InversionCalc;

// The Jacobian from its columns; every row weight 1, residual 0, data factor 1 unless
// set; `mainColumns` cell-group parameters.
void SetColumns(ResForwardInvers& calc, const std::vector<std::vector<float>>& columns,
                int mainColumns) {
  const int n = static_cast<int>(columns[0].size());
  calc.dataRowCount = n;
  calc.parameterCount = static_cast<int>(columns.size());
  calc.cellMap.parameterCells = arPoints(mainColumns);
  calc.JacobianColumns = arTSSEVector(calc.parameterCount);
  for (int p = 0; p < calc.parameterCount; ++p) {
    calc.JacobianColumns[p] = std::make_shared<TSSEVector>(n);
    calc.JacobianColumns[p]->Clear();
    for (int d = 0; d < n; ++d) calc.JacobianColumns[p]->SetValue(d, columns[p][d]);
  }
  calc.currentWeights = arofdoubleM(n, 1.0);
  calc.DataFactors = std::make_shared<TSSEVector>(n);
  for (int d = 0; d < n; ++d) calc.DataFactors->SetValue(d, 1.0f);
  calc.weightedResidual = std::make_shared<TSSEVector>(n);
  calc.weightedResidual->Clear();
  calc.IterationNumber = 1;
}

void SetMode(InversionCalc& f, int mode) {
  CalcSettings s = f.calc.Settings();
  s.ResolutionMode = mode;
  f.Apply(s);
}

// Columns of squared norm 16, 0 and (with the damped row's factor 0.01) 0.16.
TEST(ColumnScaling, FactorsOfTheResolutionModes) {
  struct Case {
    int mode;
    double sixteen, zero, damped;
  };
  for (const Case& c : std::vector<Case>{
           {0, 1.0, 1.0, 1.0},
           {1, std::pow(4.0, -0.25), 1.0, std::pow(0.4, -0.25)},
           {2, std::pow(4.0, -1.0 / 3), 1.0, std::pow(0.4, -1.0 / 3)},
           {3, 0.5, 1.0, std::pow(0.4, -0.5)},
           {4, 0.5, 1.0, std::pow(0.16, -0.25)},
       }) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    InversionCalc f;
    SetMode(f, c.mode);
    SetColumns(f.calc, {{2, 2, 2, 2, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 4}}, 3);
    f.calc.DataFactors->SetValue(4, 0.01f);
    f.calc.ScaleJacobianColumns();
    ASSERT_EQ(f.calc.ParamScale.Length(), 3);
    EXPECT_NEAR(f.calc.ParamScale[0], c.sixteen, 1e-12);
    EXPECT_EQ(f.calc.ParamScale[1], c.zero);
    EXPECT_NEAR(f.calc.ParamScale[2], c.damped, 1e-6);
  }
}

// Mode 0 leaves the main columns alone; the MT static-shift columns are normalised by
// 1 / o^(1/4) in every mode; a gravity partner takes the rule of mode 1 and is then
// balanced against the main columns by (A / B)^(1/4), both geometric means over Pm.
TEST(ColumnScaling, PartnerAndMTShiftColumns) {
  InversionCalc f;
  CalcSettings s;
  s.ResolutionMode = 0;
  s.MTJoint = true;
  s.MTStaticShifts = true;
  f.Apply(s);
  ResForwardInvers& calc = f.calc;
  SetColumns(calc, {{4, 0}, {0, 2}, {0, 4}, {0, 0}, {4, 0}}, 2);
  calc.crossGradientJoint = true;
  calc.jointTerms.Put(std::make_unique<GMTerm>());  // the gravity points handed over
  calc.jointTerms.ChoosePartner(PartnerKind::Gravity);
  calc.firstMTStaticShift = 4;
  calc.ScaleJacobianColumns();
  const double balance = std::pow(8.0, 1.0 / 8);  // A = 8, B = sqrt(8)
  EXPECT_EQ(calc.ParamScale[0], 1.0);
  EXPECT_EQ(calc.ParamScale[1], 1.0);
  EXPECT_NEAR(calc.ParamScale[2], std::pow(4.0, -0.25) * balance, 1e-12);
  EXPECT_NEAR(calc.ParamScale[3], balance, 1e-12);
  EXPECT_NEAR(calc.ParamScale[4], 0.5, 1e-12);

  // A seismic partner's columns keep their scale, in mode 1 as well.
  calc.jointTerms.ChoosePartner(PartnerKind::Seismic);
  CalcSettings mode1 = s;
  mode1.ResolutionMode = 1;
  f.Apply(mode1);
  calc.ParamScale = arofdoubleM();
  calc.ScaleJacobianColumns();
  EXPECT_NEAR(calc.ParamScale[0], std::pow(4.0, -0.25), 1e-12);
  EXPECT_EQ(calc.ParamScale[2], 1.0);
  EXPECT_EQ(calc.ParamScale[3], 1.0);
}

// Every iteration: J_k := s_k J_k (.) w and g_k = J_k . r~, with the first iteration's
// factors.
TEST(ColumnScaling, ColumnsScaledWeightedAndTheGradient) {
  InversionCalc f;
  SetMode(f, 3);
  ResForwardInvers& calc = f.calc;
  for (const int iteration : {1, 2}) {
    SetColumns(calc, {{2, 2, 2, 2}, {1, 0, -1, 3}}, 2);
    calc.IterationNumber = iteration;
    calc.currentWeights = arofdoubleM{1.0, 0.5, 2.0, 0.0};
    for (int d = 0; d < 4; ++d) calc.weightedResidual->SetValue(d, 0.25f * (d + 1));
    if (iteration == 2) calc.ParamScale = arofdoubleM{0.25, 1.0};  // kept from the first
    calc.ScaleJacobianColumns();
    const double s0 = iteration == 1 ? 0.5 : 0.25,
                 s1 = iteration == 1 ? std::pow(11.0, -0.25) : 1.0;
    const std::vector<std::vector<double>> expected = {
        {2 * s0 * 1.0, 2 * s0 * 0.5, 2 * s0 * 2.0, 0.0}, {1 * s1, 0.0, -1 * s1 * 2.0, 0.0}};
    for (int k = 0; k < 2; ++k) {
      double g = 0.0;
      for (int d = 0; d < 4; ++d) {
        EXPECT_NEAR(calc.JacobianColumns[k]->GetValue(d), expected[k][d], 1e-6);
        g += expected[k][d] * 0.25 * (d + 1);
      }
      EXPECT_NEAR(calc.gradient->GetValue(k), g, 1e-6) << "iteration " << iteration;
    }
  }
}

// A host that records the start factor the first iteration found.
class SmoothingHost : public inversion_testing::InversionHost {
 public:
  double found = -1.0;
  void AutomaticSmoothingFound(double dampingFactor) override { found = dampingFactor; }
};

// w* = sqrt(T) / sqrt(S): T the scaled squared norms of the main columns (without the
// water parameter), S the regularisation's squared coefficients (styles 0, 1, 4) or Pm;
// stored clamped to [0.001, 0.5].
TEST(ColumnScaling, InitialSmoothingEstimate) {
  struct Case {
    const char* what;
    int style;
    bool water;
    double scale;  // of the columns
    double expected;
  };
  // Mode 3: o s^2 = sqrt(o) = |column| = 2 * scale for each of the 4 columns.
  for (const Case& c : std::vector<Case>{
           {"smoothness: S = 8 links of weight 0.5", 0, false, 0.05,
            std::sqrt(0.4) / std::sqrt(2.0)},
           {"Marquardt: S = Pm", 2, false, 0.01, std::sqrt(0.08) / 2.0},
           {"water: the first column does not count", 2, true, 0.01, std::sqrt(0.06) / 2.0},
           {"clamped above", 2, false, 10.0, 0.5},
           {"clamped below", 2, false, 1e-7, 0.001},
       }) {
    SCOPED_TRACE(c.what);
    InversionCalc f;
    SetMode(f, 3);
    ResForwardInvers& calc = f.calc;
    const float v = static_cast<float>(c.scale);
    SetColumns(calc, {{v, v, v, v}, {2 * v, 0, 0, 0}, {0, 2 * v, 0, 0}, {0, 0, 0, 2 * v}}, 4);
    FirstDifferenceFilter(calc, 5, 0.5);  // 8 links
    calc.inversionStyle = c.style;
    calc.waterLevel = c.water ? 1.0 : NoValue;
    calc.lineSearch = true;
    calc.workingSmoothing = 0.05;
    calc.ScaleJacobianColumns();
    EXPECT_NEAR(calc.InitialSmoothing, c.expected, 1e-6 * c.expected);
    EXPECT_EQ(calc.workingSmoothing, 0.05);  // line search: the estimate only
  }
}

// Without line search the estimate also sets the start: with the automatic start the
// start factor min(10, w*), "DampingFac" min(10, sqrt(P / N) w*) and the item cleared,
// so that the search is made once; otherwise w* / 100 raises a smaller working factor.
TEST(ColumnScaling, StartFactorWithoutLineSearch) {
  struct Case {
    bool automatic;
    double columnNorm;  // |column|: w* = sqrt(4 |column|) / 2 with Pm = 4 and S = Pm
    double working;
    double damping;
  };
  for (const Case& c : std::vector<Case>{
           {true, 0.25, 0.5, 0.5 * std::sqrt(4.0 / 8.0)},
           {true, 400.0, 10.0, 10.0},  // w* = 20
           {false, 100.0, 0.1, 7.0},   // w* = 10 raises 0.05 to 0.1
           {false, 16.0, 0.05, 7.0},   // w* = 4 does not
       }) {
    SCOPED_TRACE(std::string(c.automatic ? "automatic" : "given") + ", |column| " +
                 std::to_string(c.columnNorm));
    InversionCalc f;
    SmoothingHost host;
    f.calc.SetHost(&host);
    CalcSettings s;
    s.ResolutionMode = 3;
    s.CheckBox4 = c.automatic;
    f.Apply(s);
    ResForwardInvers& calc = f.calc;
    const float v = static_cast<float>(c.columnNorm);
    std::vector<std::vector<float>> columns(4, std::vector<float>(8, 0.0f));
    for (int k = 0; k < 4; ++k) columns[k][k] = v;
    SetColumns(calc, columns, 4);
    calc.inversionStyle = 2;
    calc.lineSearch = false;
    calc.workingSmoothing = 0.05;
    calc.damping = 7.0;
    calc.ScaleJacobianColumns();
    EXPECT_NEAR(calc.workingSmoothing, c.working, 1e-6 * c.working);
    EXPECT_NEAR(calc.damping, c.damping, 1e-6 * c.damping);
    EXPECT_FALSE(calc.Settings().CheckBox4);
    EXPECT_EQ(host.found, c.automatic ? calc.damping : -1.0);
  }
}

// "Full normed": columns by 1 / o^(1/4), rows of the first iteration by
// 1 / (sum of squares)^(1/4) in the weights and the weighted residual; and the smoothing
// estimate is made as well (from the same factors), so that the first line-search interval
// is not [0, 0].
TEST(ColumnScaling, FullNormedModeScalesRowsAndMakesAnEstimate) {
  InversionCalc f;
  SetMode(f, 4);
  ResForwardInvers& calc = f.calc;
  SetColumns(calc, {{3, 0}, {4, 2}}, 2);
  calc.inversionStyle = 2;
  calc.lineSearch = true;
  calc.InitialSmoothing = 0.0;
  for (int d = 0; d < 2; ++d) calc.weightedResidual->SetValue(d, 1.0f);
  calc.ScaleJacobianColumns();
  const double u0 = std::pow(25.0, -0.25), u1 = std::pow(4.0, -0.25);
  EXPECT_NEAR(calc.weightedResidual->GetValue(0), u0, 1e-6);
  EXPECT_NEAR(calc.weightedResidual->GetValue(1), u1, 1e-6);
  EXPECT_NEAR(calc.weightVector->GetValue(0), u0, 1e-6);
  EXPECT_NEAR(calc.ParamScale[0], std::pow(9.0, -0.25), 1e-12);
  EXPECT_NEAR(calc.ParamScale[1], std::pow(20.0, -0.25), 1e-12);
  // o s^2 = sqrt(o): T = 3 + sqrt(20), S = Pm = 2.
  EXPECT_NEAR(calc.InitialSmoothing,
              std::min(0.5, std::sqrt(3.0 + std::sqrt(20.0)) / std::sqrt(2.0)), 1e-9);
  EXPECT_GT(calc.InitialSmoothing, 0.0);
  // Scaled columns carry the row factors through the weights.
  EXPECT_NEAR(calc.JacobianColumns[1]->GetValue(1), 2 * std::pow(20.0, -0.25) * u1, 1e-6);
}

}  // namespace
}  // namespace qv
