#include "dataprep/data_quality.h"

#include <gtest/gtest.h>

#include "state/main_state.h"

namespace qv {
namespace {

// A data set of single-receiver records with the quality inputs set by hand.
class DataQualityTest : public ::testing::Test {
 protected:
  // One record at coefficient level `level` and second position p, with resistance
  // `res` measured on dipoles ab and mn.
  void Add(int level, double p, double res, double ab = 1, double mn = 1) {
    source s;
    s.mIndex = arofintM(1);
    s.nIndex = arofintM(1);
    s.resObs = {res};
    s.weight = {1.0};
    s.receivers = DynArray<grpar>(1);
    grpar& g = s.receivers[0];
    g.coefficientLevel = level;
    g.secondX = p;
    g.sourceDipole = ab;
    g.receiverDipole = mn;
    g.geomFactor = 10;
    g.activeRes = true;
    st.data.Sources.Append(s);
  }
  MainState st;
};

TEST_F(DataQualityTest, OneLevelHasNothingToCompare) {
  for (int i = 0; i < 6; ++i) Add(0, 10.0 * i, 100 - i);
  EXPECT_EQ(EstimateDataQuality(st), -1.0);
  EXPECT_EQ(EstimateDataQuality(MainState{}), -1.0);  // no reading at all
}

// Level 0 at p = 0 and 10, level 1 between them at p = 5: the level-1 reading is
// compared with the interpolation 15 of the level below; a level-0 reading at p = 5
// with level 1 on both sides is compared with the level above.
TEST_F(DataQualityTest, AReadingOffItsNeighbourLevelByMoreThanTenPercentIsBad) {
  struct Case {
    const char* name;
    bool checkUpper;  // the odd reading lies on level 0, compared upwards
    double res, ab;   // of the odd reading
    double expected;
  };
  const Case cases[] = {
      {"20 % above the level below", false, 18, 1, 0.5},
      {"20 % above, dipole AB 2 normalises it", false, 36, 2, 0.5},
      {"5 % above the level below", false, 15.75, 1, 0.0},
      {"below the level below", false, 12, 1, 0.0},
      {"20 % below the level above", true, 12, 1, 0.5},
      {"5 % below the level above", true, 14.25, 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    st = MainState{};
    const int odd = c.checkUpper ? 0 : 1, even = 1 - odd;
    Add(even, 0, 10);
    Add(even, 10, 20);
    Add(odd, 5, c.res, c.ab);
    EXPECT_DOUBLE_EQ(EstimateDataQuality(st), c.expected);
  }
}

// Seven readings on level 0 (p = 0 .. 60) and one each on levels 1 and 2 at p = 60:
// only the three readings at p = 60 have readings of a neighbour level on both sides.
// Readings on far levels (10, 12, ...) at p = 1000 are never comparable.
TEST_F(DataQualityTest, ThreeComparableReadingsRateTenButNotSeventeen) {
  for (int i = 0; i < 7; ++i) Add(0, 10.0 * i, i == 6 ? 40 : 100);
  Add(1, 60, 50);
  Add(2, 60, 45);
  Add(10, 1000, 1);
  // Readings without a resistance take no part.
  for (int i = 0; i < 5; ++i) Add(3, 60, NoValue);
  // 40 is below 50 / 1.1 on level 1 (bad) and level 1 lies above 40 / 1.1 (bad); level
  // 2 fits: 2 of 3 compared are bad, and 3 >= 0.2 x 9.
  EXPECT_DOUBLE_EQ(EstimateDataQuality(st), 0.5 * 2 / 3);

  st.flags.BoreholeSurvey = true;
  EXPECT_EQ(EstimateDataQuality(st), -1.0);
  st.flags.BoreholeSurvey = false;

  // 17 readings: 3 < 0.2 x 16.
  for (int i = 0; i < 7; ++i) Add(12 + 2 * i, 1000, 1);
  EXPECT_EQ(EstimateDataQuality(st), -1.0);
}

TEST(SortQualityItems, OrdersByLevel) {
  std::vector<QualityItem> items;
  for (int level : {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5}) items.push_back({0, 0, 0, level});
  SortQualityItems(items);
  for (size_t i = 1; i < items.size(); ++i) EXPECT_LE(items[i - 1].level, items[i].level);
  EXPECT_EQ(items.size(), 11u);
}

}  // namespace
}  // namespace qv
