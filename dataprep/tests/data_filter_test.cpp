#include "dataprep/data_filter.h"

#include <gtest/gtest.h>

#include "dataprep/tests/data_edit_test_support.h"

namespace qv::testing {
namespace {

enum Edit {
  kMinX = 0,
  kMaxX,
  kMinY,
  kMaxY,
  kMinSpc,
  kMaxSpc,
  kMinRes,
  kMaxRes,
  kMinPol,
  kMaxPol,
  kMinZ,
  kMaxZ,
  kMinCurrent,
  kMaxError
};

// Three Wenner readings with chargeabilities.
class DataFilterTest : public DataEditTest {
 protected:
  DataFilterTest() {
    Add(0, 30, 10, 20, 100)[rawcol::Chargeability] = 5;
    Add(10, 40, 20, 30, 300)[rawcol::Chargeability] = 25;
    Add(20, 50, 30, 40, 50)[rawcol::Chargeability] = -2;
    edit.filterAnswer = true;
  }
  // Runs the filter with the given edits typed.
  void Filter(std::vector<std::pair<int, std::string>> typed) {
    edit.editFilter = [typed](FilterEdits& edits) {
      for (const auto& [i, text] : typed) edits[i].Text = text;
    };
    Applyfilter(st, edit);
  }
  int Rows() const { return st.raw.RawDataTable.Length(); }
  double Cell(int row, int column) const { return st.raw.RawDataTable[row][column]; }
};

TEST_F(DataFilterTest, TheDialogShowsTheRangesAndUntouchedEditsSetNoLimit) {
  Filter({});
  const FilterEdits& shown = edit.shownFilter;
  EXPECT_EQ(shown[kMinRes].Text, "50");
  EXPECT_EQ(shown[kMaxRes].Text, "300");
  EXPECT_EQ(shown[kMinX].Text, "0");
  EXPECT_EQ(shown[kMaxX].Text, "50");
  EXPECT_EQ(shown[kMinPol].Text, "-2");
  EXPECT_EQ(shown[kMinSpc].Text, "10");
  EXPECT_EQ(shown[kMaxSpc].Text, "20");
  // No y, no z, no current, no error column: a single value or none.
  for (int e : {kMinY, kMaxY, kMinZ, kMaxZ, kMinCurrent, kMaxError}) {
    EXPECT_EQ(shown[e].Text, "*") << e;
    EXPECT_FALSE(shown[e].Enabled) << e;
  }
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(Cell(0, rawcol::Chargeability), 5);
  EXPECT_EQ(Cell(1, rawcol::ApparentResistivity), 300);
}

TEST_F(DataFilterTest, ResistivityLimitsDeleteRowsAndIpLimitsBlankValues) {
  Filter({{kMaxRes, "200"}, {kMaxPol, "4"}});
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, rawcol::ApparentResistivity), 100);
  EXPECT_EQ(Cell(0, rawcol::Chargeability), NoValue);
  EXPECT_EQ(Cell(1, rawcol::ApparentResistivity), 50);
  EXPECT_EQ(Cell(1, rawcol::Chargeability), -2);
}

TEST_F(DataFilterTest, CancelAndTextThatIsNoNumberChangeNothing) {
  edit.filterAnswer = false;
  Filter({{kMaxRes, "10"}});
  EXPECT_EQ(Rows(), 3);
  edit.filterAnswer = true;
  // A changed edit that is no number keeps the data's own range end.
  Filter({{kMaxRes, "abc"}, {kMinX, "x"}});
  EXPECT_EQ(Rows(), 3);
}

TEST_F(DataFilterTest, AResistanceIsJudgedThroughTheGeometricFactor) {
  // 2 pi / (1/10 - 1/20 - 1/20 + 1/10) x 2 ohm = 125.66 ohm m.
  for (const auto& [limit, rows] :
       std::vector<std::pair<std::string, int>>{{"125", 1}, {"126", 2}}) {
    st.raw.RawDataTable = ararofdoubleM();
    Add(0, 30, 10, 20, 100);
    Add(0, 30, 10, 20, NoValue, 2.0);
    Filter({{kMaxRes, limit}});
    EXPECT_EQ(edit.shownFilter[kMaxRes].Text, "125.7");
    EXPECT_EQ(Rows(), rows) << limit;
  }
}

TEST_F(DataFilterTest, ARemoteColumnTakesNoPartInPositionLimits) {
  Add(0, 30, 10, 5000 - 100000000.0, 80);
  st.raw.RemoteElectrodes[kP2] = true;
  Filter({});
  EXPECT_EQ(edit.shownFilter[kMaxX].Text, "50");
  Filter({{kMaxX, "100"}});
  EXPECT_EQ(Rows(), 4);

  // The same electrode in an unmarked column is cut.
  st.raw.RemoteElectrodes[kP2] = false;
  st.raw.RawDataTable[3][rawcol::P2] = 5000;
  Filter({{kMaxX, "100"}});
  EXPECT_EQ(Rows(), 3);
}

TEST_F(DataFilterTest, ErrorCurrentAndChannelLimits) {
  st.raw.RawDataTable = ararofdoubleM();
  st.raw.ChannelList.SetLength(2);
  st.raw.ChannelList[0].Kind = channelkind::ApparentResistivitySet;
  st.raw.ChannelList[1].Kind = channelkind::IPWindow;
  const double weights[] = {0.9, 0.5, 1.0};
  const double currents[] = {100, 5, 50};
  for (int i = 0; i < 3; ++i) {
    arofdoubleM row = RawRow(10 * i, 10 * i + 30, 10 * i + 10, 10 * i + 20, 25);
    row[rawcol::ApparentResistivity] = 100 + 10 * i;
    row[rawcol::Weight] = weights[i];
    row[rawcol::Current] = currents[i];
    row[rawcol::Chargeability] = i;
    row[rawcol::FirstChannel] = 500.0 * i;  // 0, 500, 1000
    row[rawcol::FirstChannel + 1] = 3.0 * i;
    st.raw.RawDataTable.Append(row);
  }
  Filter({});
  EXPECT_EQ(edit.shownFilter[kMinCurrent].Text, "5");
  EXPECT_TRUE(edit.shownFilter[kMaxError].Enabled);
  // A weight of 1 is no error: that row never fails "Max error".
  Filter({{kMaxError, "0.001"}, {kMinCurrent, "1"}, {kMaxRes, "600"}, {kMaxPol, "5"}});
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, rawcol::Current), 50);
  EXPECT_EQ(Cell(0, rawcol::FirstChannel), NoValue);      // 1000 above "Max app.res"
  EXPECT_EQ(Cell(0, rawcol::FirstChannel + 1), NoValue);  // 6 above "Max app.pol"
  EXPECT_EQ(Cell(0, rawcol::Chargeability), 2);

  Add(0, 30, 10, 20, 100)[rawcol::Current] = 2;
  Filter({{kMinCurrent, "10"}});
  EXPECT_EQ(Rows(), 1);
}

TEST_F(DataFilterTest, ShortRowsAndATableThatLosesEveryRow) {
  // Rows cut short of the current and channel columns, and one of only the positions.
  st.raw.ChannelList.SetLength(1);
  st.raw.RawDataTable[0].SetLength(8);
  st.raw.RawDataTable[1].SetLength(rawcol::FirstChannel);
  st.raw.RawDataTable[2].SetLength(4);
  Filter({{kMaxRes, "1000"}, {kMaxPol, "30"}});
  ASSERT_EQ(Rows(), 3);
  EXPECT_EQ(st.raw.RawDataTable[0].Length(), 8);
  EXPECT_EQ(st.raw.RawDataTable[2].Length(), 4);

  Filter({{kMinRes, "1000"}, {kMaxX, "-5"}});
  EXPECT_EQ(Rows(), 0);
  // The emptied table rebuilds to an empty data set.
  st.flags.HasData = true;
  PrepareData(st, edit, true, true);
  EXPECT_EQ(st.data.Sources.Length(), 0);
}

}  // namespace
}  // namespace qv::testing

namespace qv::testing {
namespace {

// A window with "Show data filter" ticked: every rebuild with the polygon model cleared
// filters the raw table first.
class FilteringHost : public FakeDataEditHost {
 public:
  explicit FilteringHost(MainState& st) : st_(st) {}
  void ReapplyDataFilter() override { Applyfilter(st_, *this); }

 private:
  MainState& st_;
};

TEST_F(PrepTest, TheRebuildBuildsTheDataSetFromTheFilteredTable) {
  Add(0, 30, 10, 20, 100);
  Add(10, 40, 20, 30, 300);
  Add(20, 50, 30, 40, 50);
  FilteringHost window(st);
  window.filterAnswer = true;
  window.editFilter = [](FilterEdits& edits) { edits[7].Text = "200"; };
  PrepareData(st, window, true, true);
  EXPECT_EQ(st.raw.RawDataTable.Length(), 2);
  EXPECT_EQ(DatumCount(st.data.Sources), 2);
}

}  // namespace
}  // namespace qv::testing
