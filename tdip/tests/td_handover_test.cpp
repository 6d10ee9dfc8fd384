/*
 * Runs the resistivity engine on a uniform half-space, passes its set-up to a time-domain object
 * and compares the apparent resistivities of the two. The first test makes the handover step by
 * step: set-up, model grids, channels, times. The second gets the same state from one preparation
 * call and also checks that a refused call changes nothing. In both, the engine's forward run
 * comes first, and the time filter is built before the time-domain solve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/forward_setup.h"
#include "engine/testing/quadrupole_survey.h"
#include "numeric/cole_cole.h"
#include "tdip/td_handover.h"
#include "tdip/td_preparation.h"

// The resistivity engine's set-up carried over into the time-domain object: on it, a
// Cole-Cole half-space gives the engine's apparent resistivity times Re rho*(omega_0) / rho0.
namespace qv {
namespace {

TEST(TDHandover, TheTakenOverSetupSolvesTheEnginesHalfSpace) {
  const std::vector<fixtures::Quadrupole> readings = {
      {0.0, 9.0, 3.0, 6.0}, {2.0, 8.0, 4.0, 6.0}, {0.0, 1.0, 3.0, 4.0}, {4.0, 6.0, 10.0, 12.0}};
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, 100.0);
  arofdoubleM gridX;
  // 37 positions from x = -2 to 16 in steps of 0.5, so electrodes between 0 and 12 all fall on
  // one.
  for (int i = -4; i <= 32; ++i) gridX.Append(0.5 * i);
  const arofdoubleM gridDepth = fixtures::LayerDepths(0.25, 1.1, 20);
  ResForwardInvers calc(1);
  fixtures::LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX,
                       gridDepth);
  calc.model = fixtures::UniformModel(gridX, gridDepth, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));

  // Set after the engine's forward run, so the appCalc values compared at the end do not depend on
  // them.
  calc.bCurrentFactor = -1;
  calc.eps = 0.03;
  calc.startModelApriori = 2;
  calc.inversionStyle = 4;  // focused, with robust model weights ...
  calc.modelNorm = 2;       // ... of the L0 smoothness norm (which is no model-norm kind)
  ResForwardInversTD td(1);
  TakeOverResistivitySetup(calc, td);
  // The settings the engine's task and the reference model read; the kind of model norm
  // is the inversion's style, as quarvelintd64 takes it.
  EXPECT_EQ(td.ModelNorm, 4);
  EXPECT_EQ(td.BFactor, -1.0);
  EXPECT_EQ(td.es, 0.03);
  EXPECT_EQ(td.ReferenceKind, 2);
  ASSERT_EQ(td.Data.Length(), calc.data.Length());
  EXPECT_FALSE(td.Data[0].MIndexes.SharesWith(calc.data[0].mIndex));  // copies, not shares
  EXPECT_EQ(td.ColumnBounds.Length(), calc.nodeX.Length());

  // Cells number their columns and rows from 0, so the highest index plus one gives the grid size
  // that covers the mesh.
  int columns = 0, rows = 0;
  for (const td::trrec& c : td.Elements) {
    columns = std::max(columns, c.Column + 1);
    rows = std::max(rows, c.Row + 1);
  }
  TDModelGrids grids;
  const double values[4] = {100.0, 20.0, 0.1, 0.5};  // chargeability in percent
  ararofdoubleM* g[4] = {&grids.ModelRes, &grids.ModelCharge, &grids.ModelTau, &grids.ModelExp};
  for (int k = 0; k < 4; ++k) {
    *g[k] = ararofdoubleM(columns);
    for (arofdoubleM& column : *g[k]) column = arofdoubleM(rows, values[k]);
  }
  SetTDGrids(td, grids);
  CopyTDChannels(td, Asource(), 2, false);
  std::string message;
  // A leading time of 0 is accepted; the second test shows that a 0 in the next place is refused.
  ASSERT_TRUE(AssignTDTimes(td, false, arofdoubleM{0.0, 0.1}, &message));
  td.FilterFreqCount = 10;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_TRUE(td.CalcForward(true));

  // Here the chargeability is the fraction 0.2, against 20 percent in the grid. Voltages over
  // uniform ground scale with resistivity, so dividing by this ratio leaves the value for 100.
  const double scale = ColeColeComplexResistivity(td.Omegas[0], 100.0, 0.2, 0.1, 0.5).re / 100.0;
  for (int i = 0; i < calc.data.Length(); ++i) {
    // The factor can be negative: A, B, M, N at 0, 1, 3, 4 give 1/3 - 1/2 - 1/4 + 1/3 = -1/12. The
    // comparison is of magnitudes, hence the fabs below.
    const double k = calc.data[i].receivers[0].geomFactor;
    const double engine = calc.data[i].appCalc[0];
    EXPECT_NEAR(std::fabs(k) * td.Data[i].DCCalc[0] / scale, engine, 1e-4 * engine) << i;
  }
}

TEST(TDPreparation, AFullPreparationOfTheEnginesSurveyGivesItsHalfSpace) {
  const std::vector<fixtures::Quadrupole> readings = {{0.0, 9.0, 3.0, 6.0}, {0.0, 1.0, 3.0, 4.0}};
  const fixtures::FlatLineSurvey survey = fixtures::BuildQuadrupoleSurvey(readings, 100.0);
  arofdoubleM gridX;
  for (int i = -4; i <= 32; ++i) gridX.Append(0.5 * i);
  const arofdoubleM gridDepth = fixtures::LayerDepths(0.25, 1.1, 20);
  ResForwardInvers calc(1);
  fixtures::LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX,
                       gridDepth);
  calc.model = fixtures::UniformModel(gridX, gridDepth, 100.0);
  ASSERT_TRUE(calc.CalcForward(true));
  // Copied before calc goes into the preparation, so the reference stays that of the engine's own
  // run.
  const double engine0 = calc.data[0].appCalc[0];

  ResForwardInversTD td(1);
  td.StartValues = {100.0, 20.0, 0.1, 0.5};
  TDModelGrids grids;
  TDPreparationInput input;
  input.ChannelTimes = arofdoubleM{0.0, 0.1};
  input.StartModel.Resistivity = calc.model;
  // This grid holds 100, so the chargeability of 20 expected below shows that StartValues was used
  // instead.
  input.StartModel.Polarizability = calc.model;
  std::string message;
  // A time of 0 stops it before anything is changed.
  input.ChannelTimes[1] = 0.0;
  EXPECT_FALSE(PrepareTDCalculation(true, calc, td, grids, input, &message));
  EXPECT_EQ(message, "Times are not assigned!");
  // The same objects go into the next call, which therefore starts from empty ones.
  EXPECT_TRUE(td.Times.IsEmpty() && td.Data.IsEmpty() && grids.ModelRes.IsEmpty());

  input.ChannelTimes[1] = 0.1;
  // Starts as true so that the false expected below must have been written by the call.
  bool whole = true;
  ASSERT_TRUE(PrepareTDCalculation(true, calc, td, grids, input, &message, &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ(grids.ModelCharge[0][0], 20.0);
  EXPECT_DOUBLE_EQ(td.ChargeGrid[0][0], 0.2);
  ASSERT_EQ(td.Data.Length(), 2);
  // Two times but one observed channel: the leading 0 gets no decay value.
  ASSERT_EQ(td.Data[0].ChannelObs[0].Length(), 1);
  td.FilterFreqCount = 10;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  ASSERT_TRUE(td.BuildTDTimeFilter());
  ASSERT_TRUE(td.CalcForward(true));
  const double scale = ColeColeComplexResistivity(td.Omegas[0], 100.0, 0.2, 0.1, 0.5).re / 100.0;
  const double k = calc.data[0].receivers[0].geomFactor;
  EXPECT_NEAR(std::fabs(k) * td.Data[0].DCCalc[0] / scale, engine0, 1e-3 * engine0);
}

}  // namespace
}  // namespace qv
