/*
 * Checks the MT forward calculation from its parts up to whole responses: first grid lines,
 * element matrices and station weights, then apparent resistivity and phase over layered and
 * uniform earths, whose values a one-dimensional recursion or the half-space itself supplies. A
 * test fills the model, mode and stations of an MTForwardInvers2d, and SetupStations derives the
 * padded grid from them. The grid tests that call it stop there and so need neither resistivities
 * nor periods; the line test goes on with BuildMesh and CalcForward, whose results are read from
 * the station lists by mode and period index.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "engine/mt_forward.h"
#include "engine/tests/mt_test_support.h"

namespace qv {
namespace {

using mttest::LayeredModel;
using mttest::OneDimensional;

TEST(MTGrid, PaddingColumnsRowsAndAirLayer) {
  MTForwardInvers2d mt(nullptr);
  mt.modelX = arofdoubleM{0, 10, 20, 30, 40};
  mt.modelDepths = arofdoubleM{0, 5, 12, 20};
  mt.modelSurface = arofdoubleM(5, 0.0);
  mt.SetupStations();
  ASSERT_EQ(mt.paddedX.Length(), 5 + 20);
  // Ten padding columns on the left put the model's nodes at 10 to 14. The steps outward start
  // from the 10 m edge cell: 1.1 · 10 = 11 gives -11, then 1.1³ · 10 = 13.31 gives -24.31.
  EXPECT_NEAR(mt.paddedX[9], -11.0, 1e-9);
  EXPECT_NEAR(mt.paddedX[8], -24.31, 1e-9);
  EXPECT_NEAR(mt.paddedX[15], 51.0, 1e-9);  // the right side mirrors the left
  EXPECT_EQ(mt.VerticalCount(), 11);
  EXPECT_EQ(mt.rowDepths.Length(), 4 + 1 + 11);  // TM: auxiliary row, model, padding
  EXPECT_EQ(mt.rowDepths[0], 0.0);
  EXPECT_EQ(mt.rowDepths[1], 0.0);
  // The padding continues from the last model row: that one is 20 - 12 = 8 m thick, so the next is
  // 8.8 m.
  EXPECT_NEAR(mt.rowDepths[5] - mt.rowDepths[4], 1.1 * 8.0, 1e-9);

  mt.mode = kMTModeTE;
  mt.SetupStations();
  const int V = 11;
  // 11 air rows, 11 padding rows below, the 4 model depths and 2 extra rows make 28. The row list
  // depends on the mode, so a change of mode takes effect only through another SetupStations.
  ASSERT_EQ(mt.rowDepths.Length(), 4 + 2 * V + 2);
  for (int k = 0; k < V; ++k) EXPECT_LT(mt.rowDepths[k], 0.0) << k;
  // Rows 11, 12 and 13 share depth 0: the two extra ones and the first model depth. Row 14 is then
  // the model's second depth, 5.
  for (int k = V; k <= V + 2; ++k) EXPECT_EQ(mt.rowDepths[k], 0.0) << k;
  EXPECT_EQ(mt.rowDepths[V + 3], 5.0);
  EXPECT_EQ(mt.Nz * mt.Nx, mt.nodeCount);
  EXPECT_EQ(mt.B, mt.Nz + 1);

  // A negative count is used as it stands (at least 2), the vertical one kept.
  mt.horizontalPadding = -3;
  mt.verticalPadding = 1;
  mt.mode = kMTModeTM;
  mt.SetupStations();
  // Three columns a side: 5 + 2 · 3 = 11 nodes.
  EXPECT_EQ(mt.paddedX.Length(), 5 + 6);
  // The 1 asked for is raised to the minimum of 2.
  EXPECT_EQ(mt.VerticalCount(), 2);
  EXPECT_EQ(mt.rowDepths.Length(), 4 + 1 + 2);
}

TEST(MTGrid, ElementMatricesOfTheUnitSquare) {
  const MTElementMatrices e = MTElementMatricesOf({0, 0, 1, 1}, {0, 1, 0, 1});
  double massSum = 0.0;
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(e.stiffness[k][k], 2.0 / 3.0, 1e-6);
    // An exact integration of bilinear shape functions would give 1/9 here, so a change of the
    // integration rule shows in this value even when the sum of the entries stays the area.
    EXPECT_NEAR(e.mass[k][k], 1.0 / 8.0, 1e-12);
    for (int l = 0; l < 4; ++l) massSum += e.mass[k][l];
  }
  // Local nodes: 0 upper-left, 1 lower-left, 2 upper-right, 3 lower-right.
  EXPECT_NEAR(e.stiffness[0][1], -1.0 / 6.0, 1e-6);
  EXPECT_NEAR(e.stiffness[0][2], -1.0 / 6.0, 1e-6);
  // Opposite corners couple by -1/3. With the two edge values, the row of node 0 sums to 2/3 - 1/6
  // - 1/6 - 1/3 = 0, so a constant field adds nothing to the equations through the stiffness.
  EXPECT_NEAR(e.stiffness[0][3], -1.0 / 3.0, 1e-6);
  EXPECT_NEAR(e.stiffness[1][2], -1.0 / 3.0, 1e-6);
  EXPECT_NEAR(massSum, 1.0, 1e-12);
  EXPECT_NEAR(e.area, 1.0, 1e-12);
  // A degenerate element keeps a zero stiffness.
  const MTElementMatrices flat = MTElementMatricesOf({0, 0, 1, 1}, {0, 0, 0, 0});
  EXPECT_EQ(flat.stiffness[0][0], 0.0);
}

TEST(MTGrid, StationsOnNodesBetweenNodesAndOffTheGrid) {
  MTForwardInvers2d mt(nullptr);
  mt.modelX = arofdoubleM{0, 10, 20};
  mt.modelDepths = arofdoubleM{0, 5};
  mt.modelSurface = arofdoubleM(3, 0.0);
  mt.stations = tstations(3);
  mt.stations[0].x = 10.005;
  mt.stations[1].x = 12.5;
  mt.stations[2].x = 1e6;
  mt.SetupStations();
  // A station 5 mm beside the node at 10 counts as on it: its weight is exactly 1, not the 0.9995
  // of an interpolation. The column is 10 padding nodes plus model index 1.
  EXPECT_EQ(mt.stations[0].nodeColumn, 11);
  EXPECT_EQ(mt.stations[0].w1, 1.0);
  EXPECT_EQ(mt.stations[1].nodeColumn, 11);
  // The node at 10 is 2.5 m away in a cell of 10 m, so its weight is 0.75.
  EXPECT_NEAR(mt.stations[1].w1, 0.75, 1e-12);
  // -1 marks a station outside even the padded columns and must be tested before the column is
  // used as an index.
  EXPECT_EQ(mt.stations[2].nodeColumn, -1);
}

TEST(MTGrid, FlatSurfaceGivesSurfacePlusRowDepthWhateverTheStretch) {
  MTForwardInvers2d mt(nullptr);
  mt.modelX = arofdoubleM{0, 10, 20};
  mt.modelDepths = arofdoubleM{0, 5, 10};
  mt.modelSurface = arofdoubleM(3, 7.0);
  mt.topoStretch = 0.8;
  mt.SetupStations();
  // The loops cover padding columns too: the level surface has to continue beyond the model, and
  // the stretch must not scale the height 7 itself.
  for (int j = 0; j < mt.Nx; ++j)
    for (int k = 0; k < mt.Nz; ++k) EXPECT_DOUBLE_EQ(mt.NodeDepth(j, k), 7.0 + mt.rowDepths[k]);
}

// A laterally uniform earth: every middle station sees the 1D response, in both modes.
struct LayeredCase {
  std::vector<double> resistivities;
  // One entry fewer than the resistivities, as the last layer is the half-space below; empty for a
  // uniform earth.
  std::vector<double> thicknesses;
  double period;
};

class MTLayeredEarth : public ::testing::TestWithParam<LayeredCase> {};

TEST_P(MTLayeredEarth, MiddleStationsMatchTheOneDimensionalResponse) {
  const LayeredCase& c = GetParam();
  const OneDimensional exact = mttest::OneDimensionalResponse(c.resistivities, c.thicknesses,
                                                              2.0 * std::numbers::pi / c.period);
  for (const int mode : {kMTModeTM, kMTModeTE}) {
    MTForwardInvers2d mt(nullptr);
    LayeredModel(mt, c.resistivities, c.thicknesses, {c.period}, mode);
    mt.CalcForward(false);
    for (int s = 2; s < 5; ++s) {
      const tstation& st = mt.stations[s];
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " station " << s);
      // Resistivity is compared as a ratio, so 3 % means the same for each earth; the phase is
      // held to 1.5 degrees.
      EXPECT_NEAR(st.rhoCalculated[mode][0] / exact.rho, 1.0, 0.03);
      EXPECT_NEAR(st.phaseCalculated[mode][0], exact.phase, 1.5);
      if (mode == kMTModeTE) {
        // Without lateral change there is no vertical magnetic field, so the exact tipper is 0.
        EXPECT_LT(std::abs(st.tipperCalculated[0].re), 0.01);
      }
    }
  }
}

// The skin depth is about 503 · sqrt(rho · T) m: at 100 ohm·m 503 m for 0.01 s and 15.9 km for 10
// s. In the two-layer cases the 500 m cover is thus about a tenth of a skin depth thick at 1 s and
// about one at 0.01 s.
INSTANTIATE_TEST_SUITE_P(HalfSpaceAndTwoLayers, MTLayeredEarth,
                         ::testing::Values(LayeredCase{{100.0}, {}, 0.01},
                                           LayeredCase{{100.0}, {}, 0.1},
                                           LayeredCase{{100.0}, {}, 1.0},
                                           LayeredCase{{100.0}, {}, 10.0},
                                           LayeredCase{{100.0, 10.0}, {500.0}, 1.0},
                                           LayeredCase{{100.0, 10.0}, {500.0}, 0.01}));

// Resistivity lines over 100 ohm·m with MT stations: a 400 m line (nodes every 5 m,
// rows from 2.5 m growing by 1.1 to 100 m) at 1000 .. 0.01 Hz, and a 100 m one down to
// 1e-5 Hz. The padding reaches 4 skin depths of the longest period below and 3 beside,
// so every period gives rho and 45°. A period whose skin depth the top row cannot
// resolve (1 MHz: 5 m) is refused by name and left without values.
struct LineCase {
  double length;
  std::vector<double> freqs;
  // Indices into freqs, not frequencies.
  std::vector<int> refused;
  std::string named;  // how the message begins
};
class MTResistivityLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MTResistivityLine, PaddingFromTheSkinDepthHoldsAHalfSpace) {
  const LineCase& c = GetParam();
  const double dx = c.length / 80;
  std::vector<double> x, depths{0.0};
  for (int i = 0; i <= 80; ++i) x.push_back(dx * i);
  // Rows are added until the last depth reaches a quarter of the line, so it overshoots a little:
  // for 400 m, 25 · (1.1^17 - 1) gives 17 rows down to about 101.4 m.
  for (double step = dx / 2; depths.back() < c.length / 4; step *= 1.1)
    depths.push_back(depths.back() + step);
  for (const int mode : {kMTModeTM, kMTModeTE}) {
    MTForwardInvers2d mt(nullptr);
    mt.modelX = arofdoubleM::FromVector(x);
    mt.modelDepths = arofdoubleM::FromVector(depths);
    mt.modelSurface = arofdoubleM(mt.modelX.Length(), 0.0);
    mt.resistivity = ararofdoubleM(mt.modelX.Length() - 1);
    for (arofdoubleM& col : mt.resistivity) col = arofdoubleM(mt.modelDepths.Length() - 1, 100.0);
    mt.omegas = arofdoubleM(static_cast<int>(c.freqs.size()));
    for (int f = 0; f < mt.omegas.Length(); ++f)
      mt.omegas[f] = 2 * std::numbers::pi * c.freqs[static_cast<std::size_t>(f)];
    mt.stations = tstations(3);
    mt.stations[0].x = c.length / 4;  // on a node
    // On the 400 m line this is 202.5, midway between two nodes, and the next station is at 321, a
    // fifth into its cell, so unequal weights are tested as well.
    mt.stations[1].x = c.length / 2 + dx / 2;
    mt.stations[2].x = 0.8 * c.length + dx / 5;
    mt.mode = mode;
    mt.SetupStations();
    mt.BuildMesh();
    EXPECT_EQ(mt.VerticalCount(), 11);  // the air layer of the TE mode as it was
    double longest = 0.0;
    for (double f : c.freqs) longest = std::max(longest, 1 / f);
    // The depth reached has to follow the longest period though the row count stays: 0.01 Hz over
    // 100 ohm·m has a skin depth of about 50 km, so the last row must lie below 201 km.
    EXPECT_GT(mt.rowDepths[mt.rowDepths.High()],
              4 * MTForwardInvers2d::SkinDepth(100.0, 2 * std::numbers::pi / longest));
    ASSERT_EQ(mt.refusedFrequencies.Length(), static_cast<int>(c.refused.size()));
    for (int r : c.refused) EXPECT_TRUE(mt.FrequencyRefused(r));
    // The text has to begin with the expected words, hence position 0. With nothing refused, the
    // "-" of that case must not be found.
    EXPECT_EQ(mt.RefusedPeriodsText().find(c.named), c.refused.empty() ? std::string::npos : 0)
        << mt.RefusedPeriodsText();
    mt.CalcForward(false);
    for (const tstation& st : mt.stations)
      for (int f = 0; f < mt.omegas.Length(); ++f) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " x " << st.x << ", "
                                          << c.freqs[static_cast<std::size_t>(f)] << " Hz");
        if (mt.FrequencyRefused(f)) {
          EXPECT_EQ(st.rhoCalculated[mode][f], NoValue);
          EXPECT_EQ(st.phaseCalculated[mode][f], NoValue);
          continue;
        }
        EXPECT_NEAR(st.rhoCalculated[mode][f] / 100.0, 1.0, 0.02);
        EXPECT_NEAR(st.phaseCalculated[mode][f], 45.0, 1.0);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    HalfSpace, MTResistivityLine,
    ::testing::Values(LineCase{400.0,
                               {1000, 100, 10, 1, 0.1, 0.01, 1e6},
                               {6},
                               "The MT grid cannot model the period 1e-06 s (1e+06 Hz)"},
                      LineCase{100.0, {100, 0.01, 1e-5}, {}, "-"}),
    [](const ::testing::TestParamInfo<LineCase>& info) {
      // GoogleTest takes only letters, digits and underscores in these names; to_string of the
      // double itself would bring in a decimal point.
      return "Line" + std::to_string(static_cast<int>(info.param.length)) + "m";
    });

TEST(MTOneDimensional, RecursionGivesTheTwoLayerValues) {
  // The oracle itself, against the published values of this earth.
  const OneDimensional slow =
      mttest::OneDimensionalResponse({100.0, 10.0}, {500.0}, 2.0 * std::numbers::pi / 1.0);
  EXPECT_NEAR(slow.rho, 17.18, 0.01);
  EXPECT_NEAR(slow.phase, 56.61, 0.01);
  const OneDimensional fast =
      mttest::OneDimensionalResponse({100.0, 10.0}, {500.0}, 2.0 * std::numbers::pi / 0.01);
  // The value lies above both layers' resistivities: a layered response can overshoot, so the
  // layers' range is no bound for it.
  EXPECT_NEAR(fast.rho, 112.16, 0.01);
  EXPECT_NEAR(fast.phase, 52.46, 0.01);
}

TEST(MTAppResPhase, EqualModesGiveTheirOwnValuesWithEitherImpedance) {
  MTForwardInvers2d mt(nullptr);
  mt.omegas = arofdoubleM{2.0 * std::numbers::pi};
  mt.stations = tstations(1);
  tstation& st = mt.stations[0];
  for (int m = 0; m < 2; ++m) {
    // Only the calculated lists are filled, and the last argument of AppResPhase, true, selects
    // them; the third chooses phase instead of resistivity.
    st.rhoCalculated[m] = arofdoubleM{37.5};
    st.phaseCalculated[m] = arofdoubleM{61.0};
  }
  // The sign of the mean matters for the phase alone: for -Z a four-quadrant arctangent would give
  // 61 - 180 = -119 degrees, the quotient gives 61.
  for (const bool berd : {false, true}) {
    mt.berdImpedance = berd;
    EXPECT_NEAR(mt.AppResPhase(0, 0, false, true), 37.5, 1e-9) << berd;
    // The mean of equal values is -Z, whose phase by the arctangent of Im / Re is Z's.
    EXPECT_NEAR(mt.AppResPhase(0, 0, true, true), 61.0, 1e-9) << berd;
  }
  // One mode's missing value makes the combined value missing; the other mode does not stand in
  // for it.
  st.rhoCalculated[1][0] = NoValue;
  EXPECT_EQ(mt.AppResPhase(0, 0, false, true), NoValue);
  EXPECT_EQ(mt.AppResPhase(0, 3, false, true), NoValue);  // no such frequency
}

}  // namespace
}  // namespace qv
