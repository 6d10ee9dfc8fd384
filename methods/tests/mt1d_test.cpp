/*
 * Checks the magnetotelluric response of a layered earth below one station, the derivatives of
 * that response, and how the station's layers are taken from a model with nodes along x.
 * ComputeMTStation and MTStationSensitivity work on the LayerRho and LayerThickness held by a
 * station. BuildMTLayers fills those two from the layered model, weighting the nodes on either
 * side of the station. The first tests set them by hand, so the physics is checked apart from the
 * interpolation.
 */
#include "methods/mt1d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// h needs one entry fewer than rho, because the last layer reaches down without end.
tstations OneStation(const arofdoubleM& rho, const arofdoubleM& h, double x = 0.0) {
  tstations s(1);
  s[0].x = x;
  s[0].LayerRho = rho;
  s[0].LayerThickness = h;
  return s;
}

// Layers of the layered model, each with its resistivity nodes and a flat top boundary
// of two nodes over [0, 100].
alayers Layers(const std::vector<std::vector<double>>& values, const std::vector<double>& tops) {
  alayers layers(static_cast<int>(values.size()));
  for (int i = 0; i < layers.Length(); ++i) {
    layer& l = layers[i];
    l.ParNodeCount = static_cast<int>(values[i].size());
    l.Values[0] = arofdoubleM(l.ParNodeCount);
    for (int k = 0; k < l.ParNodeCount; ++k) l.Values[0][k] = values[i][k];
    l.Boundary = {MakeComplex(0, tops[i]), MakeComplex(100, tops[i])};
  }
  return layers;
}

TEST(MT1D, UniformEarthGivesItsResistivityAndFortyFiveDegrees) {
  // With equal resistivities the interfaces reflect nothing, so the thicknesses must not matter at
  // any frequency.
  tstations s = OneStation({100, 100, 100}, {30, 700});
  const arofdoubleM omegas = {2 * kPi * 1000, 2 * kPi, 2 * kPi / 1000};
  ComputeMTStation(s, 0, omegas);
  for (int f = 0; f < omegas.Length(); ++f) {
    EXPECT_NEAR(s[0].rhoCalculated[0][f], 100.0, 1e-9);
    EXPECT_NEAR(s[0].phaseCalculated[0][f], 45.0, 1e-9);
  }
}

TEST(MT1D, TwoLayersMatchTheClosedFormAndTendToEachLayer) {
  // 100 ohm-m over 10 ohm-m at 500 m: the closed-form two-layer impedance.
  tstations s = OneStation({100, 10}, {500});
  // Periods of 1 s and 100 s, then 10 kHz and a period of 1e6 s for the two limits. The skin
  // depth, about 503 * sqrt(rho / f) m, is 50 m at 10 kHz, a tenth of the top layer, so only 100
  // ohm-m is seen. At 1e6 s it is far larger than 500 m and the lower 10 ohm-m rules.
  const arofdoubleM omegas = {2 * kPi / 1.0, 2 * kPi / 100.0, 2 * kPi * 1e4, 2 * kPi / 1e6};
  ComputeMTStation(s, 0, omegas);
  const arofdoubleM& r = s[0].rhoCalculated[0];
  const arofdoubleM& p = s[0].phaseCalculated[0];
  EXPECT_NEAR(r[0], 17.18, 0.01);
  EXPECT_NEAR(p[0], 56.61, 0.01);
  EXPECT_NEAR(r[1], 10.58, 0.01);
  EXPECT_NEAR(p[1], 46.57, 0.01);
  EXPECT_NEAR(r[2], 100.0, 0.01);
  EXPECT_NEAR(r[3], 10.0, 0.01);
}

TEST(MT1D, SensitivityRowsEqualCentralDifferences) {
  tstations s = OneStation({80, 15, 300, 40}, {350, 900, 1500});
  const arofdoubleM omegas = {2 * kPi * 10, 2 * kPi / 3, 2 * kPi / 200};
  const int nf = omegas.Length();
  std::array<ararofdoubleM, 2> d;
  MTStationSensitivity(s, 0, omegas, d);
  // One row for each of the four resistivities in d[0] and for each of the three thicknesses in
  // d[1].
  ASSERT_EQ(d[0].Length(), 4);
  ASSERT_EQ(d[1].Length(), 3);
  auto response = [&](tstations t) {
    ComputeMTStation(t, 0, omegas);
    // Same column order as a sensitivity row: first the resistivities at each frequency, then the
    // phases.
    arofdoubleM v(2 * nf);
    for (int f = 0; f < nf; ++f) {
      v[f] = t[0].rhoCalculated[0][f];
      v[nf + f] = t[0].phaseCalculated[0][f];
    }
    return v;
  };
  for (int kind = 0; kind < 2; ++kind) {
    for (int j = 0; j < d[kind].Length(); ++j) {
      tstations up = s.Clone(), down = s.Clone();
      // The inner arrays are cloned separately. If up and down shared them, the two steps would
      // cancel and the difference would be 0.
      up[0].LayerRho = s[0].LayerRho.Clone();
      down[0].LayerRho = s[0].LayerRho.Clone();
      up[0].LayerThickness = s[0].LayerThickness.Clone();
      down[0].LayerThickness = s[0].LayerThickness.Clone();
      arofdoubleM& pu = kind == 0 ? up[0].LayerRho : up[0].LayerThickness;
      arofdoubleM& pd = kind == 0 ? down[0].LayerRho : down[0].LayerThickness;
      // Relative to the parameter, since resistivities and thicknesses differ widely in size:
      // 0.008 for 80 and 0.15 for 1500.
      const double step = 1e-4 * pu[j];
      pu[j] += step;
      pd[j] -= step;
      const arofdoubleM a = response(up), b = response(down);
      for (int c = 0; c < 2 * nf; ++c) {
        const double fd = (a[c] - b[c]) / (2 * step);
        // Relative tolerance for derivatives above 1, absolute below, so that tiny ones do not
        // demand impossible accuracy.
        EXPECT_NEAR(d[kind][j][c], fd, 1e-5 * std::max(1.0, std::fabs(fd)))
            << "kind " << kind << " parameter " << j << " column " << c;
      }
    }
  }
}

TEST(MT1D, StationBetweenNodesGetsTheirWeights) {
  alayers layers = Layers({{100, 200}, {10, 20}}, {0, 500});
  tstations s(1);
  s[0].x = 25;
  const MTLayerIndex index = BuildMTParamIndex(s, layers);
  EXPECT_EQ(index.MTParamOffsets.ToVector(), (std::vector<int>{0, 2}));
  EXPECT_EQ(index.MTGeometryOffsets[1], 4);
  EXPECT_EQ(s[0].BoundarySegment, 0);
  // x = 25 is a quarter of the way along 0..100, so the left node weighs 0.75 and the right one
  // 0.25.
  EXPECT_DOUBLE_EQ(s[0].BoundaryWeight, 0.75);
  EXPECT_DOUBLE_EQ(s[0].BoundaryWeightNext, 0.25);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(s[0].LayerNodeSegments[k].x, 0);
    EXPECT_EQ(s[0].LayerNodeSegments[k].y, 1);
    EXPECT_DOUBLE_EQ(s[0].LayerNodeWeights[k].re, 0.75);
    EXPECT_DOUBLE_EQ(s[0].LayerNodeWeights[k].im, 0.25);
  }
  BuildMTLayers(s, layers, {});
  // Resistivity is averaged in its logarithm: 100 * 2^0.25 = 118.9, where a linear mean would give
  // 125.
  EXPECT_NEAR(s[0].LayerRho[0], std::exp(0.75 * std::log(100.0) + 0.25 * std::log(200.0)), 1e-9);
  EXPECT_DOUBLE_EQ(s[0].LayerThickness[0], 500.0);
}

TEST(MT1D, CrossingBoundariesGiveNoLayerAndFiniteResponses) {
  // The second boundary lies above the first: no negative thickness.
  alayers layers = Layers({{100}, {10}, {1000}}, {0, 600, 200});
  tstations s(1);
  s[0].x = 50;
  // Works without an earlier BuildMTParamIndex. The topography at z -20 replaces the first
  // boundary as the top, so the first layer is 600 + 20 = 620 thick; the second would be 200 - 600
  // = -400 and is held at 0.
  BuildMTLayers(s, layers, {MakeComplex(0, -20), MakeComplex(100, -20)});
  EXPECT_DOUBLE_EQ(s[0].LayerThickness[0], 620.0);  // from the topography
  EXPECT_DOUBLE_EQ(s[0].LayerThickness[1], 0.0);
  ComputeMTStation(s, 0, {2 * kPi * 1e5, 2 * kPi / 1000});
  for (int f = 0; f < 2; ++f) {
    EXPECT_TRUE(std::isfinite(s[0].rhoCalculated[0][f]));
    EXPECT_TRUE(std::isfinite(s[0].phaseCalculated[0][f]));
  }
}

}  // namespace
}  // namespace qv
