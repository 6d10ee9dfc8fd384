/*
 * Checks the settings text in both directions: a filled state and its node lists are written out
 * and read back, and damaged texts are read into a default state. The reader returns the node
 * lists with a Usable flag and fills the state passed by reference, so both results are tested. A
 * text with unusable nodes must still leave the state's fields inside their limits.
 */
#include "modeltools/mesh_settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(MeshSettingsFile, WrittenFileReadsBack) {
  MeshConstructorState s;
  s.ThicknessFactor = 1.1;
  s.FirstLayerHeight = 0.5;
  s.LayerCount = 12;
  s.MinCellsBetweenElectrodes = 2;
  s.XStep = 2.5;
  s.RegularNodeCount = 60;
  s.InElec = true;
  const std::string text = MeshSettingsFileText(s, {0, 1.25, 2.5}, {0, 0.5, 1.05, 1.655});
  // A zero node is written as a bare 0 and other nodes with five decimals, so test nodes need at
  // most five decimals to compare equal after reading.
  EXPECT_THAT(text, HasSubstr("X 0 1.25000 2.50000\nZ 0 0.50000 1.05000 1.65500\n"));
  // Fifteen significant digits are enough for 1.1 to come back as exactly the same double, which
  // the EXPECT_EQ below relies on.
  EXPECT_THAT(text, HasSubstr(" 1.10000000000000E+0000"));

  MeshConstructorState back;
  const MeshSettingsFileNodes nodes = ReadMeshSettingsFileText(text, back);
  EXPECT_TRUE(nodes.Usable);
  EXPECT_THAT(nodes.ZNodes, ElementsAre(0, 0.5, 1.05, 1.655));
  EXPECT_EQ(back.ThicknessFactor, 1.1);
  EXPECT_EQ(back.FirstLayerHeight, 0.5);
  EXPECT_EQ(back.LayerCount, 12);
  EXPECT_EQ(back.MinCellsBetweenElectrodes, 2);
  EXPECT_EQ(back.XStep, 2.5);
  // ZStep was not assigned above, so the reader must hand back NoValue instead of a step.
  EXPECT_EQ(back.ZStep, NoValue);
  EXPECT_EQ(back.RegularNodeCount, 60);
  EXPECT_TRUE(back.InElec);
}

TEST(MeshSettingsFile, HostileFilesLeaveEveryFieldInRange) {
  const char* texts[] = {
      "",
      "X 1 2\nZ 0 1 2\n",
      "X a b c\r\nZ 0 1 2 3\r\nnan nan nan nan nan nan nan nan\r\n",
      "X 0 1 2\nZ 0 1 2\n0 0 0 0 0 0 0 0 0 0 0 0\n",
      "X 0 1 2\nZ 0 1 2\n1e9 1e9 1e9 1e9 1e-9 1e-9 1e9 1e9 1e9 1e9 1e9 1e9\n",
      "X 0 1 2\nZ 0 1 2\n-1 -1 -1 -1 -1 -1 -1\n",
      "X 0 1 2\nZ 0 1 2\n1.1 1 5\n",
      "\n\n\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    MeshConstructorState s;
    const MeshSettingsFileNodes nodes = ReadMeshSettingsFileText(text, s);
    // Usable promises at least three nodes on both axes.
    EXPECT_TRUE(!nodes.Usable || (nodes.XNodes.size() >= 3 && nodes.ZNodes.size() >= 3));
    EXPECT_GE(s.ThicknessFactor, kMinThicknessFactor);
    EXPECT_LE(s.ThicknessFactor, kMaxThicknessFactor);
    EXPECT_GE(s.FirstLayerHeight, kMinFirstLayerHeight);
    EXPECT_GE(s.LayerCount, kMinLayerCount);
    EXPECT_LE(s.LayerCount, kMaxLayerCount);
    EXPECT_GE(s.MinCellsBetweenElectrodes, 0);
    EXPECT_LE(s.MinCellsBetweenElectrodes, kMaxMinCells);
    EXPECT_GE(s.RegularNodeCount, kMinRegularNodeCount);
    EXPECT_TRUE(s.XStep == NoValue || (s.XStep >= kMinXStep && s.XStep <= kMaxXStep));
    EXPECT_TRUE(s.ZStep == NoValue || (s.ZStep >= kMinZStep && s.ZStep <= kMaxZStep));
  }
  // X has two nodes and Z three: one short axis is enough to reject the nodes.
  MeshConstructorState s;
  EXPECT_FALSE(ReadMeshSettingsFileText("X 1 2\nZ 0 1 2\n", s).Usable);
}

}  // namespace
}  // namespace qv
