/*
 * Checks how the array settings reclassify, reposition and filter prepared records, and which
 * redraws follow. Each test adds rows of electrode positions and usually runs Prepare, then calls
 * a setter or a query on the shared state and reads the records, the lists or the call log of the
 * host. The log is emptied at each reading, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "dataprep/array_views.h"
#include "dataprep/record_geometry.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

class ArrayViewsTest : public PrepTest {
 protected:
  // Swapping the log out empties it, so each check sees only the calls made since the previous
  // one.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    calls.swap(host.calls);
    return calls;
  }
};

TEST_F(ArrayViewsTest, DataXModeReclassifiesFourElectrodeRecords) {
  Add(0, 10, 20, 60, 100);  // dipoles 10 and 40: undefined in "Auto"
  Add(0, 30, 10, 20, 100);  // Wenner
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 2);
  // The order of the sources is not assumed: the record with its second current electrode at 10 is
  // the one with the long potential dipole.
  const int longDipole = X(Src(0).bIndex) == 10 ? 0 : 1;
  EXPECT_EQ(Rec(longDipole, 0).arrayKind, arraykind::Undefined);

  SetDataXMode(st, host, dataxmode::ABOMN);
  EXPECT_EQ(Rec(longDipole, 0).arrayKind, arraykind::DipoleDipoleF);
  // The Wenner record must keep its kind, so the mode may not turn every four-electrode record
  // into a dipole-dipole.
  EXPECT_EQ(Rec(1 - longDipole, 0).arrayKind, arraykind::Symmetric);
  EXPECT_TRUE(st.lists.ArrayKindsPresent[arraykind::DipoleDipoleF]);
  EXPECT_FALSE(st.lists.ArrayKindsPresent[arraykind::Undefined]);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MarkDataPanesForRebuild", "DrawData observed",
                                               "DrawData calculated"}));
  EXPECT_EQ(DataXMenuChecks(st.prep), (std::array<bool, 3>{false, false, true}));

  SetDataXMode(st, host, dataxmode::ABOMN);  // the current choice: nothing happens
  EXPECT_TRUE(Calls().empty());
}

TEST_F(ArrayViewsTest, ReassignmentOverridesAndRestoresTheClassification) {
  Add(0, 10, 20, 30, 100);  // dipole-dipole
  Add(0, 30, 5, 20, 100);   // overlapping dipoles, symmetric by geometry
  Prepare();
  ASSERT_EQ(st.data.Sources.Length(), 2);
  // Reads the records afresh at each call, so every comparison sees the kinds left by the latest
  // setter.
  auto kinds = [&] {
    return std::array<std::int32_t, 2>{Rec(0, 0).arrayKind, Rec(1, 0).arrayKind};
  };
  using Kinds = std::array<std::int32_t, 2>;
  EXPECT_EQ(kinds(), (Kinds{arraykind::DipoleDipoleF, arraykind::Symmetric}));
  SetArrayReassign(st, host, arrayreassign::Symmetric);
  EXPECT_EQ(kinds(), (Kinds{arraykind::Symmetric, arraykind::Symmetric}));
  SetArrayReassign(st, host, arrayreassign::DipoleDipole);
  // The choice is not applied blindly: the second record has its potential electrodes at 5 and 20,
  // between the current electrodes at 0 and 30, and becomes undefined.
  EXPECT_EQ(kinds(), (Kinds{arraykind::DipoleDipoleF, arraykind::Undefined}));
  SetArrayReassign(st, host, arrayreassign::Gradient);
  EXPECT_EQ(kinds(), (Kinds{arraykind::Gradient, arraykind::Gradient}));
  // After three overrides the first kinds must return, so they have to come from the geometry and
  // not from the kinds last stored.
  SetArrayReassign(st, host, arrayreassign::Automatic);
  EXPECT_EQ(kinds(), (Kinds{arraykind::DipoleDipoleF, arraykind::Symmetric}));
}

TEST_F(ArrayViewsTest, ThreeElectrodeDataPosition) {
  Add(0, NoValue, 10, 20, 100);
  Prepare();
  // The middle of the potential electrodes: (10 + 20) / 2 = 15.
  EXPECT_EQ(Rec(0, 0).pseudoX, 15);
  // Set beforehand so that the test can see an explicit choice clear it.
  st.prep.SmartDataX = true;
  SetThreeElectrodeDataX(st, host, ThreeElectrodeDataX::AM);
  EXPECT_TRUE(st.prep.AM21);
  EXPECT_FALSE(st.prep.MN21);
  EXPECT_FALSE(st.prep.SmartDataX);
  EXPECT_EQ(Rec(0, 0).pseudoX, 10);  // between A and N, the farther electrode
  SetThreeElectrodeDataX(st, host, ThreeElectrodeDataX::MN);
  EXPECT_EQ(Rec(0, 0).pseudoX, 15);
}

TEST_F(ArrayViewsTest, RecordFilterRedraws) {
  // Empty data set: only three of the kind items redraw.
  SetRecordFilter(st, host, arraykind::PolePoleF);
  EXPECT_EQ(st.prep.RecordFilterIndex, arraykind::PolePoleF);
  EXPECT_TRUE(Calls().empty());
  for (std::int32_t code : {arraykind::PolePoleR, arraykind::PoleDipoleR, arraykind::Symmetric}) {
    SetRecordFilter(st, host, code);
    EXPECT_FALSE(Calls().empty()) << code;
  }
  SetRecordFilter(st, host, -1);
  EXPECT_TRUE(Calls().empty());

  Add(0, 30, 10, 20, 100);
  Prepare();
  // Without a model only the observed data are redrawn; the second half swaps the flags and
  // expects only the calculated data, though the sources are still there.
  st.flags.HasModel = false;
  SetRecordFilter(st, host, arraykind::Gradient);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MarkDataPanesForRebuild", "DrawData observed"}));
  st.flags.HasData = false;
  st.flags.HasModel = true;
  SetRecordFilter(st, host, -1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"MarkDataPanesForRebuild", "DrawData calculated"}));
}

TEST_F(ArrayViewsTest, ArraysMenuShowsTheKindsPresent) {
  ArraysMenuState menu = ArraysMenu(st);
  EXPECT_TRUE(menu.allChecked);
  EXPECT_FALSE(menu.perpendicularVisible);
  for (bool visible : menu.itemVisible) EXPECT_FALSE(visible);

  Add(0, 30, 10, 20, 100);
  // Only one current and one potential electrode are given, which makes this the pole-pole record
  // expected below.
  Add(0, NoValue, 10, NoValue, 100);
  Prepare();
  // StrikeTransform derives this flag from the electrodes at a rebuild, so it is set after
  // Prepare.
  st.raw.HasYCoordinates = true;
  st.prep.RecordFilterIndex = arraykind::Symmetric;
  menu = ArraysMenu(st);
  EXPECT_TRUE(menu.perpendicularVisible);
  EXPECT_FALSE(menu.allChecked);
  for (std::size_t i = 0; i < RecordFilterItems.size(); ++i) {
    const std::int32_t code = RecordFilterItems[i].code;
    SCOPED_TRACE(RecordFilterItems[i].caption);
    // Visibility follows the kinds in the data, not the filter: pole-pole stays visible while only
    // symmetric is checked.
    EXPECT_EQ(menu.itemVisible[i], code == arraykind::Symmetric || code == arraykind::PolePoleF);
    EXPECT_EQ(menu.itemChecked[i], code == arraykind::Symmetric);
  }
}

TEST_F(ArrayViewsTest, DataExtent) {
  // With neither records nor electrodes the extent ends as NoValue and its negative, not as zeros.
  UpdateDataXRange(st.data, st.lists);
  EXPECT_EQ(st.lists.PseudoMinX, NoValue);
  EXPECT_EQ(st.lists.PseudoMaxX, -NoValue);

  Add(0, 30, 10, 20, 100);
  Add(30, 60, 40, 50, 100);
  Prepare();
  // Each record is centred on its electrodes: 0 to 30 gives 15, and 30 to 60 gives 45.
  EXPECT_EQ(st.lists.PseudoMinX, 15);
  EXPECT_EQ(st.lists.PseudoMaxX, 45);

  // A borehole survey: no record at the surface, the electrodes give the extent.
  for (elecrec& e : st.data.Electrodes) e.depth = 1;
  // Called directly because the depths were changed in the prepared electrodes, not in the raw
  // rows.
  UpdateDataXRange(st.data, st.lists);
  EXPECT_EQ(st.lists.PseudoMinX, 0);
  EXPECT_EQ(st.lists.PseudoMaxX, 60);
}

}  // namespace
}  // namespace qv
