#include "mainwindow/calc_handover.h"

#include <cmath>

#include "engine/distance_tables.h"
#include "engine/joint/tem_term.h"
#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/forward_setup.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr double kSpacing = 2.0;
constexpr double kResistivity = 100.0;

// A flat Wenner and dipole-dipole line over a 100 ohm m half-space, loaded into the
// state as the data preparation leaves it, and a model section on the default grid.
class CalcHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::FlatLineOptions o;
    o.electrodeCount = 12;
    o.spacing = kSpacing;
    o.resistivity = kResistivity;
    o.arrays = {fixtures::ArrayType::Wenner, fixtures::ArrayType::DipoleDipole};
    const fixtures::FlatLineSurvey line = fixtures::BuildFlatLineSurvey(o);
    st.data.Sources = line.data;
    st.data.Electrodes = line.electrodes;
    st.lists.CurrentElectrodeIndexes = line.sourceElectrodes;
    st.lists.ElectrodeXPositions = line.linePositions;
    const DistanceTables t = BuildDistanceTables(st.data.Sources, st.data.Electrodes, 0.0);
    st.crossline.CrosslineOffsets = t.StrikeOffsets;
    st.crossline.PairDistances = t.DistanceTable;
    st.crossline.PairOffsets = t.DistanceOffsets;
    st.flags.HasData = true;
    st.flags.ModelChanged = true;
    st.flags.GeometryChanged = true;
    section.SetMesh(fixtures::ElectrodeGridX(st.data.Electrodes, 2),
                    fixtures::LayerDepths(kSpacing / 4.0, 1.1, 20), {}, kResistivity);
  }

  MainState st;
  ModelSectionData section;
  ResForwardInvers calc{1};
};

TEST_F(CalcHandOver, AForwardRunOfAHalfSpaceGivesItsResistivity) {
  st.inversion.SecondaryPotential = true;  // the accurate scheme on this coarse mesh
  ASSERT_TRUE(RunForwardCalculation(st, section, {}, calc));
  EXPECT_TRUE(st.flags.HasModel);
  EXPECT_FALSE(st.flags.ModelChanged);
  EXPECT_TRUE(calc.secondaryScheme);
  // The calculated values are written into the window's own records.
  for (const source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) EXPECT_NEAR(s.appCalc[r] / kResistivity, 1.0, 0.01);
  // The engine took a copy of the model, not the section's grid.
  calc.model[0][0] = 1.0;
  EXPECT_EQ(section.CellValue(0, 0), kResistivity);
}

TEST_F(CalcHandOver, NothingRunsWithoutAModel) {
  ModelSectionData empty;
  EXPECT_FALSE(RunForwardCalculation(st, empty, {}, calc));
  EXPECT_FALSE(st.flags.HasModel);
  EXPECT_FALSE(HandOverInversion(st, empty, {}, calc));
}

TEST_F(CalcHandOver, BackgroundConductivityOfEachParameter) {
  EXPECT_DOUBLE_EQ(BackgroundConductivity(st, section), 1.0 / kResistivity);
  st.view.ParamMode = 1;
  st.startModel.StartResistivity = 50.0;
  section.HalfspaceValue = 10.0;  // the start polarizability, percent
  EXPECT_DOUBLE_EQ(BackgroundConductivity(st, section), 0.9 / 50.0);
}

TEST_F(CalcHandOver, TheInversionTaskTakesGroupsLimitsAndTheSectionsGrid) {
  const int layers = section.LastRow + 1;
  st.inversion.FlatnessFilterSource = 1;
  st.startModel.minres0 = 2.0;
  st.startModel.maxres0 = 3000.0;
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  // Grouping was off: every layer its own cells, and grouping is on now.
  EXPECT_TRUE(st.inversion.GroupCells);
  ASSERT_EQ(calc.cellGroups.Length(), layers);
  for (int i = 0; i < layers; ++i) {
    EXPECT_EQ(calc.cellGroups[i].x, 1);
    EXPECT_EQ(calc.cellGroups[i].y, i);
  }
  EXPECT_TRUE(calc.groupsGiven);
  EXPECT_EQ(calc.setupChoice, 0);  // no IP: the focusing filter is the own one
  EXPECT_EQ(calc.minValue, 2.0);
  EXPECT_EQ(calc.maxValue, 3000.0);
  // The result grid is the section's own storage.
  EXPECT_EQ(calc.SectionGrid[3].data(), section.ValueLayers[0][3].data());

  // Groups that fit the layers are kept; with IP the focusing choice goes through.
  for (int i = 0; i < layers; ++i) st.inversion.LayerGroups[i] = {2, i};
  st.raw.HasIP = true;
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  EXPECT_EQ(calc.cellGroups[4].x, 2);
  EXPECT_EQ(calc.setupChoice, 1);
}

// The "Cross-gradient" settings reach the calculation object with every inversion.
TEST_F(CalcHandOver, CrossGradientSettingsReachTheEngine) {
  st.kept.CrossGradientPushing = 250.0;
  st.kept.CrossGradientOffLayers = 4;
  st.kept.display.terms.CrossGradientDownOffLayers = 1;
  st.kept.PartnerRange = {-6.0, 6.0};
  const CalcSettings s = EngineSettings(st, section, {});
  EXPECT_EQ(s.CrossGradientWeight, 250.0);
  EXPECT_EQ(s.CouplingTopOffRows, 4);
  EXPECT_EQ(s.CouplingBottomOffRows, 1);
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  EXPECT_EQ(calc.PartnerRange.re, -6.0);
  EXPECT_EQ(calc.PartnerRange.im, 6.0);
}

// "Invert MT data": the MT switches go to the settings, and both MT objects compute on
// the store's own station list, so their calculated values are the store's.
TEST_F(CalcHandOver, MTStationsAndSwitchesReachTheMTObjects) {
  MTStore& mt = st.methods.mt;
  mt.IvertMTdata1 = true;
  mt.Emode1 = true;
  mt.ipper1 = true;
  mt.EffBerdImpedance = true;
  mt.Frequencies = arofdoubleM{10.0, 100.0};
  const CalcSettings none = EngineSettings(st, section, {});
  EXPECT_FALSE(none.MTJoint);  // no stations
  mt.Stations = MTStationList(2);
  const CalcSettings s = EngineSettings(st, section, {});
  EXPECT_TRUE(s.MTJoint);
  EXPECT_TRUE(s.Emode1);
  EXPECT_FALSE(s.Mmode1);
  EXPECT_TRUE(s.ipper1);
  EXPECT_TRUE(s.MTBerdImpedance);

  MTForwardInvers2d first(nullptr), second(nullptr);
  HandOverMTObjects(calc, &first, &second);
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  EXPECT_TRUE(first.stations.SharesWith(mt.Stations));
  EXPECT_TRUE(second.stations.SharesWith(mt.Stations));
  EXPECT_TRUE(first.omegas.SharesWith(mt.Frequencies));
}

TEST_F(CalcHandOver, TEMStationsAndGravityPointsReachTheTerms) {
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  EXPECT_EQ(calc.TDEMTerm(), nullptr);  // no stations: no TDEM term

  TDEMStore& tdem = st.methods.tdem;
  tdem.InvertTDEMdata1 = true;
  tdem.Data.TEMProfile.TEMStations = tem::arStationData(1);
  tdem.Cone.TEMConeTop = 0.25;
  obs point;
  point.Pos = 7.0;
  point.GravHeight = 1.5;
  point.GravObs = 0.3;
  point.MagObs = NoValue;
  point.GravComponent = 1;
  point.GravBase = 0.5;
  st.methods.gravityMagnetic.GMPoints = {point};
  st.methods.gravityMagnetic.GMFieldSettings = arofdoubleM(9, NoValue);
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  ASSERT_NE(calc.TDEMTerm(), nullptr);
  EXPECT_TRUE(calc.TDEMTerm()->HasStations());
  EXPECT_TRUE(calc.Settings().InvertTDEMdata1);
  EXPECT_EQ(calc.Settings().TEMCone.TEMConeTop, 0.25);
  ASSERT_NE(calc.GravityMagneticTerm(), nullptr);
  const GMJointTerms& gm = calc.GravityMagneticTerm()->terms;
  EXPECT_EQ(gm.GMKind, 0);
  ASSERT_EQ(gm.GMPoints.Length(), 1);
  EXPECT_EQ(gm.GMPoints[0].x, 7.0);
  EXPECT_EQ(gm.GMPoints[0].gravityHeight, 1.5);
  EXPECT_EQ(gm.GMPoints[0].gravityObserved, 0.3);
  EXPECT_EQ(gm.GMPoints[0].magneticObserved, NoValue);
  EXPECT_EQ(gm.GMPoints[0].gravityType, 1);
  EXPECT_EQ(gm.GMPoints[0].gravityBase, 0.5);
  EXPECT_EQ(gm.GMFieldSettings.Length(), 9);
  EXPECT_EQ(gm.SectionX.Length(), section.XNodes.Length());

  // Without stations again, the term goes.
  tdem.Data.TEMProfile.TEMStations = tem::arStationData();
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  EXPECT_EQ(calc.TDEMTerm(), nullptr);
}

TEST_F(CalcHandOver, AnInversionWritesItsModelIntoTheSection) {
  // Observed data of a conductive block in the half-space; the run starts uniform.
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  for (int c = 8; c < 14; ++c)
    for (int r = 3; r < 8; ++r) calc.model[c][r] = 10.0;
  ASSERT_TRUE(calc.CalcForward(true));
  for (source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      s.appObs[r] = s.appCalc[r];
      s.resObs[r] = s.appCalc[r] / s.receivers[r].geomFactor;
    }
  st.inversion.IterNumb = 2;
  ASSERT_TRUE(HandOverInversion(st, section, {}, calc));
  calc.OnRefreshModel = [](ResForwardInvers&) {};
  calc.Invert();
  ASSERT_EQ(calc.IterHistory.lists[0].Length(), 2);
  EXPECT_LT(calc.IterHistory.lists[0][1].rms, calc.IterHistory.lists[0][0].rms);
  // The block shows in the section: lower than the surroundings.
  EXPECT_LT(section.CellValue(10, 5), 0.9 * section.CellValue(1, 5));
}

TEST_F(CalcHandOver, AWindowOfALongLineTakesTheWholeLinesSurface) {
  st.flags.LineNodes = arofcomplexM{complex{0.0, 0.0}, complex{100.0, 5.0}};
  EXPECT_FALSE(EngineSettings(st, section, {}).WindowedInversionActive);
  EXPECT_TRUE(EngineSettings(st, section, {}).FullLineTopography.IsEmpty());
  st.flags.WindowInProgress = true;
  const CalcSettings s = EngineSettings(st, section, {});
  EXPECT_TRUE(s.WindowedInversionActive);
  ASSERT_EQ(s.FullLineTopography.Length(), 2);
  EXPECT_EQ(s.FullLineTopography[1].im, 5.0);
}

}  // namespace
}  // namespace qv
