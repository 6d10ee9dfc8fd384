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
  // The flags stand in the order resistivity, TEM, gravity, magnetic, MT. The call leaves the
  // layers it read under x = 30 m in the station itself, where the next lines check them.
  ASSERT_TRUE(p.m.inversion.CalcLayeredForward(Flags(false, true, false, false, false), false));
  const tem::StationData& st = p.tdem.Data.TEMProfile.TEMStations[0];
  ASSERT_EQ(st.Resistivities.Length(), 2);
  EXPECT_NEAR(st.Resistivities[0], 100, 1e-9);
  EXPECT_NEAR(st.Resistivities[1], 10, 1e-10);
  EXPECT_NEAR(st.Thicknesses[0], 20, 1e-12);

  // The kernel on its own, on the same layers.
  tem::TEMData alone = p.tdem.Data;
  tem::StationData& copy = alone.TEMProfile.TEMStations[0];
  // Without the emptying, values carried over from the layered call could end up compared with
  // themselves.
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
    // Both ways run the same kernel on the same layers, so the gates must agree to the last bit.
    // The check against zero keeps two empty responses from passing as equal.
    EXPECT_EQ(layered[t], kernel[t]) << "gate " << t;
    EXPECT_GT(std::fabs(layered[t]), 0.0);
  }
}

TEST(LayeredMethodsForward, LayerBodyIsThePolygonBodyAndLayersAddUp) {
  MethodsProfile p;
  p.Layers({100, 10}, {20});
  p.AddGMPoints(true, true);
  // Values[3] holds the densities and Values[4] the susceptibilities, one number per node along
  // the layer. They match the two polygon parameters set below.
  for (double& v : p.m.form.Layers[1].Values[3]) v = 0.5;
  for (double& v : p.m.form.Layers[1].Values[4]) v = 20;
  LayeredInversion& inv = p.m.inversion;
  // The first argument picks a layer, and -1 takes all of them together.
  inv.CalcLayeredGravMag(-1, -1);

  // The same body as one polygon: x continued a model width (100 m) to each side, down
  // to the model bottom (40 m) plus a tenth of the width.
  survey store = p.gm;
  GravMagModule polygon(store);
  polygon.Model.polygons = AllSpolygon{SPolygon{Polygon{}}, SPolygon{}};
  Polygon body;
  for (const complex c :
       {complex{-100, 20}, complex{200, 20}, complex{200, 50}, complex{-100, 50}}) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    // The ring stores node indexes. The length before the append is the index the new node is
    // about to get, so these two lines must keep their order.
    body.ring.Append(polygon.Model.nodes.Length());
    polygon.Model.nodes.Append(n);
  }
  // The defaults fill the whole parameter list first; set afterwards, they would overwrite the
  // density and the susceptibility.
  body.params = EditorDefaultPolygonParams();
  body.params[polyparam::Density] = 0.5;
  body.params[polyparam::Susceptibility] = 20.0;
  polygon.Model.polygons[1].Append(body);
  polygon.Model.surface = {{0, 0}, {100, 0}};
  polygon.ComputeGMResponse();
  // The largest anomaly scales the gravity tolerance and must not be zero, or two responses of
  // nothing but zeros would agree. The magnetic tolerance is taken point by point, with a small
  // fixed part for points where the anomaly is close to zero.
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
  // The density also changes along the layer, for example -0.4, -0.44, -0.48 in the middle one, so
  // that adding up is tested for uneven layers and for both signs.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < p.m.form.Layers[i].Values[3].Length(); ++j)
      p.m.form.Layers[i].Values[3][j] = densities[i] * (1 + 0.1 * j);
  inv.CalcLayeredGravMag(-1, -1);
  std::vector<double> whole, sum(p.gm.GMPoints.Length(), 0.0);
  for (const obs& q : p.gm.GMPoints) whole.push_back(q.GravCalc);
  for (int i = 0; i < 3; ++i) {
    // Each call replaces the calculated values of the points, so a layer's part has to be added to
    // the sum before the next call.
    inv.CalcLayeredGravMag(i, -1);
    for (int k = 0; k < p.gm.GMPoints.Length(); ++k) sum[k] += p.gm.GMPoints[k].GravCalc;
  }
  std::vector<double> second;
  for (double& v : p.m.form.Layers[2].Values[3]) v *= 2;
  inv.CalcLayeredGravMag(2, -1);
  for (const obs& q : p.gm.GMPoints) second.push_back(q.GravCalc);
  // Halving undoes the doubling exactly in binary arithmetic. The call after it leaves the single
  // part of layer 2 in the points, and the loop below compares that with the doubled one.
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
  // A boundary parameter acts on the layers differently in the two modes, so the whole comparison
  // is made once for each.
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
    // AddGMPoints gives all points the same observed value, and gravity data without spread are
    // dropped from an inversion. Observing the model's own response first gives them a spread.
    p.ObserveMethods(all);
    p.m.form.ThicknessMode = !depthMode;
    p.m.section.Layers = CopyLayers(p.m.form.Layers);
    LayeredInversion& inv = p.m.inversion;
    inv.Options.InvertBoundaries = true;
    // StartInversion can clear the flag of a method it leaves out, so it gets a copy, and the line
    // after it makes sure that all four methods are still in.
    LayeredMethods flags = all;
    ASSERT_TRUE(inv.StartInversion(flags));
    ASSERT_TRUE(flags.TDEM && flags.Gravity && flags.Magnetic && flags.MT);
    inv.IterCount = 1;
    ASSERT_TRUE(inv.CalcLayeredSensitivities(flags));
    // The matrix is indexed by parameter and then by datum. It is copied, together with the
    // parameters and layers, before the loop below starts to change the model.
    const std::vector<std::vector<float>> jacobian = inv.Jacobian;
    const std::vector<par> kept = inv.LayerParams;
    const alayers keptLayers = CopyLayerArray(p.m.form.Layers);
    // Reads the calculated values in the order of LayerData, which is also the order of the matrix
    // columns. They are current only after UpdateCalculatedData.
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
      const double h =
          k.Kind == 0 || k.Kind == 2 ? std::log(1.02) : 0.02 * std::max(std::fabs(k.Value), 0.1);
      std::vector<double> side[2];
      // The changed parameter must reach the layers before the forward is calculated. Parameters
      // and layers are both put back after each side, so that steps do not add up from one
      // parameter to the next. The layers are copied again each time because the next step writes
      // into them.
      for (int s = 0; s < 2; ++s) {
        inv.LayerParams[q].Value = k.Value + (s == 0 ? h : -h);
        inv.ParamsToLayers();
        inv.UpdateCalculatedData();
        side[s] = calculated();
        inv.LayerParams = kept;
        p.m.form.Layers = CopyLayerArray(keptLayers);
      }
      // Each method's rows on their own, so that no method hides behind a larger one.
      const int starts[] = {inv.TEMDataStart, inv.GravDataStart, inv.MagDataStart, inv.MTDataStart,
                            static_cast<int>(side[0].size())};
      for (int m = 0; m < 4; ++m) {
        double largest = 0, worst = 0;
        for (int d = starts[m]; d < starts[m + 1]; ++d) {
          const double fd = (side[0][d] - side[1][d]) / (2 * h);
          largest = std::max(largest, std::fabs(fd));
          worst = std::max(worst, std::fabs(fd - jacobian[q][d]));
        }
        // Below this size the 2 % test would compare little more than rounding. Skipped blocks are
        // not counted in seen, so the checks after the loop still notice a kind that no method
        // responds to.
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

// Resistivity data and two TEM soundings over 100 ohm-m on 10 ohm-m, the boundary at
// 20 m, inverted from a boundary at 10 m.
TEST(LayeredMethodsInversion, ResistivityAndTEMMoveTheBoundaryDown) {
  MethodsProfile p;
  p.Layers({100, 10}, {20});
  p.AddTEMStations({30, 70});
  // Both sets of observed data must be taken from the 20 m model before the layers are rebuilt
  // with the boundary at 10 m.
  p.m.ObserveLayers();
  p.ObserveMethods(Flags(false, true, false, false, false));
  p.Layers({100, 10}, {10});
  p.m.section.Layers = CopyLayers(p.m.form.Layers);
  LayeredInversion& inv = p.m.inversion;
  inv.Options.InvertBoundaries = true;
  inv.Options.IterNumb = 6;
  LayeredMethods flags = Flags(true, true, false, false, false);
  LayeredMethods start = flags;
  // This start is made only to fill LayerData, so that the misfits of the starting model can be
  // read: kind 0 for resistivity and kind 5 for TEM.
  ASSERT_TRUE(inv.StartInversion(start));
  const double rms0 = KindRMS(inv, 0), rms5 = KindRMS(inv, 5);
  ASSERT_GT(rms0, 0.0);
  ASSERT_GT(rms5, 0.0);
  ASSERT_TRUE(inv.InvertLayered(flags));
  EXPECT_LT(KindRMS(inv, 0), rms0 / 2);
  EXPECT_LT(KindRMS(inv, 5), rms5 / 2);
  const arofcomplexM& boundary = p.m.section.Layers[1].Boundary;
  double mean = 0;
  for (const complex& c : boundary) mean += c.im / boundary.Length();
  // From 10 m the boundary ends within a metre and a half of 20 m.
  EXPECT_NEAR(mean, 20, 1.5);
  // A mean near 20 m could still hide a node left at its starting depth of 10 m.
  for (const complex& c : boundary) EXPECT_GT(c.im, 15) << c.re;
}

TEST(LayeredMethodsInversion, GravityOfEqualDataIsLeftOutAndMagneticsRun) {
  MethodsProfile p;
  p.Layers({100, 10}, {12});
  p.AddGMPoints(true, true);
  for (double& v : p.m.form.Layers[1].Values[4]) v = 25;
  p.ObserveMethods(Flags(false, false, true, true, false));
  for (obs& q : p.gm.GMPoints) q.GravObs = 1.5;  // no spread: nothing to fit
  // The observed magnetic data belong to a susceptibility of 25, and the inversion starts from 5.
  for (double& v : p.m.form.Layers[1].Values[4]) v = 5;
  p.m.section.Layers = CopyLayers(p.m.form.Layers);
  // The handler has to be in place before StartInversion, which gives the note that is counted
  // below.
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  LayeredInversion& inv = p.m.inversion;
  inv.Options.IterNumb = 3;
  LayeredMethods flags = Flags(false, false, true, true, false);
  ASSERT_TRUE(inv.StartInversion(flags));
  EXPECT_FALSE(flags.Gravity);
  EXPECT_TRUE(flags.Magnetic);
  EXPECT_EQ(messages.Count("The gravity data are left out of the inversion: all gravity data are "
                           "equal."),
            1);
  // With gravity out, magnetic data (kind 9) and susceptibilities (kind 5) are all that remain. A
  // density parameter would have no datum to fix it.
  for (const LayerDatum& d : inv.LayerData) EXPECT_EQ(d.DataKind, 9);
  for (const par& q : inv.LayerParams) EXPECT_EQ(q.Kind, 5);
  const double rms = KindRMS(inv, 9);
  // Gravity is switched on again here, so the inversion has to leave it out by itself once more.
  ASSERT_TRUE(inv.InvertLayered(Flags(false, false, true, true, false)));
  EXPECT_LT(KindRMS(inv, 9), rms / 2);
  for (const double v : p.m.section.Layers[1].Values[4]) EXPECT_GT(v, 10);
}

// The same data with the stations and points in the opposite order give the same model.
TEST(LayeredMethodsInversion, StationOrderDoesNotChangeTheModel) {
  alayers results[2];
  for (int order = 0; order < 2; ++order) {
    MethodsProfile p;
    p.Layers({100, 10}, {15});
    for (double& v : p.m.form.Layers[1].Values[3]) v = 0.4;
    p.AddTEMStations({20, 55, 80});
    p.AddGMPoints(true, false);
    p.AddMTStations({35, 65}, {1e-4, 1e-3, 1e-2});
    const LayeredMethods flags = Flags(false, true, true, false, true);
    p.ObserveMethods(flags);
    // The order is turned after observing, so each station and point keeps the values that belong
    // to its own position.
    if (order == 1) {
      std::reverse(p.tdem.Data.TEMProfile.TEMStations.begin(),
                   p.tdem.Data.TEMProfile.TEMStations.end());
      std::reverse(p.gm.GMPoints.begin(), p.gm.GMPoints.end());
      std::reverse(p.mt.Stations.begin(), p.mt.Stations.end());
    }
    p.Layers({50, 30}, {8});
    p.m.section.Layers = CopyLayers(p.m.form.Layers);
    LayeredInversion& inv = p.m.inversion;
    inv.Options.InvertBoundaries = true;
    // Two iterations are enough, as the two runs only have to agree with each other and need not
    // reach the true model.
    inv.Options.IterNumb = 2;
    ASSERT_TRUE(inv.InvertLayered(flags));
    results[order] = CopyLayers(p.m.section.Layers);
  }
  for (int i = 0; i < 2; ++i) {
    // The resistivities and the densities are compared. Another order of summing changes the
    // rounding, so the results are held to a thousandth and not to equality.
    for (int kind : {0, 3})
      for (int j = 0; j < results[0][i].Values[kind].Length(); ++j)
        EXPECT_NEAR(results[1][i].Values[kind][j], results[0][i].Values[kind][j],
                    1e-3 * std::fabs(results[0][i].Values[kind][j]) + 1e-6)
            << "layer " << i << " kind " << kind << " node " << j;
    for (int j = 0; j < results[0][i].Boundary.Length(); ++j)
      EXPECT_NEAR(results[1][i].Boundary[j].im, results[0][i].Boundary[j].im, 1e-3) << j;
  }
  // Two runs that left the starting model alone would agree as well, so the boundary must have
  // left its 8 m.
  EXPECT_NE(results[0][1].Boundary[0].im, 8.0);  // the run did move the model
}

// Stations and points beyond the layered model's ends take no part, with a note.
TEST(LayeredMethodsData, StationsBeyondTheModelAreLeftOutWithANote) {
  MethodsProfile p;
  p.Layers({100, 10}, {15});
  // The model reaches from 0 to 100 m, which puts the stations at 130 m and -20 m and the point
  // moved to 150 m outside.
  p.AddTEMStations({40, 130});
  p.AddMTStations({-20, 50}, {1e-3, 1e-2});
  p.AddGMPoints(true, false);
  p.gm.GMPoints[3].Pos = 150;
  for (double& v : p.m.form.Layers[1].Values[3]) v = 0.4;
  const LayeredMethods flags = Flags(false, true, true, false, true);
  p.ObserveMethods(flags);
  p.m.section.Layers = CopyLayers(p.m.form.Layers);
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  LayeredInversion& inv = p.m.inversion;
  LayeredMethods run = flags;
  ASSERT_TRUE(inv.StartInversion(run));
  EXPECT_EQ(messages.Count("TEM stations beyond the ends of the layered model are left out of "
                           "the inversion: T130."),
            1);
  EXPECT_EQ(messages.Count("MT stations beyond the ends of the layered model are left out of the "
                           "inversion: M-20."),
            1);
  EXPECT_EQ(messages.Count("1 gravity or magnetic observations beyond the ends of the layered "
                           "model are left out of the inversion."),
            1);
  int tem = 0, gravity = 0, mt = 0;
  for (const LayerDatum& d : inv.LayerData) {
    tem += d.DataKind == 5 && d.Weight > 0;
    gravity += d.DataKind == 8;
    mt += d.DataKind >= 10;
  }
  // One TEM station is left with all its gates and ten of the eleven gravity points. The one MT
  // station gives 2 periods x 2 quantities, resistivity and phase, which makes 4.
  EXPECT_EQ(tem, TEMTimes().Length());
  EXPECT_EQ(gravity, 10);
  EXPECT_EQ(mt, 4);
  // An index of -1 marks a value that has no row in LayerData.
  for (int f = 0; f < 2; ++f) EXPECT_EQ(p.mt.Stations[0].rhoIndex[0][f], -1);
}

TEST(LayeredMT, EffInversionWithAModeMissingHasNoResistivityThere) {
  MethodsProfile p;
  p.Layers({100, 10}, {15});
  p.AddMTStations({50}, {1e-4, 1e-3, 1e-2});
  tstation& st = p.mt.Stations[0];
  st.rhoObserved[0] = {100, 50, 20};      // TM
  st.rhoObserved[1] = {25, NoValue, 80};  // TE, missing at the second period
  st.phaseObserved[0] = {40, 50, 60};
  st.phaseObserved[1] = {50, 70, 40};
  // With this flag the two modes are joined into one set of data: the geometric mean of the
  // resistivities and the plain mean of the phases.
  p.mt.DETinversion1 = true;
  p.m.section.Layers = CopyLayers(p.m.form.Layers);
  LayeredInversion& inv = p.m.inversion;
  LayeredMethods flags = Flags(false, false, false, false, true);
  ASSERT_TRUE(inv.StartInversion(flags));
  const arofintM& rho = st.rhoIndex[0];
  const arofintM& phase = st.phaseIndex[0];
  EXPECT_EQ(rho[1], -1);
  ASSERT_GE(rho[0], 0);
  ASSERT_GE(rho[2], 0);
  EXPECT_NEAR(inv.LayerData[rho[0]].Observed, 50, 1e-9);  // sqrt(100 x 25)
  // The square root of 20 x 80.
  EXPECT_NEAR(inv.LayerData[rho[2]].Observed, 40, 1e-9);
  // Both phases exist at the second period, so it keeps its phase datum, (50 + 70) / 2 = 60,
  // although its resistivity is gone. That makes two resistivities and three phases, five data in
  // all.
  for (int f = 0; f < 3; ++f) ASSERT_GE(phase[f], 0);
  EXPECT_NEAR(inv.LayerData[phase[1]].Observed, 60, 1e-12);
  EXPECT_EQ(inv.LayerData.size(), 5u);
  // Each method counts by its weight: the MT weights share MTWeight out over the data.
  double total = 0;
  for (const LayerDatum& d : inv.LayerData) total += d.DataKind == 10 ? d.Weight : 0;
  EXPECT_NEAR(total, p.mt.Weight * 2, 1e-9);  // 2 of 5 data, times the data count 5
}

// MT alone on a deep line: two layers with the boundary at 500 m come back from a wrong
// start.
TEST(LayeredMT, TwoLayersComeBackFromAWrongStart) {
  ModelSectionData section;
  arofdoubleM x, z;
  for (int i = 0; i <= 10; ++i) x.Append(100.0 * i);
  // The mesh lines are 20 m apart down to 100 m, then each depth is 1.25 times the one before:
  // 125, 156.25 and so on, up to 3000 m.
  for (double d = 0; d <= 3000; d = d < 100 ? d + 20 : d * 1.25) z.Append(d);
  section.SetMesh(x, z, {}, 1.0);
  section.ValueLayers = arararofdoubleM(1);
  // There is one cell fewer than mesh lines in both directions: 11 lines in x make 10 columns.
  section.ValueLayers[0] = Grid(x.Length() - 1, z.Length() - 1, 100.0);
  section.OtherValues = Grid(x.Length() - 1, z.Length() - 1, 0.0);
  LayeredModelForm form;
  form.Section = &section;
  form.ApplyLayerMode();
  // BuildLayers makes as many layers as are set here, so the count comes first.
  form.SpinEdit1 = 2;
  form.BuildLayers();
  LayeredInversion inv(form);
  TDEMStore tdem;
  MethodCalculators calculators(tdem);
  MTStore mt;
  inv.Calculators = &calculators;
  inv.MT = &mt;
  // Sets both the true model and the starting one. The limits of 10 to 2000 m leave room for the
  // start at 250 m as well as for the answer at 500 m.
  const auto set = [&](double rho0, double rho1, double depth) {
    for (double& v : form.Layers[0].Values[0]) v = rho0;
    for (double& v : form.Layers[1].Values[0]) v = rho1;
    for (complex& c : form.Layers[1].Boundary) c.im = depth;
    form.Layers[0].BoundaryMin = 10;
    form.Layers[0].BoundaryMax = 2000;
  };
  set(100, 10, 500);
  // The store keeps angular frequencies, 2 pi / T: a period of 1 s is stored as about 6.283.
  for (const double T : {0.01, 0.03, 0.1, 0.3, 1.0, 3.0, 10.0, 30.0, 100.0})
    mt.Frequencies.Append(2 * std::numbers::pi / T);
  for (const double sx : {200.0, 500.0, 800.0}) {
    tstation st;
    st.x = sx;
    mt.Stations.Append(st);
  }
  LayeredMethods flags = Flags(false, false, false, false, true);
  // The stations have no observed values yet. This forward on the true layers fills the calculated
  // ones, and their clones become the data of mode 0, the TM mode.
  ASSERT_TRUE(inv.CalcLayeredMT());
  for (tstation& st : mt.Stations) {
    st.rhoObserved[0] = st.rhoCalculated[0].Clone();
    st.phaseObserved[0] = st.phaseCalculated[0].Clone();
  }
  set(30, 30, 250);
  section.Layers = CopyLayers(form.Layers);
  inv.Options.InvertBoundaries = true;
  // The start has 30 ohm-m on both sides of the boundary, so moving the boundary changes nothing
  // in the response until the two resistivities have parted.
  inv.Options.IterNumb = 10;
  ASSERT_TRUE(inv.InvertLayered(flags));
  const alayers& result = section.Layers;
  // Each node has to come back within 10 % of the true value, for the resistivities as well as for
  // the boundary.
  for (const double v : result[0].Values[0]) EXPECT_NEAR(v, 100, 10);
  for (const double v : result[1].Values[0]) EXPECT_NEAR(v, 10, 1);
  for (const complex& c : result[1].Boundary) EXPECT_NEAR(c.im, 500, 50) << c.re;
}

// Channels the TDEM window hides ("Invert only visible data") keep their rows, so that
// the one numbering of the data holds, but weigh nothing.
TEST(LayeredMethodsData, HiddenTEMChannelsKeepTheirPlaceWithoutWeight) {
  struct HidingEngine : ToyEngine {
    // The list is shorter than the number of gates on purpose: gates beyond its end count as
    // shown.
    std::vector<bool> TEMChannelsShown() override { return {false, true, false}; }
  };
  MethodsProfile p;
  p.Layers({100, 10}, {15});
  p.AddTEMStations({40, 60});
  p.ObserveMethods(Flags(false, true, false, false, false));
  p.m.section.Layers = CopyLayers(p.m.form.Layers);
  HidingEngine engine;
  engine.form = &p.m.form;
  engine.data = &p.m.data;
  LayeredInversion& inv = p.m.inversion;
  // The host is replaced before StartInversion because the weights checked below are set there.
  inv.Host = &engine;
  LayeredMethods flags = Flags(false, true, false, false, false);
  ASSERT_TRUE(inv.StartInversion(flags));
  const int gates = TEMTimes().Length();
  ASSERT_EQ(static_cast<int>(inv.LayerData.size()), 2 * gates);
  for (const tem::StationData& st : p.tdem.Data.TEMProfile.TEMStations)
    for (int t = 0; t < gates; ++t) {
      const LayerDatum& d = inv.LayerData[st.DataIndex[1][0][t]];
      // Gates 0 and 2 are hidden by the list, gate 1 is shown by it, and from gate 3 on the list
      // has no entry.
      EXPECT_EQ(d.Weight > 0, t == 1 || t >= 3) << st.StationName << " gate " << t;
    }
}

}  // namespace
}  // namespace qv::testing_support
