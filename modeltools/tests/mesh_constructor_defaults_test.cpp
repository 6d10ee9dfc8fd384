/*
 * Checks how MeshConstructorDefaults fills a MeshConstructorState from electrode positions and
 * level depths. With Auto set it works out the layers itself, using pseudo-depths where they are
 * usable; otherwise it takes them from the section's nodes. When the input gives no mesh it
 * returns false and the state keeps its values. The fixture collects messages, so the tests can
 * also count the reported faults.
 */
#include "modeltools/mesh_constructor_defaults.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/messages.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Routes messages into messages_ during each test. TearDown must put the previous handler back,
// because messages_ is destroyed with the fixture and the installed pointer would outlive it.
class MeshDefaults : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = platform::InstallMessageHandler(&messages_); }
  void TearDown() override { platform::InstallMessageHandler(previous_); }
  platform::ScriptedMessages messages_;
  platform::MessageHandler* previous_ = nullptr;
};

TEST_F(MeshDefaults, NoLevelDepthsLeaveTheMesh) {
  MeshDefaultsInput in;
  in.Auto = true;
  in.ElectrodePositions = {0, 1, 2};
  MeshConstructorState s;
  // 7 is a marker value that shows whether a failed call wrote to the state.
  s.LayerCount = 7;
  EXPECT_FALSE(MeshConstructorDefaults(in, s));
  EXPECT_EQ(s.LayerCount, 7);
  EXPECT_TRUE(s.ElectrodeX.empty());
}

TEST_F(MeshDefaults, OneBoreholeColumnSpansAFifthOfItsDepth) {
  MeshDefaultsInput in;
  in.Auto = true;
  in.BoreholeSurvey = true;
  in.ElectrodePositions = {5};
  in.FreeElectrodeDepths = {2, 10, 6};
  in.LevelDepths = {1, 2, 3};
  in.LevelCount = 3;
  MeshConstructorState s;
  ASSERT_TRUE(MeshConstructorDefaults(in, s));
  // The deepest electrode is at 10, although it is not last in the list; a fifth of that is 2,
  // which puts one position on each side of 5, at 3 and 7.
  EXPECT_THAT(s.ElectrodeX, ElementsAre(3, 5, 7));
  EXPECT_EQ(s.MinCellsBetweenElectrodes, 10);
  // No pseudo-depths: 15 layers (the least) reaching 0.4 of the deepest level.
  EXPECT_EQ(s.LayerCount, 15);
  EXPECT_EQ(s.ThicknessFactor, 1.1);
}

TEST_F(MeshDefaults, LayerCountFollowsTheLevelsWithinBounds) {
  MeshDefaultsInput in;
  in.Auto = true;
  in.ElectrodePositions = {0, 1, 2, 3};
  in.LevelDepths = {1, 5, 10};
  // 12 levels give a count between the bounds, while 2 and 40 run into the least, 15, and the
  // most, 30.
  for (const auto& [levels, expected] : {std::pair{2, 15}, std::pair{12, 18}, std::pair{40, 30}}) {
    in.LevelCount = levels;
    MeshConstructorState s;
    ASSERT_TRUE(MeshConstructorDefaults(in, s));
    EXPECT_EQ(s.LayerCount, expected) << levels;
    EXPECT_EQ(s.DoubledLayerCount, 2 * expected);
    // The layers reach 0.4 of the deepest level.
    double bottom = 0.0, thickness = s.FirstLayerHeight;
    // Each layer is 1.1 times as thick as the one above; the sum must be 0.4 * 10 = 4.
    for (int k = 0; k < s.LayerCount; ++k, thickness *= 1.1) bottom += thickness;
    EXPECT_NEAR(bottom, 4.0, 1e-9);
  }
  // With pseudo-depths the factor is fitted and the mesh reaches 1.5 times the deepest.
  in.MinPseudoDepth = 0.5;
  in.MaxPseudoDepth = 10;
  MeshConstructorState s;
  ASSERT_TRUE(MeshConstructorDefaults(in, s));
  EXPECT_GE(s.ThicknessFactor, 1.05);
  EXPECT_LT(s.ThicknessFactor, 1.15);
  // 1.5 times the deepest pseudo-depth of 10 gives 15.
  EXPECT_EQ(s.MaxDepth, 15.0);

  // A first pseudo-depth of 0 fits no layers: the layers then follow the levels.
  in.MinPseudoDepth = 0.0;
  MeshConstructorState zero;
  ASSERT_TRUE(MeshConstructorDefaults(in, zero));
  EXPECT_GT(zero.FirstLayerHeight, 0.0);
  EXPECT_EQ(zero.ThicknessFactor, 1.1);
  // The factor 1.5 does not apply on this path, so the depth is 10 and not 15.
  EXPECT_EQ(zero.MaxDepth, 10.0);
}

TEST_F(MeshDefaults, FromTheSectionAndItsFaults) {
  MeshDefaultsInput in;
  // Auto is not set here, so the mesh comes from the section's nodes.
  in.ElectrodePositions = {0, 1, 2, 3, 4};
  in.LevelDepths = {1, 2};
  in.SectionXNodes = {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4};
  in.SectionZNodes = {0, 1, 2.5, 4.5};
  MeshConstructorState s;
  ASSERT_TRUE(MeshConstructorDefaults(in, s));
  // Four depth nodes bound three layers, with thicknesses 1, 1.5 and 2. The expected factor equals
  // the second over the first, 1.5 / 1, and not the third over the second, about 1.33.
  EXPECT_EQ(s.LayerCount, 3);
  EXPECT_EQ(s.FirstLayerHeight, 1.0);
  EXPECT_EQ(s.ThicknessFactor, 1.5);
  EXPECT_EQ(s.MinCellsBetweenElectrodes, 1);  // round(9 / 5) - 1
  EXPECT_TRUE(s.RegularHorizontal);           // 9 is no multiple of 5
  EXPECT_TRUE(messages_.Messages().empty());

  // A zero first depth would divide by zero; too few depth nodes or electrode
  // positions give no mesh either.
  for (const auto& [x, z, p] :
       {std::tuple{in.SectionXNodes, std::vector<double>{0, 0, 1}, in.ElectrodePositions},
        std::tuple{in.SectionXNodes, std::vector<double>{0, 1}, in.ElectrodePositions},
        std::tuple{in.SectionXNodes, in.SectionZNodes, std::vector<double>{2}}}) {
    // Each case spoils one input and keeps the others valid, so the failure can be traced to that
    // input.
    MeshDefaultsInput bad = in;
    bad.SectionXNodes = x;
    bad.SectionZNodes = z;
    bad.ElectrodePositions = p;
    MeshConstructorState untouched;
    EXPECT_FALSE(MeshConstructorDefaults(bad, untouched));
    EXPECT_EQ(untouched.LayerCount, MeshConstructorState{}.LayerCount);
  }
  // Each of the three faulty inputs reports one message; the successful call before them reported
  // none.
  EXPECT_EQ(messages_.Messages().size(), 3u);
}

}  // namespace
}  // namespace qv
