#include "mainwindow/mesh_constructor_driver.h"

#include <gtest/gtest.h>

#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// A survey of electrodes at 0 .. 10 by 2 with pseudo-depths 1 .. 6 and a section of
// x nodes 0 .. 10 by 1 over depths 0, 0.5, 1.1, 1.8.
class MeshConstructorDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    st.lists.ElectrodeXPositions = arofdoubleM{0, 2, 4, 6, 8, 10};
    st.lists.SpacingLevels = arofdoubleM{2, 4, 6};
    st.lists.PseudoDepthMin = 1.0;
    st.lists.PseudoDepthMax = 6.0;
    st.startModel.StartResistivity = 42.0;
    section.SetMesh(arofdoubleM{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, arofdoubleM{0, 0.5, 1.1, 1.8},
                    arofcomplexM(), 10.0);
  }
  MainState st;
  ModelSectionData section;
};

TEST_F(MeshConstructorDriver, WithoutLevelDepthsNothingIsBuilt) {
  st.lists.PseudoDepthMax = NoValue;
  EXPECT_FALSE(PrepareMeshConstruction(st, section, true));
  EXPECT_FALSE(PrepareMeshConstruction(st, section, false));
  EXPECT_EQ(section.ZNodes.Length(), 4);
}

TEST_F(MeshConstructorDriver, AnEditStartsFromTheSectionAndKeepsWhatWasNotEdited) {
  ASSERT_TRUE(PrepareMeshConstruction(st, section, false));
  const MeshConstructorState& m = st.meshConstructor;
  EXPECT_EQ(m.LayerCount, 3);
  EXPECT_EQ(m.FirstLayerHeight, 0.5);
  EXPECT_NEAR(m.ThicknessFactor, 1.2, 1e-12);  // (z2 - z1) / z1
  EXPECT_EQ(m.MinCellsBetweenElectrodes, 1);   // round(11 / 6) - 1
  EXPECT_TRUE(m.RegularHorizontal);            // 11 nodes are no multiple of 6
  EXPECT_EQ(m.MaxDepth, 6.0);
  EXPECT_EQ(m.StartResistivity, 42.0);

  st.meshConstructor.XNodes = {0, 5, 10};
  st.meshConstructor.ZNodes = {0, 1, 3, 7};
  st.meshConstructor.VerticalEdited = true;
  ASSERT_TRUE(ApplyMeshConstruction(st, section, false));
  EXPECT_EQ(section.XNodes.Length(), 11);  // not edited: the section's own
  EXPECT_EQ(section.ZNodes.ToVector(), (std::vector<double>{0, 1, 3, 7}));
  EXPECT_EQ(section.ValueLayers[0][3][1], 42.0);
  EXPECT_TRUE(st.flags.ModelChanged);
  EXPECT_TRUE(st.meshConstructor.MeshSettingsKept);

  // The next run restores the kept line and clears the edited flags.
  st.meshConstructor.MeshSettingsText = "1.3 2 12 8 16 0 0 50 123456789 123456789 0 1 1 8";
  ASSERT_TRUE(PrepareMeshConstruction(st, section, false));
  EXPECT_EQ(m.ThicknessFactor, 1.3);
  EXPECT_EQ(m.LayerCount, 8);
  EXPECT_FALSE(m.VerticalEdited);
  EXPECT_EQ(m.ElectrodeX, (std::vector<double>{0, 2, 4, 6, 8, 10}));
}

TEST_F(MeshConstructorDriver, ANewMeshTakesTheConstructorsNodes) {
  ASSERT_TRUE(PrepareMeshConstruction(st, section, true));
  EXPECT_EQ(st.meshConstructor.MaxDepth, 9.0);  // 1.5 times the deepest pseudo-depth
  st.meshConstructor.XNodes = {0, 5, 10};
  st.meshConstructor.ZNodes = {0, 1, 3};
  st.meshConstructor.ElectrodeNodeFlags = {true, false, true};
  ASSERT_TRUE(ApplyMeshConstruction(st, section, true));
  EXPECT_EQ(section.XNodes.ToVector(), (std::vector<double>{0, 5, 10}));
  EXPECT_EQ(section.XNodeFixed.ToVector(), (std::vector<bool>{true, false, true}));
  // Without nodes there is nothing to lay.
  st.meshConstructor.ZNodes = {0};
  EXPECT_FALSE(ApplyMeshConstruction(st, section, true));
}

// A new line (not kept) starts from its own ends: the fields and the step the window
// last showed for another line do not carry over.
TEST_F(MeshConstructorDriver, ANewLineStartsFromItsOwnEnds) {
  st.meshConstructor.MinimumText = "0";
  st.meshConstructor.MaximumText = "4";
  st.meshConstructor.XStep = 0.5;
  ASSERT_TRUE(PrepareMeshConstruction(st, section, true));
  EXPECT_EQ(st.meshConstructor.MinimumText, "0");
  EXPECT_EQ(st.meshConstructor.MaximumText, "10");
  EXPECT_EQ(st.meshConstructor.XStep, NoValue);
}

}  // namespace
}  // namespace qv
