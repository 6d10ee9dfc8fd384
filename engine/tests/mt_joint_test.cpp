#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/mt_joint_setup.h"
#include "platform/messages.h"

// The MT block of the joint data: mode choice, numbering, transformed values, and
// stations whose lists do not fit the frequencies.
namespace qv {
namespace {

constexpr int kFrequencies = 2;

// Two stations of two frequencies, all observed values present with weight 1.
struct JointFixture : fixtures::MTJointSetup {
  JointFixture() {
    first.omegas = arofdoubleM{2 * std::numbers::pi, 20 * std::numbers::pi};
    first.stations = tstations(2);
    for (int s = 0; s < 2; ++s) {
      tstation& st = first.stations[s];
      st.x = 50.0 + 50.0 * s;
      for (int m = 0; m < 2; ++m) {
        st.rhoObserved[m] = arofdoubleM(kFrequencies, 80.0);
        st.phaseObserved[m] = arofdoubleM(kFrequencies, 45.0);
        st.rhoWeights[m] = arofdoubleM(kFrequencies, 1.0);
        st.phaseWeights[m] = arofdoubleM(kFrequencies, 1.0);
      }
      st.tipperObserved = arofcomplexM(kFrequencies, complex{0.1, -0.05});
      st.tipperWeights = arofdoubleM(kFrequencies, 1.0);
    }
  }

  void Setup(bool tm, bool te, bool effective, bool tipper) {
    CalcSettings s;
    s.Mmode1 = tm;
    s.Emode1 = te;
    s.MTEffInversion = effective;
    s.ipper1 = tipper;
    MTJointSetup::Setup(s);
  }
};

// A period the grid cannot model (100 kHz: a skin depth of 16 m under a 10 m top row)
// takes no part: its data get no row, and the set-up names it.
TEST(MTJoint, APeriodTheGridCannotModelIsLeftOutAndNamed) {
  JointFixture fx;
  fx.first.omegas[1] = 2 * std::numbers::pi * 1e5;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  fx.Setup(true, false, false, false);
  EXPECT_EQ(fx.first.datumCount, 2 * 2);  // two stations, TM rho and phase of 1 Hz
  for (const tstation& st : fx.first.stations) {
    EXPECT_GE(st.rhoIndex[0][0], 0);
    EXPECT_EQ(st.rhoIndex[0][1], -1);
    EXPECT_EQ(st.phaseIndex[0][1], -1);
  }
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("1e-05 s"), std::string::npos) << messages.Messages()[0];
}

TEST(MTJoint, BothModesNumberResistivitiesThenPhasesThenTipper) {
  JointFixture fx;
  fx.Setup(true, true, false, true);
  EXPECT_EQ(fx.first.mode, kMTModeTM);
  EXPECT_EQ(fx.second.mode, kMTModeTE);
  EXPECT_TRUE(fx.calc.MagnetotelluricTerm()->BothModes());
  EXPECT_EQ(fx.calc.MTRowOffset, 7);
  const int perBlock = 2 * kFrequencies;  // two stations
  EXPECT_EQ(fx.first.datumCount, 6 * perBlock);
  EXPECT_EQ(fx.calc.dataRowCount, 7 + 6 * perBlock);
  const tstation& st1 = fx.first.stations[1];
  // Station 1, frequency 1, in each block: the block's first index + 2 + 1.
  EXPECT_EQ(st1.rhoIndex[0][1], 0 * perBlock + 3);
  EXPECT_EQ(st1.rhoIndex[1][1], 1 * perBlock + 3);
  EXPECT_EQ(st1.phaseIndex[0][1], 2 * perBlock + 3);
  EXPECT_EQ(st1.phaseIndex[1][1], 3 * perBlock + 3);
  EXPECT_EQ(st1.tipperRealIndex[1], 4 * perBlock + 3);
  EXPECT_EQ(st1.tipperImagIndex[1], 5 * perBlock + 3);
  ASSERT_EQ(fx.calc.jointRows.mtStations.Length(), 2);
  EXPECT_EQ(fx.calc.jointRows.mtStations[1].phaseIndex[1][1], 3 * perBlock + 3);
  // An observed phase of 45 degrees is 0 on the inversion's scale.
  EXPECT_EQ(fx.first.DatumValue(1, false, true, 0, 0, 0), 0.0);
  EXPECT_EQ(fx.calc.jointRows.mtStations[0].phase[0].observed[0], 0.0);
}

TEST(MTJoint, OnlyTEUsesTheFirstObjectAlone) {
  JointFixture fx;
  fx.Setup(false, true, false, false);
  EXPECT_EQ(fx.first.mode, kMTModeTE);
  EXPECT_FALSE(fx.calc.MagnetotelluricTerm()->SecondInUse());
  EXPECT_TRUE(fx.second.elements.empty());
  EXPECT_EQ(fx.first.datumCount, 2 * 2 * kFrequencies);
  EXPECT_EQ(fx.first.stations[0].tipperRealIndex[0], -1);  // not asked for
  // Only TM: no tipper data, even when asked for.
  JointFixture tm;
  tm.Setup(true, false, false, true);
  EXPECT_EQ(tm.first.datumCount, 2 * 2 * kFrequencies);
}

TEST(MTJoint, EffectiveImpedanceNeedsAllFourObservedValuesAndNoWeight) {
  JointFixture fx;
  fx.first.stations[0].phaseObserved[1][1] = NoValue;  // one of four missing
  fx.first.stations[1].rhoWeights[0][0] = 0.0;         // weights are not tested
  fx.Setup(false, false, true, false);
  EXPECT_TRUE(fx.calc.MagnetotelluricTerm()->SecondInUse());
  EXPECT_FALSE(fx.calc.MagnetotelluricTerm()->BothModes());
  const tstation& st0 = fx.first.stations[0];
  EXPECT_EQ(st0.rhoIndex[0][1], -1);
  EXPECT_EQ(st0.phaseIndex[0][1], -1);
  EXPECT_EQ(fx.first.stations[1].rhoIndex[0][0], 1);
  EXPECT_EQ(st0.rhoIndex[1][0], -1);  // the data live in the TM lists
  EXPECT_EQ(fx.first.datumCount, 2 * 3);
}

// Lists shorter or longer than the frequencies, TE longer than TM, a station off the
// grid: every list gets one entry per frequency, a missing value is no datum, and the
// off-grid station keeps what it had.
TEST(MTJoint, StationListsThatDoNotFitTheFrequencies) {
  JointFixture fx;
  fx.first.stations.SetLength(3);
  tstation& shortLists = fx.first.stations[0];
  shortLists.rhoObserved[0] = arofdoubleM{80.0};     // TM shorter
  shortLists.rhoObserved[1] = arofdoubleM(5, 80.0);  // TE longer than TM and the frequencies
  shortLists.phaseWeights[1] = arofdoubleM{1.0};
  shortLists.tipperObserved = arofcomplexM{};
  tstation& off = fx.first.stations[2];
  off.x = 1e7;
  off.rhoObserved[0] = arofdoubleM{80.0, 80.0};
  off.rhoWeights[0] = arofdoubleM{1.0, 1.0};
  off.rhoCalculated[0] = arofdoubleM{12.5};
  fx.calc.dataRowCount = 0;
  fx.Setup(true, true, false, true);
  for (const tstation& st : fx.first.stations)
    for (const arofintM* list : {&st.rhoIndex[0], &st.rhoIndex[1], &st.phaseIndex[0],
                                 &st.phaseIndex[1], &st.tipperRealIndex, &st.tipperImagIndex})
      EXPECT_EQ(list->Length(), kFrequencies);
  EXPECT_EQ(shortLists.rhoIndex[0][1], -1);
  EXPECT_GE(shortLists.rhoIndex[1][1], 0);
  EXPECT_EQ(shortLists.phaseIndex[1][1], -1);  // weight list too short
  EXPECT_EQ(shortLists.tipperRealIndex[0], -1);

  MTTerm& term = *fx.calc.MagnetotelluricTerm();
  term.TakeModel(fx.calc.model);
  ASSERT_TRUE(term.Forward());
  EXPECT_EQ(off.nodeColumn, -1);
  ASSERT_EQ(off.rhoCalculated[0].Length(), kFrequencies);
  EXPECT_EQ(off.rhoCalculated[0][0], 12.5);
  EXPECT_EQ(off.rhoCalculated[0][1], NoValue);
  for (int s = 0; s < 2; ++s)
    for (int m = 0; m < 2; ++m) {
      ASSERT_EQ(fx.first.stations[s].rhoCalculated[m].Length(), kFrequencies);
      EXPECT_GT(fx.first.stations[s].rhoCalculated[m][0], 0.0);
      EXPECT_NE(fx.first.stations[s].rhoCalculated[m][0], NoValue);
    }
}

}  // namespace
}  // namespace qv
