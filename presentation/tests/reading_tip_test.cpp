#include <gtest/gtest.h>

#include "presentation/reading_tip.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::RecordWithReceivers;

// Electrodes at 0, 10, 20, 30; reading 12 (the 4th receiver of the 3rd record of four)
// plotted at x 30, pseudo-depth 4.25 under a flat surface at 0.
class ReadingTip : public ::testing::Test {
 protected:
  void SetUp() override {
    state.data.Electrodes = elecarray(4);
    for (int i = 0; i < 4; ++i) state.data.Electrodes[i].x = 10.0 * i;
    state.data.Sources =
        Asource{RecordWithReceivers(4, 1), RecordWithReceivers(4, 1), RecordWithReceivers(4, 1)};
    for (source& s : state.data.Sources)
      for (grpar& g : s.receivers) g.pseudoX = 99.0;
    grpar& g = state.data.Sources[2].receivers[3];
    g.pseudoX = 30.0;
    g.pseudoDepth = 4.25;
    g.spacingLevel = 1;
    state.lists.SpacingLevels = arofdoubleM{1.0, 7.5};
    state.display.PsZAxis = 0;
  }
  bool Find(double x, double y) { return FindReadingAt(state, xNodes, surface, x, y, s, r, n); }

  MainState state;
  arofdoubleM xNodes{0.0, 40.0};
  arofdoubleM surface{0.0, 0.0};
  int s = -1, r = -1, n = -1;
};

TEST_F(ReadingTip, NamesTheReadingWithItsPositionAndElectrodes) {
  ASSERT_TRUE(Find(30.0, 4.25));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(ReadingTipText(state, s, r, n, 30.0, 4.25), "Rec12 X:30Y:4.25 C1:0 C2:10 P1:20 P2:30 ");
  // A pole source and a pole receiver name only the electrodes there are.
  state.data.Sources[2].bIndex = -1;
  state.data.Sources[2].nIndex[3] = -1;
  EXPECT_EQ(ReadingTipText(state, s, r, n, 30.0, 4.25), "Rec12 X:30Y:4.25 C1:0 P1:20 ");
  EXPECT_EQ(PointTipText(12.4, 3.6), "12 4");
}

TEST_F(ReadingTip, ThePointMatchesWithinAHundredthOfTheDepthUnderTheSurface) {
  EXPECT_TRUE(Find(30.0, 4.255));
  EXPECT_TRUE(Find(30.0, 4.245));
  EXPECT_FALSE(Find(30.0, 4.27));
  EXPECT_FALSE(Find(30.0, 4.23));
  EXPECT_EQ(n, -1);
  EXPECT_FALSE(Find(30.001, 4.25));  // the position is matched exactly
  // With topography the depth counts from the surface at x.
  surface = arofdoubleM{2.0, 6.0};
  EXPECT_TRUE(Find(30.0, 9.25));
  // On the spacing axis the level value is matched exactly.
  state.display.PsZAxis = 1;
  EXPECT_TRUE(Find(30.0, 7.5));
  EXPECT_FALSE(Find(30.0, 7.505));
}

TEST_F(ReadingTip, TwoReadingsAtOnePointNameTheFirst) {
  grpar& first = state.data.Sources[1].receivers[2];
  first.pseudoX = 30.0;
  first.pseudoDepth = 4.25;
  ASSERT_TRUE(Find(30.0, 4.25));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(n, 7);
}

}  // namespace
}  // namespace qv
