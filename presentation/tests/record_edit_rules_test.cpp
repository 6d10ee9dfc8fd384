/*
 * Checks how text typed into a table cell becomes a record value. An edit answers Applied,
 * Unchanged or Refused, and a refused one must leave the stored value as it was. Column 6 takes
 * the apparent value and column 7 the resistance; an accepted edit of one recalculates the other.
 */
#include <gtest/gtest.h>

#include "numeric/arrays.h"
#include "presentation/record_edit_rules.h"

namespace qv {
namespace {

TEST(RecordEditRules, WeightsUpToOneWhileTheColumnShowsWeights) {
  const struct {
    const char* text;
    bool shows;
    RecordEdit outcome;
  } cases[] = {{"1", true, RecordEdit::Applied},
               {"1.01", true, RecordEdit::Refused},
               {"-0.5", true, RecordEdit::Applied},
               {"x", true, RecordEdit::Refused},
               {"0.5", false, RecordEdit::Refused}};
  for (const auto& c : cases) {
    // Reset for each case, so a refused text that still wrote a weight would show.
    double w = 0.25;
    EXPECT_EQ(EditRecordWeight(c.text, c.shows, w), c.outcome) << c.text;
    if (c.outcome == RecordEdit::Refused) {
      EXPECT_EQ(w, 0.25) << c.text;
    }
  }
}

TEST(RecordEditRules, ApparentValueAndResistanceFollowEachOther) {
  // The third number links the other two: typing 200 gives a resistance of 200 / 100 = 2.
  RecordValues r{100, 1, 100, 0};
  EXPECT_EQ(EditRecordValue(6, "0.5", {}, r), RecordEdit::Refused);
  EXPECT_EQ(r.apparent, 100);
  EXPECT_EQ(EditRecordValue(6, "100", {}, r), RecordEdit::Unchanged);
  EXPECT_EQ(EditRecordValue(6, "200", {}, r), RecordEdit::Applied);
  EXPECT_EQ(r.resistance, 2);

  // With a negative factor its magnitude counts: 2 × 50 = 100, not -100.
  RecordValues s{0, 1, -50, 0};
  RecordEditMode resistances;
  resistances.dataType = 1;
  EXPECT_EQ(EditRecordValue(7, "2", resistances, s), RecordEdit::Applied);
  EXPECT_EQ(s.apparent, 100);
  RecordEditMode noData;
  noData.hasData = false;
  EXPECT_EQ(EditRecordValue(6, "300", noData, r), RecordEdit::Refused);
}

TEST(RecordEditRules, IpValuesAreTypedInDisplayUnitsAndStayBelowOneHundred) {
  RecordEditMode ip;
  ip.ipMode = true;
  // Typed values are divided by this factor, so 50 is stored as 5 and 1000 means exactly 100 %.
  ip.ipUnitFactor = 10;
  RecordValues r{2, 10, 100, 9.5};
  ASSERT_EQ(EditRecordValue(6, "50", ip, r), RecordEdit::Applied);
  EXPECT_EQ(r.apparent, 5);
  EXPECT_DOUBLE_EQ(r.resistance, 10);  // 9.5 / (1 - 0.05)
  // 100 % would divide by zero, above it the resistance turns negative.
  for (const char* text : {"1000", "1500"}) {
    EXPECT_EQ(EditRecordValue(6, text, ip, r), RecordEdit::Refused) << text;
    EXPECT_EQ(r.apparent, 5);
  }
}

}  // namespace
}  // namespace qv
