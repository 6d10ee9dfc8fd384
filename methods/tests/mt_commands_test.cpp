/*
 * Exercises the commands that change an MTStore: the inversion switches, the weights text and the
 * import of station files. Cases set up a store, run a command on it and read its fields back. The
 * flag eff lives outside the store, so it is passed beside it and checked separately.
 */
#include "methods/mt_commands.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// One station of three frequencies with values of the given modes.
MTStore Store(bool tm, bool te, bool tipper) {
  MTStore mt;
  mt.Stations = MTStationList(1);
  MTStation& s = mt.Stations[0];
  for (int m = 0; m < 2; ++m) {
    s.rhoObserved[m] = arofdoubleM(3, NoValue);
    s.phaseObserved[m] = arofdoubleM(3, NoValue);
  }
  s.tipperObserved = arofcomplexM(3, MakeComplex(NoValue, NoValue));
  // One phase for TM and one resistivity for TE: a single value of either kind makes a mode count
  // as present.
  if (tm) s.phaseObserved[0][1] = 50;
  if (te) s.rhoObserved[1][2] = 10;
  if (tipper) s.tipperObserved[0].im = 0.1;
  return mt;
}

TEST(MTCommands, InversionSwitchesFollowTheDataPresent) {
  MTStore teOnly = Store(false, true, true);
  // Starts checked without TM data, so the first call must clear it and the second must not set it
  // again.
  teOnly.Mmode1 = true;
  ToggleTMInversion(teOnly);
  EXPECT_FALSE(teOnly.Mmode1);  // no TM values: unchecked
  ToggleTMInversion(teOnly);
  EXPECT_FALSE(teOnly.Mmode1);
  bool eff = true;
  ToggleEffInversion(teOnly, eff);
  EXPECT_FALSE(eff);
  EXPECT_FALSE(teOnly.DETinversion1);
  ToggleTipperInversion(teOnly);
  EXPECT_TRUE(teOnly.ipper1);

  MTStore both = Store(true, true, false);
  eff = false;
  ToggleEffInversion(both, eff);
  EXPECT_TRUE(eff);
  EXPECT_TRUE(both.DETinversion1 && both.Mmode1 && both.Emode1);
  both.Emode1 = false;
  ToggleTEInversion(both);
  EXPECT_TRUE(both.Emode1);
  EXPECT_FALSE(both.DETinversion1);  // the check goes, the switch stays
  EXPECT_TRUE(eff);
  ToggleTipperInversion(both);
  EXPECT_FALSE(both.ipper1);  // no tipper
}

TEST(MTCommands, WeightsTakeTheNumbersGiven) {
  MTStore mt;
  EXPECT_EQ(MTWeightsText(mt), "2 0.5");
  TakeMTWeights(mt, "3");
  EXPECT_DOUBLE_EQ(mt.Weight, 3.0);
  EXPECT_DOUBLE_EQ(mt.AppResWeight, 0.5);
  // The comma is read as a decimal point, giving 0.25.
  TakeMTWeights(mt, "4 0,25");
  EXPECT_DOUBLE_EQ(mt.Weight, 4.0);
  EXPECT_DOUBLE_EQ(mt.AppResWeight, 0.25);
  TakeMTWeights(mt, "none");
  EXPECT_DOUBLE_EQ(mt.Weight, 4.0);
}

TEST(MTCommands, AnImportReplacesTheStationsAndSharesThem) {
  MTStore mt = Store(true, false, false);
  MTFileImport import;
  import.stations = MTStationList(2);
  import.omegas = {1.0, 2.0};
  import.polarisation = 0;
  import.effEnabled = import.effTicked = true;
  bool eff = false;
  TakeMTImport(mt, eff, import);
  EXPECT_EQ(mt.Stations.Length(), 2);
  EXPECT_TRUE(mt.Stations2.SharesWith(mt.Stations));
  EXPECT_TRUE(mt.Frequencies2.SharesWith(mt.Frequencies));
  EXPECT_TRUE(mt.DETinversionEnabled && mt.DETinversion1 && eff);
  // DETinversion1 is true in both calls, so the change from 2 to 0 comes from the eff argument
  // alone.
  EXPECT_EQ(MTWindowMode(mt, eff), 2);
  EXPECT_EQ(MTWindowMode(mt, false), 0);
}

}  // namespace
}  // namespace qv
