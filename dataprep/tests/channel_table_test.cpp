/*
 * Checks both directions between channel records and the text rows of an editable table. Rows are
 * built from the channels, changed as a user might change them, and read back by position into the
 * same channels.
 */
#include "dataprep/channel_table.h"

#include "numeric/number_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

timelapsrec Channel(int kind, double time, const char* name, bool off) {
  timelapsrec c;
  c.Kind = kind;
  c.Time = time;
  c.Name = name;
  c.SwitchedOff = off;
  return c;
}

TEST(ChannelTable, RowsShowTheChannelsAndTheHeaderFollowsTheFirstKind) {
  const arofchannelM times{Channel(3, 0.0, "chargeability", false), Channel(2, 0.125, "w1", true)};
  // The first channel has kind 3 and the second kind 2; kind 4 in first place gives the frequency
  // header, and an empty list falls back to time.
  EXPECT_EQ(ChannelTimeHeader(times), "time, s");
  EXPECT_EQ(ChannelTimeHeader(arofchannelM{Channel(4, 10, "a", false)}), "frq, Hz");
  EXPECT_EQ(ChannelTimeHeader(arofchannelM{}), "time, s");
  const std::vector<ChannelTableRow> rows = ChannelTableRows(times);
  ASSERT_EQ(rows.size(), 2u);
  // Row numbers start at 1, so index 1 shows "2".
  EXPECT_EQ(rows[1].number, "2");
  EXPECT_EQ(rows[1].time, FormatValue(0.125, 2, false));
  EXPECT_EQ(rows[1].name, "w1");
  EXPECT_TRUE(rows[0].included);
  EXPECT_FALSE(rows[1].included);
}

TEST(ChannelTable, EditedRowsGoBackAndATimeThatIsNoNumberBecomesTheMark) {
  arofchannelM channels{Channel(2, 0.1, "w1", false), Channel(2, 0.2, "w2", false),
                        Channel(2, 0.3, "w3", false)};
  std::vector<ChannelTableRow> rows = ChannelTableRows(channels);
  // The last field is the tick for inclusion, the inverse of SwitchedOff. The name must be taken
  // over even though the time cannot be read.
  rows[0] = {"1", "abc", "day 1", false};
  rows[1].time = "0.5";
  rows.pop_back();  // a row the table no longer holds leaves its channel as it was
  ReadChannelTableRows(rows, channels);
  EXPECT_EQ(channels[0].Time, NoValue);
  EXPECT_EQ(channels[0].Name, "day 1");
  EXPECT_TRUE(channels[0].SwitchedOff);
  EXPECT_EQ(channels[1].Time, 0.5);
  EXPECT_FALSE(channels[1].SwitchedOff);
  EXPECT_EQ(channels[2].Time, 0.3);
}

}  // namespace
}  // namespace qv
