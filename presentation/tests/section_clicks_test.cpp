#include <gtest/gtest.h>

#include "presentation/section_clicks.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::RecordWithReceivers;

// Three records of three readings over electrodes 0, 10, 20, 30 and 40; every reading
// at its own place except three plotted at one point (x 15, pseudo-depth 5): record 0
// reading 1, record 1 readings 0 and 2.
class SectionClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    state.data.Electrodes = elecarray(5);
    for (int i = 0; i < 5; ++i) state.data.Electrodes[i].x = 10.0 * i;
    state.data.Sources =
        Asource{RecordWithReceivers(3, 1), RecordWithReceivers(3, 1), RecordWithReceivers(3, 1)};
    state.lists.SpacingLevels = arofdoubleM{1.0, 2.0, 4.0};
    int k = 0;
    for (source& s : state.data.Sources)
      for (int r = 0; r < s.receivers.Length(); ++r, ++k) {
        s.receivers[r].pseudoX = 100.0 + k;
        s.receivers[r].pseudoDepth = 5.0;
        s.receivers[r].spacingLevel = r;
        s.appObs[r] = 10.0 + k;
        s.appCalc[r] = 20.0 + k;
      }
    for (auto [s, r] : {std::pair{0, 1}, {1, 0}, {1, 2}})
      state.data.Sources[s].receivers[r].pseudoX = 15.0;
    state.display.PsZAxis = 0;
  }
  PickedReading Pick(std::function<int(int)> rowOf, int currentRow) {
    PickedReading picked;
    PickReadingAt(state, xNodes, surface, 15.0, 5.0, rowOf, currentRow, picked);
    return picked;
  }

  MainState state;
  arofdoubleM xNodes{0.0, 40.0};
  arofdoubleM surface{0.0, 0.0};
};

TEST_F(SectionClicks, ASecondClickWithTheEditorOpenMovesToTheNextCoincidentReading) {
  // The editor shows the readings in flat order: row = flat number.
  auto rowOf = [](int flat) { return flat; };
  PickedReading p = Pick(rowOf, -1);
  EXPECT_EQ(p.source, 0);
  EXPECT_EQ(p.receiver, 1);
  p = Pick(rowOf, p.editorRow);
  EXPECT_EQ(p.source, 1);
  EXPECT_EQ(p.receiver, 0);
  p = Pick(rowOf, p.editorRow);
  EXPECT_EQ(p.source, 1);
  EXPECT_EQ(p.receiver, 2);
  p = Pick(rowOf, p.editorRow);
  EXPECT_EQ(p.source, 0);  // from the last one back to the first
  EXPECT_EQ(p.receiver, 1);
  // A current row showing none of them: the first.
  p = Pick(rowOf, 5);
  EXPECT_EQ(p.source, 0);
  EXPECT_EQ(p.receiver, 1);
  // All of them on the current row: the last one, and the row stays.
  p = Pick([](int) { return 7; }, 7);
  EXPECT_EQ(p.source, 1);
  EXPECT_EQ(p.receiver, 2);
  EXPECT_EQ(p.editorRow, 7);
}

TEST_F(SectionClicks, WithoutTheEditorTheLastRecordsFirstReadingAtThePointIsPicked) {
  const PickedReading p = Pick(nullptr, -1);
  EXPECT_EQ(p.source, 1);
  EXPECT_EQ(p.receiver, 0);
  // Nothing at a point where no reading is drawn; on the spacing axis the level counts.
  PickedReading none;
  EXPECT_FALSE(PickReadingAt(state, xNodes, surface, 15.0, 5.5, nullptr, -1, none));
  EXPECT_EQ(none.source, -1);
  state.display.PsZAxis = 1;
  PickedReading level;
  ASSERT_TRUE(PickReadingAt(state, xNodes, surface, 15.0, 4.0, nullptr, -1, level));
  EXPECT_EQ(level.source, 1);
  EXPECT_EQ(level.receiver, 2);
}

TEST_F(SectionClicks, AltClicksOnAnElectrodeSwitchTheWeightsOfEveryReadingThatUsesIt) {
  // Electrode 4 is N of record 2's readings only; electrode 2 is M of all of them.
  for (int r = 0; r < 3; ++r) state.data.Sources[2].nIndex[r] = 4;
  state.data.Electrodes[4].zModel = 1.5;
  EXPECT_EQ(SwitchElectrodeWeights(state, 40.0, 1.5, false, true), 3);
  for (int s = 0; s < 3; ++s)
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(state.data.Sources[s].weight[r], s == 2 ? 0.0 : 1.0) << s << " " << r;
  state.data.Sources[0].weight[0] = 0.5;
  EXPECT_EQ(SwitchElectrodeWeights(state, 20.0, 0.0, true, false), 9);
  for (const source& s : state.data.Sources)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(s.weight[r], 1.0);
  // Both buttons: 0 wins. Off the mark by more than 1e-5: no electrode, nothing changes.
  EXPECT_EQ(SwitchElectrodeWeights(state, 40.0, 1.5, true, true), 3);
  EXPECT_EQ(state.data.Sources[2].weight[0], 0.0);
  EXPECT_EQ(SwitchElectrodeWeights(state, 40.0, 1.5 + 2e-5, false, true), -1);
  EXPECT_EQ(SwitchElectrodeWeights(state, 40.00002, 1.5, true, false), -1);
  EXPECT_EQ(state.data.Sources[2].weight[0], 0.0);
}

TEST_F(SectionClicks, TheSoundingWindowTakesTheReadingsWithinHalfItsWidth) {
  // Readings at 100 .. 108 (flat order) and three at 15.
  const SoundingCurve curve = CollectSoundingCurve(state, 104.0, SoundingWindowWidth("4"));
  ASSERT_EQ(curve.observed.size(), 3u);  // 102, 104, 106 (103 and 105 lie at 15)
  EXPECT_EQ(curve.calculated.size(), 3u);
  EXPECT_EQ(curve.pairs.size(), 3u);
  for (auto [s, r] : curve.pairs) {
    const double x = state.data.Sources[s].receivers[r].pseudoX;
    EXPECT_LE(std::abs(x - 104.0), 2.0);
  }
  EXPECT_EQ(curve.observed.front().first, state.lists.SpacingLevels[2]);  // reading 2 at 102
  EXPECT_EQ(curve.observed.front().second, 12.0);
  EXPECT_EQ(curve.calculated.front().second, 22.0);
  // A reading without an observed value is left out; chargeabilities keep no pairs.
  state.data.Sources[1].appObs[1] = NoValue;  // reading 4 at 104
  state.view.ParamMode = 1;
  const SoundingCurve ip = CollectSoundingCurve(state, 104.0, 4.0);
  EXPECT_EQ(ip.observed.size(), 2u);
  EXPECT_TRUE(ip.pairs.empty());
  // A window that is no number takes every reading with an observed value.
  EXPECT_EQ(CollectSoundingCurve(state, 0.0, SoundingWindowWidth("wide")).observed.size(), 8u);
}

TEST(SectionWheel, TheCursorSizeStaysWithinFourAndAHundred) {
  EXPECT_EQ(WheelCursorSize(10, true), 11);
  EXPECT_EQ(WheelCursorSize(10, false), 9);
  EXPECT_EQ(WheelCursorSize(100, true), 100);
  EXPECT_EQ(WheelCursorSize(4, false), 4);
}

}  // namespace
}  // namespace qv
