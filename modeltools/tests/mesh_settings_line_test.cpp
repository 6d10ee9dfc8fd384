/*
 * Tests the one-line form of the mesh settings: MeshSettingsText joins the fields with spaces, and
 * ApplyMeshSettingsText parses such a line into an existing state. The electrode list itself is
 * not in the line, only its two ends as text, so a test must fill ElectrodeX before applying one.
 * Bad lines are followed through to the node builders, because an odd step or end value would show
 * its effect there.
 */
#include "modeltools/mesh_settings_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "modeltools/mesh_nodes.h"

namespace qv {
namespace {

// ZStep is left unset on purpose: it appears in the expected line as 123456789, the tenth field,
// and must be read back as NoValue.
MeshConstructorState Typical() {
  MeshConstructorState s;
  s.ThicknessFactor = 1.123;
  s.FirstLayerHeight = 0.75;
  s.MaxDepth = 42.5;
  s.LayerCount = 17;
  s.DoubledLayerCount = 34;
  s.MinCellsBetweenElectrodes = 2;
  s.RegularByCount = false;
  s.RegularNodeCount = 80;
  s.XStep = 2.5;
  s.InElec = true;
  s.RegularHorizontal = true;
  s.RegularVertical = false;
  s.MinimumText = "0";
  s.MaximumText = "47.5";
  s.ElectrodeX = {0, 2.5, 47.5};
  s.MaxAdditionalNumber = 7;
  return s;
}

TEST(MeshSettingsLine, WriteReadWriteIsIdentical) {
  const MeshConstructorState s = Typical();
  const std::string line = MeshSettingsText(s);
  EXPECT_EQ(line, "1.123 0.75 42.5 17 34 2 0 80 2.5 123456789 1 1 0 17 0 47.5 7");
  MeshConstructorState back;
  // The line carries the ends 0 and 47.5 but not the middle electrode, so the list is copied
  // before the line is applied.
  back.ElectrodeX = s.ElectrodeX;
  ApplyMeshSettingsText(line, back);
  EXPECT_EQ(MeshSettingsText(back), line);
  EXPECT_EQ(back.ZStep, NoValue);
  EXPECT_EQ(back.MaxAdditionalNumber, 7);
  EXPECT_EQ(back.ElectrodeX.back(), 47.5);
}

TEST(MeshSettingsLine, TypedEndsMoveTheElectrodeEnds) {
  MeshConstructorState s;
  s.ElectrodeX = {0, 1, 2};
  // Fields 15 and 16 are the typed ends: -3 replaces the first position 0, and 8.5 replaces the
  // last position 2.
  ApplyMeshSettingsText("1.1 1 10 15 30 1 0 50 123456789 123456789 0 1 1 15 -3 8.5 5", s);
  EXPECT_EQ(s.ElectrodeX.front(), -3.0);
  EXPECT_EQ(s.ElectrodeX.back(), 8.5);
  EXPECT_EQ(s.MinimumText, "-3");
}

TEST(MeshSettingsLine, HostileLinesLeaveEveryFieldInRange) {
  // Covers values that are not numbers, too small, too large or beyond the range of a double, a
  // short line with tabs, and paths in field 17, where the first test has MaxAdditionalNumber.
  const char* lines[] = {
      "nan nan nan nan nan nan nan nan nan nan nan nan nan nan nan nan nan nan",
      "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
      "1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9 1e9",
      "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1",
      "1e308 -1e308 inf -inf 1e-9 1e-9 x y 1e-9 1e-9 2 2 2 1 1e400 -1e400 /etc/passwd 99",
      "\t 1.1\t\t2   ",
      "1.1 1 10 15 30 1 0 1 0 1e-9 0 1 1 15 0 4 /tmp/planted_settings.txt",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    MeshConstructorState s;
    // State and electrodes are rebuilt for each line, since applying a line can overwrite the end
    // positions and would affect the next round.
    s.ElectrodeX = {0, 1, 2, 3, 4};
    ApplyMeshSettingsText(line, s);
    EXPECT_GE(s.ThicknessFactor, kMinThicknessFactor);
    EXPECT_LE(s.ThicknessFactor, kMaxThicknessFactor);
    EXPECT_GE(s.FirstLayerHeight, kMinFirstLayerHeight);
    EXPECT_LE(s.FirstLayerHeight, kMaxFirstLayerHeight);
    // MaxDepth is only required to be finite, not to lie within limits.
    EXPECT_TRUE(std::isfinite(s.MaxDepth));
    EXPECT_GE(s.LayerCount, kMinLayerCount);
    EXPECT_LE(s.LayerCount, kMaxLayerCount);
    EXPECT_GE(s.MinCellsBetweenElectrodes, 0);
    EXPECT_LE(s.MinCellsBetweenElectrodes, kMaxMinCells);
    EXPECT_GE(s.RegularNodeCount, kMinRegularNodeCount);
    EXPECT_LE(s.RegularNodeCount, kMaxRegularNodeCount);
    EXPECT_TRUE(s.XStep == NoValue || (s.XStep >= kMinXStep && s.XStep <= kMaxXStep));
    EXPECT_TRUE(s.ZStep == NoValue || (s.ZStep >= kMinZStep && s.ZStep <= kMaxZStep));
    EXPECT_GE(s.MaxAdditionalNumber, 0);
    EXPECT_LE(s.MaxAdditionalNumber, kMaxAdditionalLimit);
    // A path inside the line must not be taken over as the settings file name.
    EXPECT_TRUE(s.SettingsFileName.empty());
    for (const double x : s.ElectrodeX) EXPECT_TRUE(std::isfinite(x));
    // And the nodes built on them stay few and finite.
    const HorizontalNodes h = BuildHorizontalNodes(s, {0, 1, 2, 3, 4}, false);
    // The node count depends on the settings, so an accepted step of 1e-9 could ask for billions
    // of nodes; the cap catches that.
    EXPECT_LE(h.XNodes.size(), 100000u);
    for (const double x : h.XNodes) EXPECT_TRUE(std::isfinite(x));
    const std::vector<double> z = BuildVerticalNodes(s, {2, 6}, false);
    EXPECT_LE(z.size(), 100000u);
    for (const double d : z) EXPECT_TRUE(std::isfinite(d));
  }
}

}  // namespace
}  // namespace qv
