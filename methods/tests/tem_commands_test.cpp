/*
 * Checks how typed text becomes TEM settings and how the misfit of the plot is counted. An entry
 * function returns false for text it refuses and must then leave its target as it was, so accepted
 * and refused entries follow each other on one variable and the tests look at what remains. The
 * misfit test builds its two stations by hand.
 */
#include "methods/tem_commands.h"

#include <gtest/gtest.h>

namespace qv::tem {
namespace {

TEST(TEMCommands, ConeEntries) {
  TEMConeSettings cone;
  EXPECT_EQ(TEMConeText(cone, cone.TEMConeTop), "50");
  // Without the metres flag the text is a percentage: "50" is stored as 0.5 and "200" as 2.0. With
  // the flag the numbers are stored as typed.
  ASSERT_TRUE(ApplyTEMConeEntry(cone, "50", "200", false));
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 0.5);
  EXPECT_DOUBLE_EQ(cone.TEMConeBottom, 2.0);
  ASSERT_TRUE(ApplyTEMConeEntry(cone, "50", "10000", true));
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 50.0);
  EXPECT_DOUBLE_EQ(cone.TEMConeBottom, 10000.0);
  EXPECT_EQ(TEMConeText(cone, cone.TEMConeTop), "50");
  // Outside 1..10000 or no number: nothing changes.
  for (const char* bad : {"0", "0.5", "10001", "x", ""}) {
    EXPECT_FALSE(ApplyTEMConeEntry(cone, bad, "20", false)) << bad;
    EXPECT_FALSE(ApplyTEMConeEntry(cone, "20", bad, false)) << bad;
  }
  EXPECT_TRUE(cone.TEMConeInMeters);
  EXPECT_DOUBLE_EQ(cone.TEMConeTop, 50.0);
}

TEST(TEMCommands, DataFactorAndWeight) {
  double f = 1;
  EXPECT_FALSE(ApplyTEMDataFactorEntry(f, "0.0005"));
  EXPECT_FALSE(ApplyTEMDataFactorEntry(f, "1000.5"));
  EXPECT_DOUBLE_EQ(f, 1.0);
  EXPECT_TRUE(ApplyTEMDataFactorEntry(f, "1000"));
  EXPECT_DOUBLE_EQ(f, 1000.0);
  EXPECT_TRUE(ApplyTEMDataFactorEntry(f, "0.001"));
  EXPECT_DOUBLE_EQ(f, 0.001);
  double w = 2;
  EXPECT_FALSE(ApplyTEMWeightEntry(w, "heavy"));
  EXPECT_DOUBLE_EQ(w, 2.0);
  // A decimal comma counts as a decimal point.
  EXPECT_TRUE(ApplyTEMWeightEntry(w, "3,5"));
  EXPECT_DOUBLE_EQ(w, 3.5);
}

TEST(TEMCommands, MisfitCountsPairsOnly) {
  TEMData data;
  data.TEMProfile.TEMStations = arStationData(2);
  StationData& a = data.TEMProfile.TEMStations[0];
  a.ObservedValues[1] = {{100.0, 10.0, NoValue}};
  a.CalculatedValues[1] = {{50.0, NoValue, 3.0}};
  // The second station has no response: it adds no pair.
  data.TEMProfile.TEMStations[1].ObservedValues[1] = {{1.0}};
  int pairs = 0;
  // The one pair, 100 observed and 50 calculated, gives (100 - 50) / 100 = 0.5.
  EXPECT_NEAR(TEMPlotMisfit(data, pairs), 0.5, 1e-8);
  EXPECT_EQ(pairs, 1);
}

}  // namespace
}  // namespace qv::tem
