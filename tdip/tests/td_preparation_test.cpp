#include <gtest/gtest.h>

#include <string>

#include "tdip/td_preparation.h"

// The settings grid of the full-waveform window against the time-domain object, the start
// model grids and the data carried over from the main data set.
namespace qv {
namespace {

TEST(TDParamGrid, LimitsAndStartValuesGoThroughTheGridAndBack) {
  ResForwardInversTD td(1);
  TDParamGrid grid;
  FillTDParamGrid(td, 10.0, grid);
  EXPECT_EQ(grid.Cells[1][1], "*");  // resistivity start: taken from the main window
  grid.Cells[3][1] = "20%";          // relative lower resistivity limit
  grid.Cells[4][2] = "5";            // chargeability upper limit, shown x 10
  grid.Cells[1][2] = "*";
  grid.Cells[1][3] = "0,25 s";     // no number as a whole: a start value that is none
  grid.Cells[3][3] = "  0,002 s";  // the first number of the text
  grid.Cells[3][4] = "";           // no number at all keeps the limit
  ReadTDParamGrid(grid, 10.0, td);
  EXPECT_EQ(td.ParamLimits[0].Lower, -20.0);
  EXPECT_DOUBLE_EQ(td.ParamLimits[1].Upper, 0.5);
  EXPECT_EQ(td.StartValues[1], NoValue);
  EXPECT_EQ(td.StartValues[2], NoValue);
  EXPECT_DOUBLE_EQ(td.ParamLimits[2].Lower, 0.002);
  EXPECT_DOUBLE_EQ(td.ParamLimits[3].Lower, 0.05);

  TDParamGrid again;
  FillTDParamGrid(td, 10.0, again);
  EXPECT_EQ(again.Cells[3][1], "20%");
  EXPECT_EQ(again.Cells[4][2], "5");
  EXPECT_EQ(again.Cells[1][2], "*");
}

TEST(TDParamGrid, FirstNumberSkipsWordsAndReadsACommaAsAPoint) {
  EXPECT_EQ(FirstNumber("approx 12,5 ohm"), 12.5);
  EXPECT_EQ(FirstNumber("\t-3e-2"), -0.03);
  EXPECT_EQ(FirstNumber("none"), NoValue);
}

ararofdoubleM Grid(double v) {
  return ararofdoubleM{arofdoubleM{v, v}, arofdoubleM{v, v}};
}

TEST(TDStartModel, TheMainWindowsGridsOrTheStartValues) {
  TDStartModelSource main;
  main.Resistivity = Grid(50.0);
  main.Polarizability = Grid(75.0);
  main.ChargeScale = 2.0;
  TDModelGrids g;
  g.ModelTau = Grid(0.3);
  std::array<double, kColeColeKinds> start{NoValue, NoValue, NoValue, 0.6};
  LoadTDStartModel(start, main, g);
  EXPECT_EQ(g.ModelRes[1][1], 50.0);
  EXPECT_EQ(g.ModelCharge[0][1], 99.0);        // 75 x 2, at most 99
  EXPECT_EQ(main.Polarizability[0][1], 75.0);  // the main window's grid is not touched
  EXPECT_EQ(g.ModelTau[1][0], 0.3);            // no start value: the grid stays
  EXPECT_EQ(g.ModelExp[1][0], 0.6);

  // "Modeling": the chargeability is neither copied nor scaled.
  main.Modeling = true;
  TDModelGrids m;
  m.ModelRes = Grid(10.0);
  m.ModelCharge = Grid(3.0);
  LoadTDStartModel(start, main, m);
  EXPECT_EQ(m.ModelRes[0][0], 10.0);
  EXPECT_EQ(m.ModelCharge[0][0], 3.0);
  // Rebuilding the resistivity takes the main window's whatever "Modeling" says.
  RebuildTDStartParam(0, start, main, m);
  EXPECT_EQ(m.ModelRes[0][0], 50.0);
  EXPECT_EQ(m.ModelCharge[0][0], 3.0);

  ResForwardInversTD td(1);
  SetTDGrids(td, g);
  EXPECT_DOUBLE_EQ(td.ChargeGrid[1][1], 0.99);
  EXPECT_EQ(g.ModelCharge[1][1], 99.0);
}

TEST(TDPreparation, TimesAreTakenOnlyWhenEveryOneIsAboveZero) {
  ResForwardInversTD td(1);
  std::string message;
  ASSERT_TRUE(AssignTDTimes(td, false, arofdoubleM{0.0, 0.01, 0.02, 0.04}, &message));
  EXPECT_EQ(td.Times.Length(), 3);  // channel 0 is the DC channel
  EXPECT_FALSE(AssignTDTimes(td, false, arofdoubleM{0.0, 0.01, 0.0, 0.04}, &message));
  EXPECT_EQ(message, "Times are not assigned!");
  EXPECT_EQ(td.Times.Length(), 3);
  EXPECT_EQ(td.Times[1], 0.02);  // the old times stay
  EXPECT_FALSE(AssignTDTimes(td, true, arofdoubleM{1.0, NoValue}, &message));
  EXPECT_EQ(message, "Frequencies are not assigned!");
  ASSERT_TRUE(AssignTDTimes(td, true, arofdoubleM{1.0, 4.0}, &message));
  EXPECT_EQ(td.Times.Length(), 2);
}

TEST(TDPreparation, DecaysBecomeSignalsOfTheDCValuesUnit) {
  ResForwardInversTD td(1);
  td.Data = td::Asource(1);
  td.Data[0].MIndexes = arofintM{1, 2};
  td.Data[0].DCObs = arofdoubleM{0.5, -2.0};
  Asource main(1);
  main[0].receivers = DynArray<grpar>(2);
  main[0].receivers[0].channels = arofdoubleM{0.5, 10.0, 4.0, NoValue};
  main[0].receivers[1].channels = arofdoubleM{-2.0, 5.0, 2.0, 1.0};
  CopyTDChannels(td, main, 4, false);
  const td::source& s = td.Data[0];
  ASSERT_EQ(s.ChannelObs[0].Length(), 3);
  EXPECT_DOUBLE_EQ(s.ChannelObs[0][0], 10.0 / 100.0 * 0.5);
  EXPECT_EQ(s.ChannelObs[0][2], NoValue);
  EXPECT_DOUBLE_EQ(s.ChannelObs[1][2], 1.0 / 100.0 * -2.0);
  EXPECT_EQ(s.ChannelCalc[1][0], NoValue);

  CopyTDChannels(td, main, 4, true);  // spectra: every channel as it is
  ASSERT_EQ(td.Data[0].ChannelObs[1].Length(), 4);
  EXPECT_EQ(td.Data[0].ChannelObs[1][1], 5.0);

  td.StartValues = {NoValue, NoValue, 0.2, 0.7};
  SetTDBackground(td, true, 40.0);
  EXPECT_EQ(td.BackgroundRes, 100.0);
  EXPECT_EQ(td.BackgroundCharge, 0.0);
  SetTDBackground(td, false, 40.0);
  EXPECT_EQ(td.BackgroundRes, 40.0);
  EXPECT_EQ(td.BackgroundTau, 0.2);
}

}  // namespace
}  // namespace qv
