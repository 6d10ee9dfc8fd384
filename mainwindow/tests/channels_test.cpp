#include "mainwindow/channels.h"

#include <cmath>

#include "sections/model_section_data.h"
#include "state/testing/state_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::Channel;
using testing::RecordWithReceivers;

TEST(ChannelIndexAt, Positions) {
  MainState st;
  EXPECT_EQ(ChannelIndexAt(st, 0), -1);  // no entries
  st.channels.ChannelIndex = arofintM{3, 5, 8};
  const std::pair<int, int> cases[] = {{-1, -1}, {0, 3}, {2, 8}, {3, 3}, {40, 3}};
  for (auto [position, channel] : cases)
    EXPECT_EQ(ChannelIndexAt(st, position), channel) << position;
}

TEST(FillChannelCombo, EntriesNamesAndVisibility) {
  struct Case {
    std::vector<timelapsrec> channels;
    int paramMode;
    std::vector<std::string> items;
    std::vector<int> index;
    bool visible, menuVisible;
  };
  const Case cases[] = {
      {{Channel(0), Channel(0)}, 0, {"res.data 1", "res.data 2"}, {0, 1}, true, true},
      {{Channel(1, "before"), Channel(1)}, 0, {"before", "res.data 2"}, {0, 1}, true, true},
      // Time-domain IP: the integral chargeability, then the windows.
      {{Channel(3, "chargeability"), Channel(2), Channel(2)},
       1,
       {"chargeability", "IPI chn 1", "IPI chn 2"},
       {0, 1, 2},
       true,
       true},
      // The same in resistivity mode: built, but neither box nor menu shown.
      {{Channel(3, "chargeability"), Channel(2)},
       0,
       {"chargeability", "IPI chn 1"},
       {0, 1},
       false,
       false},
      // Frequency domain: amplitudes get no entry.
      {{Channel(5), Channel(4), Channel(5)}, 1, {"Pha chn 1", "Pha chn 3"}, {0, 2}, true, true},
      // A kind the program does not know (a damaged project) gets no entry either.
      {{Channel(9), Channel(0)}, 0, {"res.data 2"}, {1}, false, false},
  };
  for (const Case& c : cases) {
    MainState st;
    st.view.ParamMode = c.paramMode;
    st.raw.ChannelList = arofchannelM::FromVector(c.channels);
    ChannelCombo combo;
    FillChannelCombo(st, combo);
    EXPECT_EQ(combo.items, c.items);
    std::vector<int> index(st.channels.ChannelIndex.begin(), st.channels.ChannelIndex.end());
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(combo.position, c.items.empty() ? -1 : 0);
    EXPECT_EQ(combo.menuVisible, c.menuVisible) << c.items.size();
    EXPECT_EQ(combo.visible, c.visible) << c.items.size();
  }
}

TEST(FillChannelCombo, NamesChannelsAndKeepsASelection) {
  MainState st;
  st.view.ParamMode = 1;
  st.raw.ChannelList = arofchannelM{Channel(5), Channel(4)};
  ChannelCombo combo;
  FillChannelCombo(st, combo);
  EXPECT_EQ(st.raw.ChannelList[0].Name, "Pha chn 1");
  EXPECT_EQ(st.raw.ChannelList[1].Name, "Mod chn 2");
  // With a selection the entries stay as they are.
  st.raw.ChannelList[0].Name = "renamed";
  combo.position = 0;
  FillChannelCombo(st, combo);
  EXPECT_EQ(combo.items, std::vector<std::string>{"Pha chn 1"});
  EXPECT_EQ(combo.position, 0);
  // An empty list only hides the menu.
  MainState empty;
  ChannelCombo kept{{"x"}, 0, true, true};
  FillChannelCombo(empty, kept);
  EXPECT_FALSE(kept.menuVisible);
  EXPECT_TRUE(kept.visible);
}

// One record of two readings with three channels, in polarizability mode over a 2 x 2
// model of start value 5.
class ChannelLoading : public ::testing::Test {
 protected:
  ChannelLoading() {
    st.flags.HasData = true;
    st.raw.HasIP = true;
    st.view.ParamMode = 1;
    st.startModel.StartChargeability = 5.0;
    st.raw.ChannelList =
        arofchannelM{Channel(5, "Pha chn 1"), Channel(5, "Pha chn 2"), Channel(4, "Mod")};
    source s = RecordWithReceivers(2, 10.0, 3);
    s.receivers[0].channels = arofdoubleM{45.0, -10.0, 3.0};
    s.receivers[1].channels = arofdoubleM{NoValue, 0.0, 3.0};
    // The uncorrected resistances (stored slot in polarizability mode).
    s.resObsAlt = arofdoubleM{2.0, 4.0};
    st.data.Sources = Asource{s};
    section.SetMesh({0, 1, 2}, {0, 1, 2}, {}, 5.0);
  }
  const source& Record() const { return st.data.Sources[0]; }
  MainState st;
  ModelSectionData section;
};

TEST_F(ChannelLoading, PhaseChannelRoundTrip) {
  ASSERT_TRUE(LoadChannel(st, section, 0));
  EXPECT_EQ(st.channels.ActiveChannel, 0);
  EXPECT_NEAR(Record().appObs[0], -100.0, 1e-9);  // -tan(45 deg) * 100
  EXPECT_EQ(Record().appObs[1], NoValue);         // no phase, no value
  // The corrected resistance follows from R and eta: 2 / (1 - (-100)/100) = 1.
  EXPECT_NEAR(Record().resObs[0], 1.0, 1e-9);

  st.data.Sources[0].appObs[1] = -17.6326980708;  // tan(10 deg) * -100
  ASSERT_TRUE(StoreChannel(st, section, 0));
  EXPECT_NEAR(Record().receivers[0].channels[0], 45.0, 1e-9);
  EXPECT_NEAR(Record().receivers[1].channels[0], 10.0, 1e-9);
  EXPECT_EQ(Record().receivers[0].channels[1], -10.0);  // other channels untouched
}

TEST_F(ChannelLoading, RefusedWhereTheModeDoesNotFit) {
  EXPECT_FALSE(LoadChannel(st, section, 2));  // an amplitude channel in polarizability mode
  EXPECT_FALSE(LoadChannel(st, section, -1));
  EXPECT_FALSE(LoadChannel(st, section, 3));
  st.view.ParamMode = 0;  // phases do not load as resistivities
  EXPECT_FALSE(LoadChannel(st, section, 0));
  EXPECT_FALSE(StoreChannel(st, section, 0));
  EXPECT_EQ(Record().appObs[0], NoValue);
  EXPECT_EQ(st.channels.ActiveChannel, -1);
  // Nothing to store while no reading holds a working value.
  st.view.ParamMode = 1;
  EXPECT_FALSE(StoreChannel(st, section, 1));
  EXPECT_EQ(Record().receivers[0].channels[1], -10.0);
}

TEST_F(ChannelLoading, ChannelModelReplacesOrResetsTheSectionModel) {
  section.ValueLayers[0][0][0] = 42.0;
  // A channel without its own model: the start value of the active parameter.
  ASSERT_TRUE(LoadChannel(st, section, 1));
  EXPECT_EQ(section.ValueLayers[0][0][0], 5.0);
  // "Next from previous" keeps the model.
  section.ValueLayers[0][1][1] = 42.0;
  st.channels.NextFromPrevious = true;
  ASSERT_TRUE(LoadChannel(st, section, 1));
  EXPECT_EQ(section.ValueLayers[0][1][1], 42.0);
  // A stored model of the section's size comes back with its channel; another size not.
  ASSERT_TRUE(StoreChannel(st, section, 1));
  section.ValueLayers[0][1][1] = 7.0;
  ASSERT_TRUE(LoadChannel(st, section, 1));
  EXPECT_EQ(section.ValueLayers[0][1][1], 42.0);
  st.raw.ChannelList[0].ChannelGrid = ararofdoubleM{arofdoubleM{1.0}};
  section.ValueLayers[0][1][1] = 7.0;
  ASSERT_TRUE(LoadChannel(st, section, 0));
  EXPECT_EQ(section.ValueLayers[0][1][1], 7.0);
}

TEST(ChannelLoadingResistivity, SetsOneMemberAndCompletesTheOther) {
  MainState st;
  st.flags.HasData = true;
  st.raw.ChannelList = arofchannelM{Channel(0), Channel(1)};
  source s = RecordWithReceivers(1, 4.0, 2);
  s.receivers[0].channels = arofdoubleM{100.0, 2.0};
  st.data.Sources = Asource{s};
  ModelSectionData section;
  ASSERT_TRUE(LoadChannel(st, section, 0));
  EXPECT_EQ(st.data.Sources[0].appObs[0], 100.0);
  EXPECT_EQ(st.data.Sources[0].resObs[0], 25.0);  // rho_a / K
  ASSERT_TRUE(LoadChannel(st, section, 1));
  EXPECT_EQ(st.data.Sources[0].resObs[0], 2.0);
  EXPECT_EQ(st.data.Sources[0].appObs[0], 8.0);  // K R
}

}  // namespace
}  // namespace qv
