#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/quadrupole_survey.h"
#include "engine/tests/forward_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using fixtures::ArrayType;
using fixtures::Quadrupole;
using testing_support::ArrayName;
using testing_support::ElectrodeGridX;
using testing_support::LayerDepths;
using testing_support::LoadFlatLine;
using testing_support::LoadSurvey;
using testing_support::TwoLayerWenner;
using testing_support::UniformModel;

constexpr double kPi = std::numbers::pi;

// Largest |appCalc / rho - 1| over the data set, with the datum that reached it.
struct WorstDatum {
  double error = 0.0;
  std::string where;
};
WorstDatum WorstApparentError(const Asource& data, double rho) {
  WorstDatum worst;
  for (const source& s : data) {
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const double e = std::abs(s.appCalc[j] / rho - 1.0);
      if (e > worst.error) {
        worst.error = e;
        worst.where = std::string(ArrayName(s.receivers[j], s, j)) + " A=" + std::to_string(s.aX) +
                      " M=" + std::to_string(s.mX[j]);
      }
    }
  }
  return worst;
}

// Electrodes 2 m apart with every common array at levels 1 .. maxLevel.
fixtures::FlatLineSurvey EveryArrayLine(int electrodes, int maxLevel) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = electrodes;
  o.spacing = 2.0;
  o.maxLevel = maxLevel;
  return fixtures::BuildFlatLineSurvey(o);
}

// A 100 ohm-m half-space under 48 electrodes 2 m apart, every array with levels 1 to 6.
// The secondary scheme solves only for the (here zero) secondary potential and meets
// 1 % on the default mesh (two cells per electrode spacing). The total scheme puts the
// point source on the mesh: its highest wavenumbers (k up to pi / 2 m) decay over less
// than the 1 m cells of the default mesh, which leaves the closest arrays up to about
// 7 % low there; with four cells per spacing it is within 3 %.
TEST(ForwardSolution, HalfSpaceGivesItsResistivityForEveryArray) {
  struct Case {
    bool secondary;
    int cellsPerSpacing;
    double tolerance;
  };
  for (const Case& c : {Case{true, 2, 0.01}, Case{false, 2, 0.075}, Case{false, 4, 0.03}}) {
    SCOPED_TRACE(std::string(c.secondary ? "secondary" : "total") + " scheme, " +
                 std::to_string(c.cellsPerSpacing) + " cells per spacing");
    const fixtures::FlatLineSurvey survey = EveryArrayLine(48, 6);
    ResForwardInvers calc(1);
    calc.secondaryScheme = c.secondary;
    LoadFlatLine(calc, survey, 2.0, 100.0);
    if (c.cellsPerSpacing != 2) {
      calc.gridX = ElectrodeGridX(survey.electrodes, c.cellsPerSpacing);
      calc.gridTopo = arofdoubleM(calc.gridX.Length());
      calc.model = UniformModel(calc.gridX, calc.gridDepth, 100.0);
    }
    ASSERT_TRUE(calc.CalcForward(true));
    const WorstDatum worst = WorstApparentError(calc.data, 100.0);
    EXPECT_LT(worst.error, c.tolerance) << worst.where;
    // appCalc is |K dV| of the stored difference.
    const source& s = calc.data[3];
    EXPECT_DOUBLE_EQ(s.appCalc[0], std::abs(s.receivers[0].geomFactor * s.dvCalc[0]));
  }
}

// A buried current electrode (3 m deep) in a half-space: the potential at the surface
// and at other buried electrodes is rho / (4 pi) (1/r + 1/r'), r' from the image above
// the surface. Pole-pole, so dV is the potential itself.
TEST(ForwardSolution, BuriedSourceFollowsItsImage) {
  // The second buried electrode sits on a node, the third inside an element.
  const std::vector<fixtures::BuriedElectrode> buried = {{20.0, 3.0}, {26.0, 5.0}, {25.25, 4.25}};
  const std::vector<Quadrupole> readings = {
      {fixtures::BuriedRef(0), NoValue, 24.0, NoValue},
      {fixtures::BuriedRef(0), NoValue, 30.0, NoValue},
      {fixtures::BuriedRef(0), NoValue, fixtures::BuriedRef(1), NoValue},
      {fixtures::BuriedRef(0), NoValue, fixtures::BuriedRef(2), NoValue},
      {12.0, NoValue, 16.0, NoValue},  // a surface line around the buried electrodes
      {36.0, NoValue, 32.0, NoValue},
  };
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, 100.0, buried);
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  arofdoubleM gridX;
  for (int i = 0; i <= 96; ++i) gridX.Append(0.5 * i);
  arofdoubleM depths = LayerDepths(0.5, 1.0, 12);
  for (double step = 0.5 * 1.15; depths.back() < 40.0; step *= 1.15)
    depths.Append(depths.back() + step);
  LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, depths);
  calc.model = UniformModel(gridX, depths, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));

  const source& s = calc.data[0];
  ASSERT_EQ(ReceiverCount(s), 4);
  EXPECT_EQ(calc.electrodes[s.mIndex[3]].nodeWeights.Length(), 4);
  for (int j = 0; j < 4; ++j) {
    const elecrec& m = calc.electrodes[s.mIndex[j]];
    const double dx = m.x - 20.0;
    const double r = std::hypot(dx, m.depth - 3.0), image = std::hypot(dx, m.depth + 3.0);
    const double exact = 100.0 / (4.0 * kPi) * (1.0 / r + 1.0 / image);
    EXPECT_NEAR(s.dvCalc[j] / exact, 1.0, 0.01) << "M at x=" << m.x << " depth " << m.depth;
  }
}

// Two layers, 20 ohm-m over 200 ohm-m from 5 m down, under Wenner spreads of 1 to 40 m
// centred at one point, against the image series (TwoLayerWenner).
// The secondary scheme is within 0.5 % for every spread.
TEST(ForwardSolution, TwoLayerWennerSoundingMatchesTheImageSeries) {
  const std::vector<double> spacings = {1, 2, 3, 5, 7, 10, 15, 20, 30, 40};
  const double centre = 0.0;
  std::vector<Quadrupole> readings;
  for (double a : spacings)
    readings.push_back({centre - 1.5 * a, centre + 1.5 * a, centre - 0.5 * a, centre + 0.5 * a});
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings);

  // 0.5 m columns over the spreads; 0.5 m layers down to the contact at 5 m, then
  // growing by 1.15.
  arofdoubleM gridX;
  for (int i = -120; i <= 120; ++i) gridX.Append(0.5 * i);
  arofdoubleM gridDepth = LayerDepths(0.5, 1.0, 10);
  for (double step = 0.5 * 1.15; gridDepth.back() < 120.0; step *= 1.15)
    gridDepth.Append(gridDepth.back() + step);

  for (bool secondary : {true, false}) {
    SCOPED_TRACE(secondary ? "secondary scheme" : "total scheme");
    ResForwardInvers calc(1);
    calc.secondaryScheme = secondary;
    LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
    calc.model = UniformModel(gridX, gridDepth, 200.0);
    for (arofdoubleM& column : calc.model)
      for (int r = 0; r < 10; ++r) column[r] = 20.0;
    ASSERT_TRUE(calc.CalcForward(true));
    for (const source& s : calc.data) {
      const double a = std::abs(calc.electrodes[s.mIndex[0]].x - s.aX);
      const double exact = TwoLayerWenner(20.0, 200.0, 5.0, a);
      // The total scheme needs four cells per electrode spacing near its point
      // sources (see the half-space test): the 1 m spread has two and is 6 % high.
      if (!secondary && a < 2.0) continue;
      EXPECT_NEAR(s.appCalc[0] / exact, 1.0, 0.02) << "a = " << a << " m";
    }
  }
}

// A heterogeneous model on sloping ground: a conductive and a resistive block in a
// 100 ohm-m background.
void LoadBlockModel(ResForwardInvers& calc, const fixtures::FlatLineSurvey& survey,
                    arofdoubleM gridX = {}, double firstLayer = 0.5) {
  if (gridX.IsEmpty()) gridX = ElectrodeGridX(survey.electrodes, 2);
  const arofdoubleM gridDepth = LayerDepths(firstLayer, 1.1, 18);
  LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
  for (int i = 0; i < gridX.Length(); ++i) calc.gridTopo[i] = 0.05 * gridX[i];
  calc.model = UniformModel(gridX, gridDepth, 100.0);
  for (int c = 8; c < 16; ++c)
    for (int r = 2; r < 7; ++r) calc.model[c][r] = 10.0;
  for (int c = 24; c < 34; ++c)
    for (int r = 4; r < 10; ++r) calc.model[c][r] = 1000.0;
}

// Dipole-dipole readings and the same readings with the current and potential
// electrodes exchanged.
std::vector<Quadrupole> ReciprocalReadings(int electrodes, double spacing) {
  std::vector<Quadrupole> out;
  for (int n = 1; n <= 4; ++n) {
    for (int i = 0; i + n + 2 < electrodes; i += 3) {
      const double a = i * spacing, b = a + spacing, m = a + (n + 1) * spacing, nn = m + spacing;
      out.push_back({a, b, m, nn});
      out.push_back({m, nn, a, b});
    }
  }
  out.push_back({2.0, NoValue, 12.0, 14.0});  // pole-dipole and its reciprocal
  out.push_back({12.0, 14.0, 2.0, NoValue});
  return out;
}

// Exchanging current and potential electrodes leaves dV unchanged. In the total
// scheme exactly: the band system is symmetric and electrodes on nodes read the nodal
// values. The secondary scheme's right-hand side is not symmetric in the two
// electrodes, so its non-reciprocity is its discretisation error: up to 7.6 % on the
// default mesh, for the current dipole right above the 10 ohm-m block (a 1 m cell
// away), where the singular primary field meets the contrast. It is the same on flat
// ground (7.65 %) as on this slope (7.57 %), so the surface handling adds nothing, and
// falls to 2.3 % and 1.4 % with two and four times finer cells.
TEST(ForwardSolution, ExchangingCurrentAndPotentialElectrodesGivesTheSameDifference) {
  const std::vector<Quadrupole> readings = ReciprocalReadings(24, 2.0);
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings);
  for (bool secondary : {false, true}) {
    SCOPED_TRACE(secondary ? "secondary scheme" : "total scheme");
    ResForwardInvers calc(1);
    calc.secondaryScheme = secondary;
    LoadBlockModel(calc, survey);
    ASSERT_TRUE(calc.CalcForward(true));
    auto dvOf = [&](const Quadrupole& q) {
      for (const source& s : calc.data) {
        if (s.aX != q.a || s.bX != q.b) continue;
        for (int j = 0; j < ReceiverCount(s); ++j)
          if (s.mX[j] == q.m && s.nX[j] == q.n) return s.dvCalc[j];
      }
      ADD_FAILURE() << "no reading A=" << q.a << " M=" << q.m;
      return 0.0;
    };
    for (std::size_t i = 0; i + 1 < readings.size(); i += 2) {
      const double forward = dvOf(readings[i]), reciprocal = dvOf(readings[i + 1]);
      EXPECT_NEAR(reciprocal / forward, 1.0, secondary ? 0.08 : 1e-6)
          << "A=" << readings[i].a << " M=" << readings[i].m;
    }
  }
}

// The pool gives the results of one thread bit for bit: the wavenumber count trials,
// which are fitted side by side, the mesh columns, the per-source solutions of a long
// line, and the band systems of the wavenumbers, which are prepared side by side (also
// for a few spreads whose six sources are solved on the calling thread). A second fit
// and mesh on the arrays of the first must give the first's results.
TEST(ForwardSolution, WorkersGiveTheResultsOfOneThread) {
  const fixtures::FlatLineSurvey line = EveryArrayLine(24, 4);
  const fixtures::FlatLineSurvey spreads = fixtures::BuildQuadrupoleSurvey(
      {{0.0, 34.0, 10.0, 20.0}, {4.0, 30.0, 12.0, 22.0}, {8.0, 26.0, 14.0, 18.0}});
  arofdoubleM spreadGrid;
  for (int i = 0; i <= 80; ++i) spreadGrid.Append(0.5 * i - 2.0);
  for (const fixtures::FlatLineSurvey* survey : {&line, &spreads}) {
    for (bool secondary : {false, true}) {
      SCOPED_TRACE(std::to_string(survey->sourceElectrodes.Length()) + " sources, " +
                   (secondary ? "secondary" : "total"));
      std::vector<double> results[2];
      for (int threads : {1, 8}) {
        ResForwardInvers calc(threads);
        calc.secondaryScheme = secondary;
        LoadBlockModel(calc, *survey, survey == &spreads ? spreadGrid : arofdoubleM());
        std::vector<double>& out = results[threads == 1 ? 0 : 1];
        ASSERT_TRUE(calc.CalcForward(true));
        out.insert(out.end(), calc.waves.begin(), calc.waves.end());
        out.insert(out.end(), calc.inLineWeights.begin(), calc.inLineWeights.end());
        ASSERT_TRUE(calc.CalcForward(false));  // again, on the systems kept from the first
        const std::size_t first = out.size();
        for (const source& s : calc.data)
          for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(s.dvCalc[j]);
        calc.geometryChanged = true;
        ASSERT_TRUE(calc.CalcForward(true));  // fitted and meshed again, in place
        std::size_t i = first;
        for (const source& s : calc.data)
          for (int j = 0; j < ReceiverCount(s); ++j, ++i) ASSERT_EQ(s.dvCalc[j], out[i]) << i;
      }
      ASSERT_EQ(results[0].size(), results[1].size());
      for (std::size_t i = 0; i < results[0].size(); ++i)
        ASSERT_EQ(results[1][i], results[0][i]) << i;
    }
  }
}

// On a flat mesh the secondary scheme takes K0 of the primary from columns shared by
// the current electrodes; the node-by-node primary (the table cleared) must give the
// same differences, for surface sources over two blocks and for buried ones with
// images. (Sloping ground has no shared columns: the other tests run node by node.)
TEST(ForwardSolution, SharedPrimaryColumnsGiveTheNodeByNodePrimary) {
  const fixtures::FlatLineSurvey line = EveryArrayLine(24, 4);
  const std::vector<fixtures::BuriedElectrode> buried = {{20.0, 3.0}, {26.0, 5.0}, {21.0, 3.0}};
  const fixtures::FlatLineSurvey wells = fixtures::BuildQuadrupoleSurvey(
      {{fixtures::BuriedRef(0), fixtures::BuriedRef(1), 24.0, 28.0},
       {fixtures::BuriedRef(2), NoValue, fixtures::BuriedRef(1), NoValue},
       {12.0, 16.0, 20.0, 24.0},
       {14.0, 30.0, 18.0, 22.0}},
      100.0, buried);
  arofdoubleM wellGrid;
  for (int i = 0; i <= 96; ++i) wellGrid.Append(0.5 * i);
  for (const fixtures::FlatLineSurvey* survey : {&line, &wells}) {
    SCOPED_TRACE(survey == &line ? "surface line" : "buried electrodes");
    ResForwardInvers calc(2);
    calc.secondaryScheme = true;
    LoadBlockModel(calc, *survey, survey == &wells ? wellGrid : arofdoubleM());
    std::fill(calc.gridTopo.begin(), calc.gridTopo.end(), 0.0);  // flat ground
    ASSERT_TRUE(calc.CalcForward(true));
    ASSERT_FALSE(calc.primaryColumns.Empty());
    std::vector<double> shared;
    for (const source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) shared.push_back(s.dvCalc[j]);
    calc.primaryColumns = PrimaryColumns{};
    ASSERT_TRUE(calc.CalcForward(false));
    std::size_t i = 0;
    for (const source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j, ++i)
        EXPECT_NEAR(shared[i], s.dvCalc[j], 1e-12 * std::abs(s.dvCalc[j])) << i;
    EXPECT_EQ(i, shared.size());
  }
}

// The columns are kept when the mesh is built again on the same geometry (every
// forward run of an inversion); when an electrode or the layers move they are built
// afresh, and the run gives what a new calculation object gives.
TEST(ForwardSolution, PrimaryColumnsAreKeptOnlyForTheirGeometry) {
  const fixtures::FlatLineSurvey line = EveryArrayLine(24, 4);
  auto load = [&](ResForwardInvers& calc, double firstLayer, double shift) {
    LoadBlockModel(calc, line, {}, firstLayer);
    std::fill(calc.gridTopo.begin(), calc.gridTopo.end(), 0.0);  // flat ground
    calc.electrodes[5].x += shift;
  };
  auto differences = [](const ResForwardInvers& calc) {
    std::vector<double> out;
    for (const source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j) out.push_back(s.dvCalc[j]);
    return out;
  };
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  load(calc, 0.5, 0.0);
  ASSERT_TRUE(calc.CalcForward(true));
  std::uint64_t generation = calc.primaryColumns.generation;
  ASSERT_NE(generation, 0u);
  const std::vector<double> first = differences(calc);
  ASSERT_TRUE(calc.CalcForward(true));
  EXPECT_EQ(calc.primaryColumns.generation, generation);
  EXPECT_EQ(differences(calc), first);
  const struct { double firstLayer, shift; } moved[] = {{0.5, 0.25}, {0.4, 0.25}};
  for (const auto& m : moved) {
    SCOPED_TRACE(m.firstLayer == 0.5 ? "electrode moved" : "layers moved");
    load(calc, m.firstLayer, m.shift);
    ASSERT_TRUE(calc.CalcForward(true));
    EXPECT_NE(calc.primaryColumns.generation, generation);
    generation = calc.primaryColumns.generation;
    ResForwardInvers fresh(1);
    fresh.secondaryScheme = true;
    load(fresh, m.firstLayer, m.shift);
    ASSERT_TRUE(fresh.CalcForward(true));
    EXPECT_EQ(differences(calc), differences(fresh));
  }
}

// A uniform chargeability lowers every conductivity by the same factor 1 - m, so every
// potential difference grows by 1 / (1 - m) and every array shows the chargeability.
TEST(ForwardSolution, UniformChargeabilityIsTheApparentChargeabilityOfEveryArray) {
  constexpr double eta = 8.0;
  for (bool secondary : {false, true}) {
    SCOPED_TRACE(secondary ? "secondary scheme" : "total scheme");
    fixtures::FlatLineOptions o;
    o.electrodeCount = 24;
    o.spacing = 2.0;
    o.maxLevel = 4;
    o.withIP = true;
    const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
    ResForwardInvers calc(1);
    calc.secondaryScheme = secondary;
    LoadBlockModel(calc, survey);
    ASSERT_TRUE(calc.CalcForward(true));
    // What the window's parameter switch does: the resistivity results become the
    // unpolarised twins, the chargeability grid the model.
    for (source& s : calc.data) std::swap(s.dvCalc, s.dvCalcAlt);
    calc.modelRes = calc.model;
    calc.model = UniformModel(calc.gridX, calc.gridDepth, eta);
    calc.ipMode = 1;
    ASSERT_TRUE(calc.CalcForward(false));
    for (const source& s : calc.data)
      for (int j = 0; j < ReceiverCount(s); ++j)
        ASSERT_NEAR(s.appCalc[j], eta, 0.005 * eta) << ArrayName(s.receivers[j], s, j);
  }
}

class CountingHost : public HeadlessCalcHost {
 public:
  int messagePasses = 0;
  int modelEditedCleared = 0;
  void ProcessMessages() override { ++messagePasses; }
  void ClearModelEditedSinceForward() override { ++modelEditedCleared; }
};

fixtures::FlatLineSurvey SmallLine() {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 12;
  o.spacing = 2.0;
  o.maxLevel = 2;
  return fixtures::BuildFlatLineSurvey(o);
}

// Outside an inversion a run reports each wavenumber and its end; inside one (busy) it
// stays quiet and leaves the RMS alone.
TEST(ForwardSolution, EventsProgressAndRms) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  CountingHost host;
  calc.SetHost(&host);
  int steps = 0, ends = 0;
  calc.OnAfterCalcStep = [&](ResForwardInvers& sender) {
    EXPECT_EQ(&sender, &calc);
    ++steps;
  };
  calc.OnAfterCalc = [&](ResForwardInvers&) { ++ends; };
  LoadFlatLine(calc, survey, 2.0, 100.0);
  calc.secondaryScheme = true;
  ASSERT_TRUE(calc.CalcForward(true));
  EXPECT_EQ(calc.progressSteps, calc.waveCount);
  EXPECT_EQ(steps, calc.waveCount);
  EXPECT_GE(host.messagePasses, calc.waveCount);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(host.modelEditedCleared, 1);
  EXPECT_EQ(calc.lastRMS, calc.CalcRMS());
  EXPECT_LT(calc.lastRMS, 0.1);  // observed values are those of the same half-space

  calc.busy = true;
  calc.progressSteps = -5;
  calc.lastRMS = 42.0;
  for (arofdoubleM& column : calc.model) column[0] = 50.0;
  ASSERT_TRUE(calc.CalcForward(false));
  EXPECT_EQ(steps, calc.waveCount);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(calc.progressSteps, -5);
  EXPECT_EQ(calc.lastRMS, 42.0);
  EXPECT_EQ(host.modelEditedCleared, 2);
  EXPECT_GT(calc.CalcRMS(), 1.0);  // the new results are stored all the same
}

// Pole-pole data use the potential of A at M alone; a potential difference that comes
// out (almost) zero is stored as 1e-12 unless the data are signed resistances.
TEST(ForwardSolution, PolePoleAndTheSmallestDifference) {
  // A pole-pole reading, and a pole-dipole reading whose M and N lie symmetrically
  // about A at the middle of a symmetric mesh (dV is 0 up to round-off).
  const std::vector<Quadrupole> readings = {{10.0, NoValue, 16.0, NoValue},
                                            {10.0, NoValue, 8.0, 12.0}};
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings);
  for (bool signedData : {false, true}) {
    SCOPED_TRACE(signedData ? "signed resistances" : "resistances");
    ResForwardInvers calc(1);
    CalcSettings settings;
    settings.SignedResistanceData = signedData;
    arofdoubleM gridX;
    for (int i = 0; i <= 40; ++i) gridX.Append(0.5 * i);
    LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX,
               LayerDepths(0.5, 1.1, 16), settings);
    calc.model = UniformModel(gridX, calc.gridDepth, 100.0);
    ASSERT_TRUE(calc.CalcForward(true));
    const source& s = calc.data[0];
    EXPECT_EQ(s.dvCalc[0], s.sumA[0] * (2.0 / kPi));
    EXPECT_EQ(s.sumB[0], 0.0);
    EXPECT_NEAR(s.dvCalc[0] * 2.0 * kPi * 6.0, 100.0, 8.0);
    if (signedData) {
      EXPECT_LT(std::abs(s.dvCalc[1]), 1e-12);
      EXPECT_NE(std::abs(s.dvCalc[1]), 1e-12);
    } else {
      EXPECT_EQ(s.dvCalc[1], 1e-12);
      EXPECT_DOUBLE_EQ(s.appCalc[1], s.receivers[1].geomFactor * 1e-12);
    }
  }
}

// A model without a finite positive conductivity gives a singular system: the run says
// so and keeps the results of the run before.
TEST(ForwardSolution, SingularSystemIsReportedAndKeepsThePreviousResults) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  LoadFlatLine(calc, survey, 2.0, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));
  const double before = calc.data[0].dvCalc[0];
  const double rmsBefore = calc.lastRMS;
  int ends = 0;
  calc.OnAfterCalc = [&](ResForwardInvers&) { ++ends; };

  for (double bad : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    for (arofdoubleM& column : calc.model) std::fill(column.begin(), column.end(), bad);
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scoped(messages);
    EXPECT_FALSE(calc.CalcForward(false));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find("singular"), std::string::npos);
    EXPECT_EQ(calc.data[0].dvCalc[0], before);
    EXPECT_EQ(calc.lastRMS, rmsBefore);
  }
  EXPECT_EQ(ends, 2);  // the window's gauge is reset all the same
}

// A river crossing: water rows between x = 16 and 30, 2 m deep, and dry banks level with
// the water surface, where the water rows have no thickness and their nodes touch only
// collapsed elements. Water as resistive as the ground makes the whole a flat
// half-space. The secondary scheme's total potential is then the half-space potential
// itself; the total scheme carries its discretisation error, largest at the bank, where
// the ground rows step down by 2 m within one column.
TEST(ForwardSolution, WaterRowsOverDryBanksGiveTheFlatHalfSpace) {
  fixtures::FlatLineOptions o;
  o.electrodeCount = 24;
  o.spacing = 2.0;
  o.maxLevel = 3;
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey(o);
  for (bool secondary : {true, false}) {
    SCOPED_TRACE(secondary ? "secondary scheme" : "total scheme");
    ResForwardInvers calc(1);
    calc.secondaryScheme = secondary;
    CalcSettings settings;
    settings.WaterLevel = 0.0;
    LoadFlatLine(calc, survey, 2.0, 100.0, settings);
    for (int i = 0; i < calc.gridX.Length(); ++i)
      calc.gridTopo[i] = calc.gridX[i] > 16.0 && calc.gridX[i] < 30.0 ? 2.0 : 0.0;
    settings = calc.Settings();
    settings.SectionXNodes = calc.gridX;
    settings.SectionSurface = calc.gridTopo;
    calc.ApplySettings(settings);
    calc.waterLevel = 0.0;
    calc.waterSurface = 0.0;
    calc.waterRes = 100.0;
    calc.waterRows = 3;
    calc.SetupPaddedGrid(true, false);
    ASSERT_TRUE(calc.CalcForward(true));
    const WorstDatum worst = WorstApparentError(calc.data, 100.0);
    EXPECT_LT(worst.error, secondary ? 1e-6 : 0.2) << worst.where;
  }
}

// Potential electrodes on lines beside the current line (strike-direction offsets of
// 0 to 5 m, B of the dipole 2 m off the line): each electrode pair takes the weight set
// of its own offset, so a half-space gives rho / (2 pi sqrt(dx^2 + dy^2)) for every pair.
TEST(ForwardSolution, OffLineElectrodesTakeTheWeightsOfTheirOffsets) {
  const std::vector<Quadrupole> readings = {{10.0, NoValue, 13.0, NoValue},
                                            {10.0, NoValue, 17.0, NoValue},
                                            {30.0, NoValue, 25.0, NoValue},
                                            {10.0, 30.0, 17.0, 23.0}};
  fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings);
  auto lineY = [](double x) { return x == 13.0 ? 0.0 : x == 17.0 ? 3.0 : x == 25.0 ? -2.0 : 5.0; };
  for (source& s : survey.data) {
    if (s.bIndex != NoElectrode) s.bY = 2.0;
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.mY[j] = lineY(s.mX[j]);
      if (s.nIndex[j] != NoElectrode) s.nY[j] = lineY(s.nX[j]);
    }
  }
  auto potential = [](double dx, double dy) { return 100.0 / (2.0 * kPi * std::hypot(dx, dy)); };
  arofdoubleM gridX;
  for (int i = 0; i <= 80; ++i) gridX.Append(0.5 * i);
  for (bool secondary : {true, false}) {
    SCOPED_TRACE(secondary ? "secondary scheme" : "total scheme");
    ResForwardInvers calc(1);
    calc.secondaryScheme = secondary;
    LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX,
               LayerDepths(0.5, 1.1, 20));
    ASSERT_TRUE(calc.Settings().OffLineElectrodes);
    calc.model = UniformModel(gridX, calc.gridDepth, 100.0);
    ASSERT_TRUE(calc.CalcForward(true));
    ASSERT_GT(calc.waveWeights.Length(), 1);
    for (const source& s : calc.data) {
      for (int j = 0; j < ReceiverCount(s); ++j) {
        double exact = potential(s.mX[j] - s.aX, s.mY[j] - s.aY);
        if (s.bIndex != NoElectrode)
          exact += -potential(s.mX[j] - s.bX, s.mY[j] - s.bY) -
                   potential(s.nX[j] - s.aX, s.nY[j] - s.aY) +
                   potential(s.nX[j] - s.bX, s.nY[j] - s.bY);
        EXPECT_NEAR(s.dvCalc[j] / exact, 1.0, secondary ? 1e-3 : 0.01)
            << "A=" << s.aX << " M=" << s.mX[j];
      }
    }
  }
}

// Without an electrode's near elements sigma0 falls back to the background (or 1): the
// total potential of the secondary scheme does not depend on it.
TEST(ForwardSolution, SecondarySchemeWithoutNearElements) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  LoadFlatLine(calc, survey, 2.0, 100.0);
  ASSERT_TRUE(calc.SetupWavenumbers(true) && calc.BuildMesh());
  for (elecrec& e : calc.electrodes) e.nearElements = arofintM();
  EXPECT_EQ(calc.SourceConductivity(0), 1.0);
  calc.bgConductivity = 0.02;
  EXPECT_EQ(calc.SourceConductivity(0), 0.02);
  ASSERT_TRUE(calc.CalcForward(false));
  EXPECT_LT(WorstApparentError(calc.data, 100.0).error, 0.01);
}

// The nodal primary of the secondary scheme is K0(k r) up to the cap on the source: at
// the largest wavenumber it has died away at every node far from the source, also in
// the deep end of the neighbouring column, which the cap's window of node numbers
// reaches.
TEST(ForwardSolution, SecondaryPrimaryDiesAwayFarFromTheSource) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  calc.secondaryScheme = true;
  LoadFlatLine(calc, survey, 2.0, 100.0);
  ASSERT_TRUE(calc.SetupWavenumbers(true) && calc.BuildMesh());
  calc.wave = calc.waves[calc.waves.High()];
  ZeroBand(calc.bandA);
  ZeroBand(calc.bandU);
  calc.AssembleWave();
  for (int e : {5, 6}) {
    const elecrec& source = calc.electrodes[e];
    int mainNode = -1;
    for (const complex& w : source.nodeWeights)
      if (w.im > 0.9) mainNode = static_cast<int>(w.re);
    ASSERT_GE(mainNode, 0);
    arofdoubleM rhs(calc.nodeCount), primary(calc.nodeCount);
    calc.SecondaryRHS(e, rhs, primary);
    const double atSource = primary[mainNode];
    ASSERT_GT(atSource, 0.0);
    for (int n = 0; n < calc.nodeCount; ++n) {
      const double r = std::hypot(calc.nodes[n].x - source.x * calc.strikeFactor,
                                  calc.nodes[n].z - source.zMesh);
      if (calc.wave * r > 20.0) {
        ASSERT_LT(primary[n], 1e-6 * atSource) << "node " << n;
      }
    }
  }
}

// Runs that cannot give every datum its value say so and change nothing.
TEST(ForwardSolution, IncompleteInputIsReported) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  LoadFlatLine(calc, survey, 2.0, 100.0);
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  EXPECT_FALSE(calc.CalcForward(false));  // no mesh yet
  EXPECT_EQ(messages.Messages().size(), 1u);
  ASSERT_TRUE(calc.CalcForward(true));
  const double before = calc.data[0].dvCalc[0];

  const arofintM sources = calc.sourceElectrodes;
  calc.sourceElectrodes = arofintM{0, 99};  // not an electrode
  EXPECT_FALSE(calc.CalcForward(false));
  calc.sourceElectrodes = arofintM{sources[0]};  // the other current electrodes missing
  EXPECT_FALSE(calc.CalcForward(false));
  calc.sourceElectrodes = sources;
  calc.ipMode = 1;  // IP without the resistivity model
  EXPECT_FALSE(calc.CalcForward(false));
  EXPECT_EQ(messages.Messages().size(), 4u);
  EXPECT_EQ(calc.data[0].dvCalc[0], before);
}

// The apparent chargeability of a datum needs its unpolarised result (dvCalcAlt): a
// record with too short a list is refused with a message before anything is changed,
// rather than keeping the appCalc of an earlier run.
TEST(ForwardSolution, IpModeNeedsTheUnpolarisedResultOfEveryDatum) {
  const fixtures::FlatLineSurvey survey = SmallLine();
  ResForwardInvers calc(1);
  LoadFlatLine(calc, survey, 2.0, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));
  for (source& s : calc.data) {
    s.dvCalcAlt = s.dvCalc.Clone();
    std::fill(s.appCalc.begin(), s.appCalc.end(), 42.0);
  }
  calc.modelRes = calc.model;
  calc.model = UniformModel(calc.gridX, calc.gridDepth, 0.0);  // no chargeability
  calc.ipMode = 1;

  source& last = calc.data[calc.data.High()];
  ASSERT_GE(ReceiverCount(last), 1);
  for (int length : {ReceiverCount(last) - 1, 0}) {
    SCOPED_TRACE("dvCalcAlt of " + std::to_string(length) + " values");
    last.dvCalcAlt.SetLength(length);
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scoped(messages);
    EXPECT_FALSE(calc.CalcForward(false));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].find("resistivity response"), std::string::npos);
    for (const source& s : calc.data)
      for (double v : s.appCalc) ASSERT_EQ(v, 42.0);
  }

  // Complete: without chargeability the polarised result is the unpolarised one.
  last.dvCalcAlt = last.dvCalc.Clone();
  ASSERT_TRUE(calc.CalcForward(false));
  for (const source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) EXPECT_NEAR(s.appCalc[j], 0.0, 1e-9);
}

}  // namespace
}  // namespace qv
