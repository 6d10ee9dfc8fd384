// The TEM, gravity, magnetic and MT branches of the layered forward, sensitivities and
// joint inversion, on the program's own station and polygon calculators.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "mainwindow/tests/layered_methods_fixture.h"
#include "methods/tem_model.h"
#include "platform/messages.h"

namespace qv::testing_support {
namespace {

TEST(LayeredMethodsForward, TEMStationIsTheKernelsResponseOfItsLayers) {
  MethodsProfile p;
  p.Layers({100, 10}, {20});
  p.AddTEMStations({30});
  ASSERT_TRUE(p.m.inversion.CalcLayeredForward(Flags(false, true, false, false, false), false));
  const tem::StationData& st = p.tdem.Data.TEMProfile.TEMStations[0];
  ASSERT_EQ(st.Resistivities.Length(), 2);
  EXPECT_NEAR(st.Resistivities[0], 100, 1e-9);
  EXPECT_NEAR(st.Resistivities[1], 10, 1e-10);
  EXPECT_NEAR(st.Thicknesses[0], 20, 1e-12);

  // The kernel on its own, on the same layers.
  tem::TEMData alone = p.tdem.Data;
  tem::StationData& copy = alone.TEMProfile.TEMStations[0];
  copy.CalculatedValues[1] = {};
  copy.Configuration.Prepared = false;
  tem::TEMTables tables;
  tem::TEMRunContext run{tables, true, nullptr};
  std::string message;
  ASSERT_TRUE(tem::ComputeTEMStation(run, alone, p.tdem.Model, 0, message)) << message;
  const arofdoubleM& layered = st.CalculatedValues[1][0];
  const arofdoubleM& kernel = copy.CalculatedValues[1][0];
  ASSERT_EQ(layered.Length(), TEMTimes().Length());
  for (int t = 0; t < layered.Length(); ++t) {
    EXPECT_EQ(layered[t], kernel[t]) << "gate " << t;
    EXPECT_GT(std::fabs(layered[t]), 0.0);
  }
}

TEST(LayeredMethodsForward, LayerBodyIsThePolygonBodyAndLayersAddUp) {
  MethodsProfile p;
  p.Layers({100, 10}, {20});
  p.AddGMPoints(true, true);
  for (double& v : p.m.form.Layers[1].Values[3]) v = 0.5;
  for (double& v : p.m.form.Layers[1].Values[4]) v = 20;
  LayeredInversion& inv = p.m.inversion;
  inv.CalcLayeredGravMag(-1, -1);

  // The same body as one polygon: x continued a model width (100 m) to each side, down
  // to the model bottom (40 m) plus a tenth of the width.
  survey store = p.gm;
  GravMagModule polygon(store);
  polygon.Model.polygons = AllSpolygon{SPolygon{Polygon{}}, SPolygon{}};
  Polygon body;
  for (const complex c : {complex{-100, 20}, complex{200, 20}, complex{200, 50}, complex{-100, 50}}) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    body.ring.Append(polygon.Model.nodes.Length());
    polygon.Model.nodes.Append(n);
  }
  body.params = EditorDefaultPolygonParams();
  body.params[polyparam::Density] = 0.5;
  body.params[polyparam::Susceptibility] = 20.0;
  polygon.Model.polygons[1].Append(body);
  polygon.Model.surface = {{0, 0}, {100, 0}};
  polygon.ComputeGMResponse();
  double largest = 0;
  for (const obs& q : store.GMPoints) largest = std::max(largest, std::fabs(q.GravCalc));
  ASSERT_GT(largest, 0.0);
  for (int k = 0; k < store.GMPoints.Length(); ++k) {
    EXPECT_NEAR(p.gm.GMPoints[k].GravCalc, store.GMPoints[k].GravCalc, 1e-9 * largest) << k;
    EXPECT_NEAR(p.gm.GMPoints[k].MagCalc, store.GMPoints[k].MagCalc,
                1e-9 * std::fabs(store.GMPoints[k].MagCalc) + 1e-9)
        << k;
  }

  // Every layer alone, summed, is the whole model; doubling a density doubles its part.
  p.Layers({100, 10, 50}, {8, 20});
  const double densities[] = {0.2, -0.4, 0.9};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < p.m.form.Layers[i].Values[3].Length(); ++j)
      p.m.form.Layers[i].Values[3][j] = densities[i] * (1 + 0.1 * j);
  inv.CalcLayeredGravMag(-1, -1);
  std::vector<double> whole, sum(p.gm.GMPoints.Length(), 0.0);
  for (const obs& q : p.gm.GMPoints) whole.push_back(q.GravCalc);
  for (int i = 0; i < 3; ++i) {
    inv.CalcLayeredGravMag(i, -1);
    for (int k = 0; k < p.gm.GMPoints.Length(); ++k) sum[k] += p.gm.GMPoints[k].GravCalc;
  }
  std::vector<double> second;
  for (double& v : p.m.form.Layers[2].Values[3]) v *= 2;
  inv.CalcLayeredGravMag(2, -1);
  for (const obs& q : p.gm.GMPoints) second.push_back(q.GravCalc);
  for (double& v : p.m.form.Layers[2].Values[3]) v /= 2;
  inv.CalcLayeredGravMag(2, -1);
  for (int k = 0; k < p.gm.GMPoints.Length(); ++k) {
    EXPECT_NEAR(sum[k], whole[k], 1e-9 * std::fabs(whole[k]) + 1e-12) << k;
    EXPECT_NEAR(second[k], 2 * p.gm.GMPoints[k].GravCalc, 1e-9 * std::fabs(second[k])) << k;
  }
}

// Every column of the new blocks against central differences of the layered forward in
// the parameter's own units, 2 % steps.
TEST(LayeredMethodsSensitivities, ColumnsMatchCentralDifferencesOfTheForward) {
  for (const bool depthMode : {false, true}) {
    SCOPED_TRACE(depthMode ? "depth mode" : "thickness mode");
    MethodsProfile p;
    p.Layers({100, 10, 300}, {6, 18});
    p.m.form.Layers[1].Boundary[3].im = 7.3;  // a bend
    const double densities[] = {0.1, 0.5, -0.2}, kappas[] = {0, 30, 10};
    for (int i = 0; i < 3; ++i) {
      layer& l = p.m.form.Layers[i];
      for (int j = 0; j < l.Values[3].Length(); ++j) {
        l.Values[3][j] = densities[i] * (1 + 0.2 * j);
        l.Values[4][j] = kappas[i] * (1 + 0.1 * j);
        l.Values[0][j] *= 1 + 0.15 * j;
      }
    }
    p.AddTEMStations({25, 60});
    p.AddGMPoints(true, true);
    p.AddMTStations({40, 75}, {1e-4, 1e-3, 1e-2, 1e-1});
    const LayeredMethods all = Flags(false, true, true, true, true);
    p.ObserveMethods(all);
    p.m.form.ThicknessMode = !depthMode;
    p.m.section.Layers = CopyLayers(p.m.form.Layers);
    LayeredInversion& inv = p.m.inversion;
    inv.Options.InvertBoundaries = true;
    LayeredMethods flags = all;
    ASSERT_TRUE(inv.StartInversion(flags));
    ASSERT_TRUE(flags.TDEM && flags.Gravity && flags.Magnetic && flags.MT);
    inv.IterCount = 1;
    ASSERT_TRUE(inv.CalcLayeredSensitivities(flags));
    const std::vector<std::vector<float>> jacobian = inv.Jacobian;
    const std::vector<par> kept = inv.LayerParams;
    const alayers keptLayers = CopyLayerArray(p.m.form.Layers);
    const auto calculated = [&] {
      std::vector<double> v;
      for (const LayerDatum& d : inv.LayerData) v.push_back(d.CalculatedT);
      return v;
    };
    int seen[6][4] = {};  // [kind][method]
    for (int q = 0; q < inv.ParamCount; ++q) {
      const par& k = kept[q];
      if (!k.Free) continue;
      SCOPED_TRACE("parameter " + std::to_string(q) + " kind " + std::to_string(k.Kind));
      // 2 % of the value: ln 1.02 for the logarithmic kinds.
      const double h = k.Kind == 0 || k.Kind == 2 ? std::log(1.02)
                                                  : 0.02 * std::max(std::fabs(k.Value), 0.1);
      std::vector<double> side[2];
      for (int s = 0; s < 2; ++s) {
        inv.LayerParams[q].Value = k.Value + (s == 0 ? h : -h);
        inv.ParamsToLayers();
        inv.UpdateCalculatedData();
        side[s] = calculated();
        inv.LayerParams = kept;
        p.m.form.Layers = CopyLayerArray(keptLayers);
      }
      // Each method's rows on their own, so that no method hides behind a larger one.
      const int starts[] = {inv.TEMDataStart, inv.GravDataStart, inv.MagDataStart,
                            inv.MTDataStart, static_cast<int>(side[0].size())};
      for (int m = 0; m < 4; ++m) {
        double largest = 0, worst = 0;
        for (int d = starts[m]; d < starts[m + 1]; ++d) {
          const double fd = (side[0][d] - side[1][d]) / (2 * h);
          largest = std::max(largest, std::fabs(fd));
          worst = std::max(worst, std::fabs(fd - jacobian[q][d]));
        }
        if (largest < 1e-6) continue;  // e.g. a susceptibility node under no magnetic point
        ++seen[k.Kind][m];
        EXPECT_LE(worst, 0.02 * largest) << "method " << m;
      }
    }
    // Resistivities and boundaries are seen by the soundings, densities by gravity,
    // susceptibilities by magnetics, boundaries by both.
    for (const int m : {0, 3}) EXPECT_GT(seen[0][m], 0) << m;
    for (const int m : {0, 1, 2, 3}) EXPECT_GT(seen[2][m], 0) << m;
    EXPECT_GT(seen[4][1], 0);
    EXPECT_GT(seen[5][2], 0);
  }
}

}  // namespace
}  // namespace qv::testing_support
