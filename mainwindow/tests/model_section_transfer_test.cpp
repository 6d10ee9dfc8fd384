#include "mainwindow/model_section_transfer.h"

#include <gtest/gtest.h>

#include "numeric/array_helpers.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// The window hands its section's model to the state before a save and takes it back
// after a read: a section of 3 x 2 cells under a sloping surface, with a second
// parameter, fixed cells, electrode nodes and a layered model.
class ModelSectionTransfer : public ::testing::Test {
 protected:
  ModelSectionTransfer() {
    state.raw.TopoPoints = arofcomplexM{{0, 50}, {30, 44}};
    state.frame.TopographyShift = 50.0;
    section.HasOtherParameter = true;
    section.TopoDecay = 0.5;
    section.XNodeFixed = arofboolM{true, false, false, true};
    section.ReferenceElevation = state.frame.TopographyShift;  // as the window lays it
    section.SetMesh({0, 10, 20, 30}, {0, 5, 12}, state.raw.TopoPoints, 100.0);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 2; ++r) {
        section.ValueLayers[0][c][r] = 10.0 * (c + 1) + r;
        section.OtherValues[c][r] = c + 0.5 * r;
        section.Bounds[c][r] = {1.0 + c, 500.0 + r};
      }
    section.Fixed[2][1] = true;
    section.ScaleMin = 3.0;
    section.ScaleMax = 300.0;
    layer top, bottom;
    for (layer* l : {&top, &bottom}) {
      l->Boundary = arofcomplexM{{0, 2}, {30, 3}};
      l->ParNodeCount = 1;
      for (arofdoubleM& v : l->Values) v = arofdoubleM{1.0};
    }
    top.Values[0] = arofdoubleM{55.0};
    section.Layers = alayers{top, bottom};
  }
  void TearDown() override {
    ParameterLowerLimit = 1e-6;
    ParameterUpperLimit = 1e9;
  }
  MainState state;
  ModelSectionData section;
};

TEST_F(ModelSectionTransfer, TakenModelComesBackInAnotherSection) {
  ParameterUpperLimit = 100.0;  // polarizability shown
  TakeModelSection(section, state);
  ParameterUpperLimit = 1e9;
  section.ValueLayers[0][0][0] = 1.0;  // taken as a copy
  ModelSectionData other;
  ApplyModelSection(state, other);
  ASSERT_EQ(other.LastColumn, 2);
  ASSERT_EQ(other.LastRow, 1);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) {
      if (c + r > 0) {
        EXPECT_EQ(other.ValueLayers[0][c][r], section.ValueLayers[0][c][r]);
      }
      EXPECT_EQ(other.OtherValues[c][r], section.OtherValues[c][r]);
      EXPECT_EQ(other.Bounds[c][r].re, section.Bounds[c][r].re);
      EXPECT_EQ(other.Fixed[c][r], c == 2 && r == 1);
    }
  EXPECT_EQ(other.ValueLayers[0][0][0], 10.0);
  EXPECT_EQ(other.XNodeFixed.ToVector(), (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(other.SurfaceDepth.ToVector(), section.SurfaceDepth.ToVector());
  EXPECT_EQ(other.MaxSurfaceDepth, section.MaxSurfaceDepth);
  EXPECT_EQ(other.HasTopography, section.HasTopography);
  EXPECT_EQ(other.TopoDecay, 0.5);
  EXPECT_EQ(other.HalfspaceValue, 100.0);
  EXPECT_EQ(other.ScaleMin, 3.0);
  EXPECT_EQ(other.ScaleMax, 300.0);
  EXPECT_EQ(other.ReferenceElevation, 50.0);
  // The extent reaches down under the surface (6 m below the reference elevation at
  // the right end), also in a section that had no mesh before.
  EXPECT_EQ(other.ZMin, 0.0);
  EXPECT_EQ(other.ZMax, 12.0 + 6.0);
  EXPECT_EQ(ParameterUpperLimit, 100.0);
  ASSERT_EQ(other.Layers.Length(), 2);
  EXPECT_EQ(other.Layers[0].Values[0][0], 55.0);
  EXPECT_FALSE(other.Layers.SharesWith(state.modelSection.Layers));
}

// Whatever a file held: a grid or a per-node list that does not fit the mesh is left
// out, a range that is no range is not taken, and without a mesh nothing happens.
TEST_F(ModelSectionTransfer, PartsThatDoNotFitAreLeftOut) {
  TakeModelSection(section, state);
  ModelSectionState& m = state.modelSection;
  m.Values = ararofdoubleM{arofdoubleM{1.0, 2.0}};                           // one column of three
  m.Fixed = ararofboolM{arofboolM{true}, arofboolM{true}, arofboolM{true}};  // rows short
  m.OtherBounds = ararofcomplexM{};
  m.XNodeFixed = arofboolM{true};
  m.SurfaceDepth = arofdoubleM{0.0};
  m.AllowedRange = complex{10.0, 1.0};
  ModelSectionData other;
  other.HasOtherParameter = true;
  ApplyModelSection(state, other);
  ASSERT_EQ(other.LastColumn, 2);
  EXPECT_EQ(other.ValueLayers[0][1][1], 100.0);  // the halfspace value
  EXPECT_FALSE(other.Fixed[0][0]);
  EXPECT_EQ(other.OtherBounds.Length(), 3);
  EXPECT_EQ(other.XNodeFixed.ToVector(), std::vector<bool>(4, false));
  EXPECT_EQ(other.SurfaceDepth.Length(), 4);
  EXPECT_EQ(ParameterLowerLimit, 1e-6);
  EXPECT_EQ(ParameterUpperLimit, 1e9);

  for (const arofdoubleM& nodes : {arofdoubleM{}, arofdoubleM{5.0}}) {
    m.XNodes = nodes;
    ModelSectionData none;
    ApplyModelSection(state, none);
    EXPECT_EQ(none.LastColumn, -1);
    EXPECT_TRUE(none.ValueLayers.IsEmpty());
  }
}

// A layered model from a file that breaks its invariants is refused with a message and
// never shown; layered mode then builds a new one.
TEST_F(ModelSectionTransfer, DamagedLayeredModelIsRefused) {
  TakeModelSection(section, state);
  const alayers good = state.modelSection.Layers;
  for (int damage = 0; damage < 3; ++damage) {
    alayers bad = CopyLayers(good);
    if (damage == 0) bad.SetLength(1);
    if (damage == 1) bad[1].Boundary = arofcomplexM{{0, 2}};
    if (damage == 2) bad[0].ParNodeCount = 4;
    state.modelSection.Layers = bad;
    platform::ScriptedMessages messages;
    platform::MessageHandler* previous = platform::InstallMessageHandler(&messages);
    ModelSectionData other;
    ApplyModelSection(state, other);
    platform::InstallMessageHandler(previous);
    EXPECT_TRUE(other.Layers.IsEmpty()) << damage;
    ASSERT_EQ(messages.Log().size(), 1u) << damage;
    EXPECT_NE(messages.Log()[0].text.find("layered model"), std::string::npos);
    EXPECT_EQ(other.LastColumn, 2);  // the rest of the model is taken
  }
}

}  // namespace
}  // namespace qv
