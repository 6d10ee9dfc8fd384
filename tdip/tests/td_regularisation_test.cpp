/*
 * Checks the model regularisation of ResForwardInversTD on a hand-written square of four groups,
 * so no mesh and no forward run is needed. SetSquare lays out the model vector and fills the
 * neighbour links, weights and reference model. The tests then hold RegularisationValue,
 * RegularisationGradient and ApplyRegularisation against each other, so a change to one that is
 * not carried over to the others shows up as a mismatch. The last test looks at the robust weights
 * per direction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tdip/res_forward_invers_td.h"

namespace qv {
namespace {

// Chargeability and time constant of four groups in a 2 x 2 square: horizontal
// neighbours in class 1, vertical ones in class 2.
void SetSquare(ResForwardInversTD& td, int norm, int flatnessMode) {
  // Two inverted kinds of four groups give 2 x 4 = 8 entries, the length of ReferenceModel and
  // kModel: chargeability in 0 to 3, the time constant in 4 to 7.
  td.InvertParam = {false, true, true, false};
  td.CellsPerParam = 4;
  td.LayoutModelVector();
  td.ModelNorm = norm;
  td.ParamSmoothWeights = {1.0, 0.7, 1.3, 1.0};
  td.FlatnessFilter = td::arfilt(4);
  // A link is entered at both of its ends with the same direction and weight, so neither group of
  // a pair is favoured.
  auto link = [&](int a, int b, int dir, double w) {
    td.FlatnessFilter[a].Append(td::filtrec{b, dir, w, 1.0});
    td.FlatnessFilter[b].Append(td::filtrec{a, dir, w, 1.0});
  };
  link(0, 1, 1, 1.0);
  link(2, 3, 1, 0.5);
  link(0, 2, 2, 2.0);
  link(1, 3, 2, 1.5);
  TDEngineSettings e;
  e.FlatnessMode = flatnessMode;
  td.ApplyEngineSettings(e);
  td.TDPlainModelWeights = true;
  td.ReferenceModel = arofdoubleM{0.1, -0.2, 0.05, 0.3, 0.2, 0.1, -0.1, 0.4};
}

const arofdoubleM kModel{0.3, 0.1, -0.4, 0.2, 1.0, 0.6, 0.2, -0.3};

arofdoubleM Shifted(const arofdoubleM& m, int i, double d) {
  arofdoubleM out(m.Length());
  for (int k = 0; k < m.Length(); ++k) out[k] = m[k] + (k == i ? d : 0.0);
  return out;
}

TEST(TDRegularisation, GradientIsHalfTheDerivativeOfTheValueAndTheOperatorItsLinearPart) {
  for (int norm : {1, 4}) {
    ResForwardInversTD td(1);
    SetSquare(td, norm, 1);
    const arofdoubleM g = td.RegularisationGradient(kModel);
    ASSERT_EQ(g.Length(), 8);
    const double h = 1e-5;
    double largest = 0.0;
    for (int i = 0; i < 8; ++i) {
      // The first argument stays at kModel in both calls and only the second moves, by 1e-5 to
      // either side.
      const double fd = (td.RegularisationValue(kModel, Shifted(kModel, i, h)) -
                         td.RegularisationValue(kModel, Shifted(kModel, i, -h))) /
                        (2.0 * h);
      EXPECT_NEAR(g[i], 0.5 * fd, 1e-6 * (1.0 + std::fabs(fd))) << norm << " " << i;
      largest = std::max(largest, std::fabs(g[i]));
    }
    // Without this bound a gradient and a value that are both zero would pass.
    EXPECT_GT(largest, 0.1);
    // The operator applied to a unit vector is the change of the gradient along it.
    for (int j = 0; j < 8; ++j) {
      TSSEVector x(8), y(8);
      x.Clear();
      y.Clear();
      x.SetValue(j, 1.0f);
      td.ApplyRegularisation(kModel, x, y, 2.0);
      // A full unit step is enough because the gradient is linear in the shifted model; the
      // constant part from the reference model cancels in moved - g.
      const arofdoubleM moved = td.RegularisationGradient(Shifted(kModel, j, 1.0));
      for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(y.GetValue(i), 2.0 * (moved[i] - g[i]), 1e-5) << norm << " " << j << " " << i;
    }
  }
}

TEST(TDRegularisation, NormsWithoutASmoothnessTerm) {
  ResForwardInversTD td(1);
  SetSquare(td, 0, 1);
  TDEngineSettings e = td.EngineSettings();
  e.RobustWeight = [](double x) { return 1.0 / (1.0 + x * x); };
  td.ApplyEngineSettings(e);
  // Norm 0: no value and no gradient, but the operator smooths with weight 1 everywhere.
  EXPECT_EQ(td.RegularisationValue(kModel, kModel), 0.0);
  for (double v : td.RegularisationGradient(kModel)) EXPECT_EQ(v, 0.0);
  TSSEVector x(8), y(8), plain(8);
  x.Clear();
  y.Clear();
  plain.Clear();
  x.SetValue(0, 1.0f);
  td.ApplyRegularisation(kModel, x, y, 1.0);
  td.ApplyEngineSettings(TDEngineSettings{1});
  td.ApplyRegularisation(kModel, x, plain, 1.0);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(y.GetValue(i), plain.GetValue(i)) << i;
  // Norms 2 and 3: plain damping.
  td.ModelNorm = 3;
  y.Clear();
  td.ApplyRegularisation(kModel, x, y, 0.5);
  EXPECT_FLOAT_EQ(y.GetValue(0), 0.5f);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(y.GetValue(i), 0.0f);
}

TEST(TDRegularisation, RobustDirectionWeightsHaveMeanOneInEveryBlock) {
  ResForwardInversTD td(1);
  SetSquare(td, 1, 1);
  td.RobustModelWeights(kModel);
  for (int c = 0; c < 2; ++c)
    for (int block = 0; block < 2; ++block) {
      double sum = 0.0;
      for (int i = 0; i < 4; ++i) {
        // Entry 4 * block + i follows the model vector, so group 2 of the time constant is entry
        // 6.
        const double w = td.TDDirectionWeights[c][4 * block + i];
        EXPECT_GT(w, 0.0);
        sum += w;
      }
      EXPECT_NEAR(sum / 4.0, 1.0, 1e-12) << c << " " << block;
    }
  // A flat model has no roughness: every weight 1.
  td.RobustModelWeights(arofdoubleM(8, 0.5));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(td.TDDirectionWeights[0][i], 1.0, 1e-12);
}

}  // namespace
}  // namespace qv
