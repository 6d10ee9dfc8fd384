/*
 * Tests the slots that keep copies of a section's model. StoreModelSlot asks for a name and copies
 * mesh, grids, bounds and flags out of the section; RestoreModelSlot rebuilds the section from
 * them, with the topography passed in again. The parameter mode given to each call decides which
 * of the section's two grids is resistivity and which polarizability. Two small helpers for point
 * lists are tested at the end.
 */
#include "mainwindow/model_slot_copies.h"

#include "dataio/point_sets.h"
#include "numeric/array_helpers.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A section of 3 x 2 cells under a sloping surface, with a second parameter.
class ModelSlots : public ::testing::Test {
 protected:
  ModelSlots() {
    section.HasOtherParameter = true;
    section.TopoDecay = 0.5;
    section.SetMesh({0, 10, 20, 30}, {0, 5, 12}, topography, 100.0);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 2; ++r) {
        // The two grids differ in every cell, so a mix-up of grids or cells shows: cell (2, 1)
        // holds 31 in the working grid and 2.5 in the other.
        section.ValueLayers[0][c][r] = 10.0 * (c + 1) + r;
        section.OtherValues[c][r] = c + 0.5 * r;
        section.Bounds[c][r] = {1.0 + c, 500.0 + r};
      }
    section.Fixed[1][0] = true;
  }
  const arofcomplexM topography{{0, 50}, {30, 44}};
  ModelSlotArray slots;
  ModelSectionData section;
  platform::ScriptedMessages messages;
  // Must be declared after messages, which it refers to: members are built in this order and
  // destroyed in reverse, so the handler is removed while its target still exists.
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(ModelSlots, StoreChangeRestoreGivesTheOriginalModel) {
  NameModelSlots(slots, 0);
  const ararofdoubleM before = CopyDoubleMatrix(section.ValueLayers[0]);
  const ararofdoubleM otherBefore = CopyDoubleMatrix(section.OtherValues);
  section.XNodeFixed = arofboolM{true, false, true, false};  // electrode nodes
  // The answer has to be queued before the store, which asks for the name while it runs.
  messages.InputNext("Start");
  StoreModelSlot(slots, 2, section, 0);
  EXPECT_EQ(slots[2].name, "Start");
  EXPECT_EQ(slots[2].rho.Length(), 3);

  // The model changes: other cells, another mesh.
  section.ValueLayers[0][2][1] = 1.0;
  section.OtherValues[0][0] = 9.0;
  section.Fixed[1][0] = false;
  section.TopoDecay = 2.0;
  section.XNodeFixed = arofboolM{false, true, false};
  // The mesh shrinks to 2 x 1 cells, so the restore has to bring back the nodes and the array
  // sizes as well as the values.
  section.SetMesh({0, 15, 30}, {0, 8}, topography, 3.0);

  ASSERT_TRUE(RestoreModelSlot(slots, 2, section, 0, topography));
  ASSERT_EQ(section.XNodes.Length(), 4);
  ASSERT_EQ(section.LastColumn, 2);
  ASSERT_EQ(section.LastRow, 1);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) {
      EXPECT_EQ(section.ValueLayers[0][c][r], before[c][r]) << c << r;
      EXPECT_EQ(section.OtherValues[c][r], otherBefore[c][r]) << c << r;
      EXPECT_EQ(section.Bounds[c][r].im, 500.0 + r);
    }
  EXPECT_TRUE(section.Fixed[1][0]);
  EXPECT_EQ(section.XNodeFixed.ToVector(), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(section.TopoDecay, 0.5);
  // The slot keeps its own copy: the section's edits do not reach it.
  section.ValueLayers[0][0][0] = -1.0;
  EXPECT_EQ(slots[2].rho[0][0], before[0][0]);
}

TEST_F(ModelSlots, ParameterModeDecidesWhichGridIsWhich) {
  messages.InputNext(std::nullopt);  // a cancelled name keeps the slot's name
  slots[0].name = "Model 1";
  StoreModelSlot(slots, 0, section, 1);
  EXPECT_EQ(slots[0].name, "Model 1");
  EXPECT_EQ(slots[0].eta[2][0], 30.0);  // the working grid was the polarizability
  EXPECT_EQ(slots[0].rho[2][0], 2.0);
  // Restored in resistivity mode, the resistivity comes back into the working grid.
  ASSERT_TRUE(RestoreModelSlot(slots, 0, section, 0, topography));
  EXPECT_EQ(section.ValueLayers[0][2][0], 2.0);
  EXPECT_EQ(section.OtherValues[2][0], 30.0);
}

TEST_F(ModelSlots, NothingForEmptySlotsOrSectionsOrBadNumbers) {
  EXPECT_FALSE(RestoreModelSlot(slots, 1, section, 0, topography));
  // The slots are numbered 0 to 4, so 5 is the first number past the end.
  EXPECT_FALSE(RestoreModelSlot(slots, 5, section, 0, topography));
  StoreModelSlot(slots, -1, section, 0);
  StoreModelSlot(slots, 5, section, 0);
  ModelSectionData empty;
  // A section without a mesh is turned down before the name prompt, as the empty log below
  // confirms.
  StoreModelSlot(slots, 1, empty, 0);
  for (const buffrec& slot : slots) EXPECT_TRUE(slot.IsEmpty());
  EXPECT_TRUE(messages.Log().empty());  // no name was asked

  StoreModelSlot(slots, 3, section, 0);
  EXPECT_FALSE(slots[3].IsEmpty());
  ClearModelSlots(slots);
  EXPECT_TRUE(slots[3].IsEmpty());
}

TEST(ModelSlotNames, ByLanguage) {
  ModelSlotArray slots;
  NameModelSlots(slots, 0);
  EXPECT_EQ(slots[0].name, "Model 1");
  EXPECT_EQ(slots[4].name, "Model 5");
  // The language changes the word only; the number is still the index plus one.
  NameModelSlots(slots, 1);
  EXPECT_EQ(slots[2].name, "\u042F\u0447\u0435\u0439\u043A\u0430 3");
}

TEST(AddUniquePair, Tolerance) {
  arofcomplexM list;
  AddUniquePair(list, {1.0, 10.0}, 0.1);
  // Only the first components are compared: 1.05 is 0.05 from 1.0 and is dropped, while 1.2 is 0.2
  // away and is kept. The 30.0 in second place below shows that the pair with 20.0 never got in.
  AddUniquePair(list, {1.05, 20.0}, 0.1);  // too close to 1.0
  AddUniquePair(list, {1.2, 30.0}, 0.1);
  AddUniquePair(list, {NoValue, 40.0}, 0.1);  // no value
  ASSERT_EQ(list.Length(), 2);
  EXPECT_EQ(list[1].im, 30.0);
  Points points{{1, 2}, {3, 4}};
  Points copy = CopyPoints(points);
  copy[0].x = 9;
  EXPECT_EQ(points[0].x, 1);
}

}  // namespace
}  // namespace qv
