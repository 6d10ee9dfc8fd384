/*
 * Tests the table of station positions with three stations, from what its cells show to what it
 * gives back. The fixture shows the window and gives the grid the focus, because the paste tests
 * send a real Ctrl+V to it and the outcome is read from cell texts and from Positions. The prompts
 * for the number of periods to remove are answered by scripted messages instead of a user.
 */
#include "platform/tests/test_paths.h"
#include "methods/ui/station_positions_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "platform/messages.h"
#include "platform/ui/string_grid.h"

namespace qv {
namespace {

const std::vector<Tstefrm::Station> kStations = {{"S1", 10.0}, {"S2", 12.345}, {"S3", 40.0}};

class StationPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.SetStations(kStations);
    w.show();
    w.AdvStringGrid1->setFocus();
    QApplication::processEvents();
  }
  QString Cell(int r, int c) const { return platform::GridCellText(*w.AdvStringGrid1, r, c); }
  void CtrlV(int row, int column) {
    // The current cell decides where the paste starts, so it must be set before the key is sent.
    w.AdvStringGrid1->setCurrentCell(row, column);
    QTest::keyClick(w.AdvStringGrid1, Qt::Key_V, Qt::ControlModifier);
  }
  Tstefrm w;
};

TEST_F(StationPositionsTest, RowsShowNumberNamePositionAndBox) {
  EXPECT_EQ(w.windowTitle(), "Stations positions");
  // Three stations and the header row.
  ASSERT_EQ(w.AdvStringGrid1->rowCount(), 4);
  EXPECT_EQ(Cell(1, 0), "1");
  EXPECT_EQ(Cell(2, 1), "S2");
  EXPECT_EQ(Cell(1, 2), "10");
  EXPECT_EQ(Cell(2, 2), "12.345");  // two decimals and one more above 1
  EXPECT_TRUE(w.IsChecked(2));
  EXPECT_EQ(w.AdvStringGrid1->item(2, 1)->textAlignment(), Qt::AlignCenter);
  // An unticked station keeps its place in the list that Positions returns, but with the marker
  // kDroppedPosition as its value.
  w.AdvStringGrid1->item(2, 3)->setCheckState(Qt::Unchecked);
  const std::vector<double> p = w.Positions(kStations);
  EXPECT_DOUBLE_EQ(p[0], 10.0);
  EXPECT_DOUBLE_EQ(p[1], Tstefrm::kDroppedPosition);
  EXPECT_EQ(w.RemoveNfirstperiods1->text(), "Remove N first periods");
  EXPECT_EQ(w.RemoveNlastperiods1->text(), "Remove N last periods");
  EXPECT_TRUE(w.grab().toImage().save(QString(QV_BINARY_DIR) + "/stations_positions_window.png"));
}

// The columns are named in the header row, and OK closes the window.
TEST_F(StationPositionsTest, HeadersNameTheColumnsAndOkCloses) {
  EXPECT_EQ(Cell(0, 0), "#");
  EXPECT_EQ(Cell(0, 1), "Name");
  EXPECT_EQ(Cell(0, 2), "Position, m");
  EXPECT_EQ(Cell(0, 3), "v");
  EXPECT_FALSE(w.AdvStringGrid1->item(0, 2)->flags() & Qt::ItemIsEditable);
  ASSERT_NE(w.OkButton, nullptr);
  QTest::mouseClick(w.OkButton, Qt::LeftButton);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(StationPositionsTest, CtrlVPastesOnlyPositionsAndKeepsTheGridSize) {
  // Five lines for three stations: the last two have no row to go to and must not add any.
  QApplication::clipboard()->setText("1\n2\n3\n4\n5\n");
  // The number column takes no paste, so the positions stay as they were too.
  CtrlV(1, 0);
  EXPECT_EQ(Cell(1, 0), "1");
  EXPECT_EQ(Cell(1, 2), "10");
  CtrlV(1, 2);
  EXPECT_EQ(Cell(1, 2), "1");
  EXPECT_EQ(Cell(3, 2), "3");
  EXPECT_EQ(w.AdvStringGrid1->rowCount(), 4);
  EXPECT_EQ(w.AdvStringGrid1->columnCount(), 4);
  EXPECT_DOUBLE_EQ(w.Positions(kStations)[2], 3.0);
  // A two-column block writes only the position column.
  QApplication::clipboard()->setText("7\t8\n");
  CtrlV(2, 2);
  EXPECT_EQ(Cell(2, 2), "7");
  EXPECT_TRUE(w.IsChecked(1));
}

TEST_F(StationPositionsTest, PeriodCountsTakeRoundedNumbersOnly) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  // The comma is read as a decimal point, and 2.6 is rounded to 3.
  messages.InputNext("2,6");
  w.RemoveNfirstperiods1Click();
  EXPECT_EQ(w.MTFirstPeriodsToRemove, 3);
  // No number, a negative one and empty text each leave the count of 3 from the step before.
  for (const char* bad : {"abc", "-1", ""}) {
    messages.InputNext(bad);
    w.RemoveNfirstperiods1Click();
    EXPECT_EQ(w.MTFirstPeriodsToRemove, 3) << bad;
  }
  messages.InputNext(std::nullopt);  // cancelled
  w.RemoveNlastperiods1Click();
  EXPECT_EQ(w.MTLastPeriodsToRemove, 0);
  messages.InputNext("4");
  w.RemoveNlastperiods1Click();
  EXPECT_EQ(w.MTLastPeriodsToRemove, 4);
}

}  // namespace
}  // namespace qv
