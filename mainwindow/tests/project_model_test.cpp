// The model block: model slots, the layered model of old versions.

#include <gtest/gtest.h>

#include "dataio/data_table_reader.h"
#include "mainwindow/tests/project_old_layout.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::FilledLayer;
using testing::Project;
using testing::ToBytes;
using testing::ToReals;

class ProjectModel : public testing::ProjectFileTest {};

// A slot that was never stored is written with empty arrays (and its coefficient and
// an empty layer list) and reads back empty; the five slots have no count.
TEST_F(ProjectModel, EmptySlots) {
  const std::vector<double> reals = ToReals(Project(MainState{}));
  const std::size_t slots = testing::BlocksOf(MainState{}).model + 13;
  for (std::size_t i = 0; i < 5; ++i) {
    std::vector<double> expected(10, 0.0);
    expected[8] = 1.0;  // "Topo coefficient"
    EXPECT_EQ(
        std::vector<double>(reals.begin() + slots + 10 * i, reals.begin() + slots + 10 * (i + 1)),
        expected)
        << i;
  }
  MainState st = testing::FilledState("slots");
  ASSERT_FALSE(st.ModelSlots[1].IsEmpty());
  st.ModelSlots[1].fixed = ararofboolM{arofboolM{true, true}, arofboolM{true, true}};
  ASSERT_EQ(OpenProjectB(st, Write("e.qvd", ToBytes(reals))), readresult::Project);
  for (const buffrec& slot : st.ModelSlots) {
    EXPECT_TRUE(slot.IsEmpty());
    EXPECT_TRUE(slot.rho.IsEmpty());
    EXPECT_TRUE(slot.xNodeFixed.IsEmpty());
    EXPECT_TRUE(slot.fixed.IsEmpty());  // not in the file: nothing stays
    EXPECT_TRUE(slot.layers.IsEmpty());
  }
}

// Before 126 a file has no layered model: the section's is emptied, the slots keep
// theirs, the layered window its start model.
TEST_F(ProjectModel, LayeredModelOfOldVersions) {
  const std::vector<double> empty = ToReals(Project(MainState{}));
  for (const int version : {125, 126}) {
    SCOPED_TRACE(version);
    MainState st;
    st.modelSection.Layers = alayers{FilledLayer(1.0)};
    st.ModelSlots[3].layers = alayers{FilledLayer(2.0)};
    const alayers slotLayers = st.ModelSlots[3].layers;
    st.kept.models.layered.StartThickness = 9.0;
    ASSERT_EQ(OpenProjectB(st, Write("l.qvd", ToBytes(testing::OldLayout(empty, version)))),
              readresult::Project);
    EXPECT_TRUE(st.modelSection.Layers.IsEmpty());
    EXPECT_EQ(st.ModelSlots[3].layers.SharesWith(slotLayers), version < 126);
    EXPECT_EQ(st.kept.models.layered.StartThickness, version < 126 ? 9.0 : 2.0);
  }
}

// Before 132 a layer has no lists of locks.
TEST_F(ProjectModel, LayersWithoutLocksBefore132) {
  MainState st;
  layer l = FilledLayer(5.0);
  l.BoundaryFixed = arofboolM();
  for (arofboolM& locks : l.ValueFixed) locks = arofboolM();
  st.modelSection.Layers = alayers{l};
  st.kept.models.layered.StartThickness = 4.5;
  RealWriter out;
  WriteModelBlock(out, st);
  std::vector<double> reals = ToReals(out.Buffer());
  // The section's layer: its count at 63, the first word, four reals of boundary after
  // its count, the empty locks, the real and the pair, then per kind a value array of
  // one, the empty locks and the pair.
  const std::size_t first = 64;
  ASSERT_EQ(reals[first + 1], 2.0);
  std::vector<std::size_t> locks{first + 6};
  for (std::size_t k = 0; k < 6; ++k) locks.push_back(first + 12 + 5 * k);
  for (auto it = locks.rbegin(); it != locks.rend(); ++it) {
    ASSERT_EQ(reals[*it], 0.0);
    reals.erase(reals.begin() + static_cast<long>(*it));
  }
  const std::vector<unsigned char> bytes = ToBytes(reals);
  RealReader in(bytes.data(), bytes.size());
  ProjectReadContext context;
  context.version = 131;
  MainState read;
  ReadModelBlock(in, read, context);
  EXPECT_EQ(in.RealsLeft(), 0u);
  ASSERT_EQ(read.modelSection.Layers.Length(), 1);
  const layer& r = read.modelSection.Layers[0];
  EXPECT_EQ(r.Boundary[1].im, l.Boundary[1].im);
  EXPECT_EQ(r.Values[5][0], l.Values[5][0]);
  EXPECT_EQ(r.Thickness, l.Thickness);
  EXPECT_EQ(r.BoundaryMin, l.BoundaryMin);
  EXPECT_EQ(r.BoundaryMax, l.BoundaryMax);
  for (int k = 0; k < LayerParameterKinds; ++k) {
    EXPECT_EQ(r.ParLimits[k].re, l.ParLimits[k].re);
    EXPECT_EQ(r.ParLimits[k].im, l.ParLimits[k].im);
  }
  EXPECT_TRUE(r.BoundaryFixed.IsEmpty());
  EXPECT_EQ(read.kept.models.layered.StartThickness, 4.5);
}

}  // namespace
}  // namespace qv
