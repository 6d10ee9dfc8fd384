/*
 * Checks the choice of buffer entries for the panes, the paging between them, the averaging of
 * several grids and the naming and routing of stored iterations. The functions under test get
 * plain values, so no window is needed. History supplies the iteration records, with RMS values
 * that tell which list an entry came from.
 */
#include "presentation/buffer_paging.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(BufferPaging, EntriesShownFromTheStartOrEarlier) {
  const std::vector<bool> five(5, true);
  // At most four entries are shown, and fewer than two give an empty list. The lowest index wins
  // over the start: start 0 with lowest 1 shows 1 and 2.
  const struct {
    std::vector<bool> qualifying;
    int start, lowest;
    std::vector<int> shown;
  } cases[] = {
      {five, 0, 0, {0, 1, 2, 3}},
      {five, 3, 0, {1, 2, 3, 4}},           // near the end: earlier entries fill the panes
      {five, 4, 1, {1, 2, 3, 4}},           // the viewer's rows: never the slice (0)
      {{true, false, true}, 0, 0, {0, 2}},  // a channel without a model is skipped
      {{false, true, false}, 0, 0, {}},     // one qualifying: nothing drawn
      {{true, true, true}, 0, 1, {1, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BufferEntriesShown(c.qualifying, c.start, c.lowest), c.shown) << c.start;
}

TEST(BufferPaging, PreviousAndNextStayInsideTheList) {
  // Five entries over four panes leave 1 as the last useful start, so a further step stays there.
  EXPECT_EQ(BufferNextStart(0, 5), 1);
  EXPECT_EQ(BufferNextStart(1, 5), 1);
  EXPECT_EQ(BufferPreviousStart(1, 5, 0), 0);
  EXPECT_EQ(BufferPreviousStart(0, 5, 0), 0);
  EXPECT_EQ(BufferPreviousStart(1, 6, 1), 1);
  EXPECT_EQ(BufferNextStart(0, 4), 0);  // four entries: the buttons do nothing
  EXPECT_EQ(BufferPreviousStart(2, 4, 0), 2);
}

TEST(BufferPaging, GeometricAverageAndMisfit) {
  const double nv = NoValue;
  // One column with four rows: a plain pair, an equal pair, a missing value and a negative one.
  const std::vector<ararofdoubleM> grids{ararofdoubleM{arofdoubleM{10, 5, nv, -1}},
                                         ararofdoubleM{arofdoubleM{1000, 5, 3, 2}}};
  const AverageAndMisfit geo = AverageAndMisfitGrids(grids, true);
  EXPECT_NEAR(geo.Average[0][0], 100.0, 1e-9);
  EXPECT_NEAR(geo.Misfit[0][0], 90.0, 1e-9);  // (90/100 + 900/1000) / 2 x 100
  EXPECT_NEAR(geo.Average[0][1], 5.0, 1e-12);
  EXPECT_NEAR(geo.Misfit[0][1], 0.0, 1e-9);
  // A no-value node and a value without a logarithm are no value in both grids.
  for (int j : {2, 3}) {
    EXPECT_EQ(geo.Average[0][j], nv) << j;
    EXPECT_EQ(geo.Misfit[0][j], nv) << j;
  }
  const AverageAndMisfit arith = AverageAndMisfitGrids(grids, false);
  EXPECT_DOUBLE_EQ(arith.Average[0][0], 505.0);
  EXPECT_DOUBLE_EQ(arith.Average[0][3], 0.5);
  // The expected misfits divide each deviation by the larger in size of the value and the average.
  // Around 0.5, the values -1 and 2 give 1.5 / 1 and 1.5 / 2, which is 112.5 percent. The negative
  // value is valid here because no logarithm is taken.
  EXPECT_NEAR(arith.Misfit[0][3], (1.5 / 1 + 1.5 / 2) / 2 * 100, 1e-9);
  EXPECT_EQ(arith.Average[0][2], nv);
}

alliter History(int paramMode, int partner, int first, int second) {
  alliter h;
  h.paramMode = paramMode;
  h.partner = partner;
  h.lists[0].SetLength(first);
  h.lists[1].SetLength(second);
  // The first list counts up from 1 and the second from 10, so an RMS identifies both list and
  // index in these short histories.
  for (int i = 0; i < first; ++i) h.lists[0][i].rms = 1.0 + i;
  for (int i = 0; i < second; ++i) h.lists[1][i].rms = 10.0 + i;
  return h;
}

TEST(BufferPaging, IterationParametersListsTitlesAndTargets) {
  EXPECT_EQ(IterationParameters(History(0, 3, 1, 1)),
            (std::vector<std::string>{"Resistivity", "Chargeability"}));
  EXPECT_EQ(IterationParameters(History(1, -1, 1, 0)), (std::vector<std::string>{"Chargeability"}));
  EXPECT_EQ(IterationParameters(History(0, 0, 1, 1))[1], "Velocity");
  EXPECT_EQ(IterationParameters(History(0, 2, 1, 1))[1], "Magnetic");

  const alliter joint = History(0, 3, 5, 2);
  EXPECT_DOUBLE_EQ(IterationOf(joint, "Chargeability", 1)->rms, 11.0);  // the second list
  // Index 3 exists in the first list of five, so a fallback to that list would show up here.
  EXPECT_EQ(IterationOf(joint, "Chargeability", 3), nullptr);           // shorter second list
  // Without a partner, chargeability is the main parameter and lives in the first list: 1 + 2 = 3.
  EXPECT_DOUBLE_EQ(IterationOf(History(1, -1, 3, 0), "Chargeability", 2)->rms, 3.0);

  EXPECT_EQ(IterationTitle("Resistivity", 2, 4.31),
            "Resistivity contour-section, iter = 3, RMS= 4.3");
  EXPECT_EQ(IterationTitle("Gravity", 0, 12), "Density contour-section, iter = 1, RMS= 12");
  // Searching backwards from position 0 tests the beginning only, which leaves the rounding of
  // 0.25 open.
  EXPECT_EQ(IterationTitle("Chargeability", 0, 0.25).rfind("Polarizability contour-section", 0),
            0u);

  // The first list reaches the shown view only if that view displays its parameter. The second
  // goes to the other view only for partner 3 while resistivity is shown.
  const struct {
    int paramMode, partner;
    bool showsIP, firstShown, second;
  } cases[] = {{0, 3, false, true, true},
               {0, 3, true, false, false},
               {0, 1, false, true, false},
               {1, -1, true, true, false},
               {1, -1, false, false, false}};
  for (const auto& c : cases) {
    const IterationTargets t = IterationTargetsOf(History(c.paramMode, c.partner, 1, 1), c.showsIP);
    EXPECT_EQ(t.FirstIntoShown, c.firstShown) << c.paramMode << c.showsIP;
    EXPECT_EQ(t.SecondIntoOther, c.second) << c.paramMode << c.showsIP;
  }
}

}  // namespace
}  // namespace qv
