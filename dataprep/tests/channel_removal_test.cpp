/*
 * Checks that removing a channel keeps the channel list, the raw row columns and the four lists of
 * every receiver in step. One state passes through two calls, and the second relies on the first,
 * with all channels ticked, having removed nothing.
 */
#include <gtest/gtest.h>

#include "dataprep/channel_removal.h"
#include "state/main_state.h"

namespace qv {
namespace {

TEST(RemoveUnselectedChannels, AnUntickedChannelLeavesEveryPlace) {
  MainState st;
  for (const char* name : {"w1", "w2", "w3"}) {
    timelapsrec c;
    c.Name = name;
    st.raw.ChannelList.Append(c);
  }
  arofdoubleM row(RawRowBaseWidth + 3, NoValue);
  row[rawcol::FirstChannel] = 1;
  row[rawcol::FirstChannel + 1] = 2;
  row[rawcol::FirstChannel + 2] = 3;
  st.raw.RawDataTable.Append(row);
  source s;
  s.receivers = DynArray<grpar>(2);
  // Two receivers, so that a removal reaching only the first would fail.
  for (grpar& r : s.receivers) {
    r.channels = arofdoubleM{1, 2, 3};
    r.channelsCalc = arofdoubleM{4, 5, 6};
    r.channelWeights = arofdoubleM{7, 8, 9};
    r.channelsRead = arofdoubleM{1, 2, 3};
  }
  st.data.Sources.Append(s);
  // A choice is set beforehand so that the final -1 shows the removal resetting it.
  st.channels.ActiveChannel = 2;

  EXPECT_EQ(RemoveUnselectedChannels(st, arofboolM{true, true, true}), 0);
  EXPECT_EQ(st.raw.ChannelList.Length(), 3);

  // The result is the number of channels removed. Dropping the middle one shows that later entries
  // close the gap: the value 3 moves one column to the left.
  EXPECT_EQ(RemoveUnselectedChannels(st, arofboolM{true, false, true}), 1);
  ASSERT_EQ(st.raw.ChannelList.Length(), 2);
  EXPECT_EQ(st.raw.ChannelList[1].Name, "w3");
  for (const grpar& r : st.data.Sources[0].receivers) {
    EXPECT_EQ(r.channels.ToVector(), (std::vector<double>{1, 3}));
    EXPECT_EQ(r.channelsCalc.ToVector(), (std::vector<double>{4, 6}));
    EXPECT_EQ(r.channelWeights.ToVector(), (std::vector<double>{7, 9}));
    EXPECT_EQ(r.channelsRead.ToVector(), (std::vector<double>{1, 3}));
  }
  // The raw table reads the kept channels under their own names at the next rebuild.
  ASSERT_EQ(st.raw.RawDataTable[0].Length(), RawRowBaseWidth + 2);
  EXPECT_EQ(st.raw.RawDataTable[0][rawcol::FirstChannel + 1], 3);
  EXPECT_EQ(st.channels.ActiveChannel, -1);
}

}  // namespace
}  // namespace qv
