#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "dataprep/ui/topography_editor.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

// The editor shown on a table, as the topography commands show it, with the grid
// holding the keyboard focus.
class TopographyEditorWindow : public ::testing::Test {
 protected:
  void Show(std::vector<std::array<std::string, 5>> rows, bool geo = false) {
    TopographyTable table;
    table.Rows = std::move(rows);
    TopographyTools tools;
    tools.GeoColumnsShown = geo;
    editor.Load(table, tools);
    editor.UtmZone = &zone;
    editor.resize(560, 330);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    Grid().setFocus();
    QTest::qWait(5);
  }
  QTableWidget& Grid() { return *editor.AdvStringGrid1; }
  QString Text(int row, int column) {
    const QTableWidgetItem* item = Grid().item(row, column);
    return item ? item->text() : QString();
  }
  double Value(int row, int column) { return StrToValue(Text(row, column).toStdString()); }
  void Key(int key) { QTest::keyClick(&Grid(), static_cast<Qt::Key>(key), Qt::ControlModifier); }
  // Types into cell (row, column) through its editor and presses Enter.
  void Type(int row, int column, const QString& text) {
    Grid().setFocus();
    Grid().setCurrentCell(row, column);
    QTest::keyClick(&Grid(), Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();  // the grid takes the edit on its next round
  }

  Ttmedfrm editor;
  std::int32_t zone = 0;
};

TEST_F(TopographyEditorWindow, CellsTakeNumbersAndTheRowNumbersNoEdit) {
  Show({{"1", "0", "100", "", ""}, {"2", "5", "101", "", ""}});
  EXPECT_EQ(Grid().horizontalHeaderItem(1)->text(), "cable pos, m");
  EXPECT_EQ(Grid().horizontalHeaderItem(2)->text(), "Elevation, m");
  Type(0, 2, "abc");
  EXPECT_EQ(Text(0, 2), "100");
  Type(0, 2, "12,5");
  EXPECT_EQ(Text(0, 2), "12,5");
  Grid().setCurrentCell(1, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
}

TEST_F(TopographyEditorWindow, CopyAndPasteNeverChangeTheSizeOfTheTable) {
  Show({{"1", "0", "100", "", ""}, {"2", "5", "101", "", ""}, {"3", "10", "102", "", ""}});
  Grid().setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
  Key(Qt::Key_C);
  EXPECT_EQ(QApplication::clipboard()->text(), "0\t100\n5\t101");

  // Column 1 takes nothing by Ctrl+V.
  QApplication::clipboard()->setText("7\t8\n9\t10\n11\t12\n13\t14\n");
  Grid().clearSelection();
  Grid().setCurrentCell(0, 1);
  Key(Qt::Key_V);
  EXPECT_EQ(Text(0, 1), "0");
  EXPECT_EQ(Text(0, 2), "100");

  // From the elevation column on the block goes in as far as the table reaches.
  Grid().setCurrentCell(1, 2);
  Key(Qt::Key_V);
  EXPECT_EQ(Text(1, 2), "7");
  EXPECT_EQ(Text(2, 2), "9");
  EXPECT_EQ(Text(1, 1), "5");
  EXPECT_EQ(Grid().rowCount(), 3);
  EXPECT_EQ(Grid().columnCount(), 3);

  Grid().setCurrentCell(0, 1);
  QApplication::clipboard()->setText("0\t1\n1\t2\n2\t3\n3\t4\n4\t5\n");
  Key(Qt::Key_X);
  EXPECT_EQ(Grid().rowCount(), 3);
  EXPECT_EQ(Grid().columnCount(), 3);
}

TEST_F(TopographyEditorWindow, CtrlXReinterpolatesAPastedTableOntoTheRows) {
  Show({{"1", "-5", "1", "", ""}, {"2", "5", "2", "", ""}, {"3", "25", "3", "", ""}});
  QApplication::clipboard()->setText("0\t100\r\n10\t110\r\n20\t130\r\n");
  Grid().setCurrentCell(0, 1);
  Key(Qt::Key_X);
  EXPECT_EQ(Text(0, 1), "-5");
  EXPECT_EQ(Text(2, 1), "25");
  EXPECT_DOUBLE_EQ(Value(0, 2), 100);
  EXPECT_DOUBLE_EQ(Value(1, 2), 105);
  EXPECT_DOUBLE_EQ(Value(2, 2), 130);

  QApplication::clipboard()->setText("0\t100\n10\t110\n");
  Key(Qt::Key_X);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Text(r, 2), "") << r;
}

// The geographic button: a left press shows the X and Y columns, a right press then
// opens the menu whose items work on them.
TEST_F(TopographyEditorWindow, GeographicColumnsAndTheirMenu) {
  Show({{"1", "-10", "100", "", ""},
        {"2", "0", "100", "1000", "5000"},
        {"3", "10", "100", "1010", "5020"},
        {"4", "20", "100", "", ""}});
  EXPECT_EQ(Grid().columnCount(), 3);
  QTest::mouseClick(editor.abcToolbarButton1, Qt::RightButton);
  EXPECT_FALSE(editor.PopupMenu1->isVisible());  // no menu while the columns are hidden
  QTest::mousePress(editor.abcToolbarButton1, Qt::LeftButton);
  ASSERT_EQ(Grid().columnCount(), 5);
  EXPECT_EQ(Grid().horizontalHeaderItem(3)->text(), "X");
  EXPECT_EQ(Grid().horizontalHeaderItem(4)->text(), "Y");
  EXPECT_TRUE(editor.abcToolbarButton1->isChecked());

  // The caller's X and Y did not reach the hidden columns; the user types them.
  for (const auto& [row, x, y] : {std::tuple{1, "1000", "5000"}, std::tuple{2, "1010", "5020"}}) {
    Type(row, 3, x);
    Type(row, 4, y);
  }
  QTest::mousePress(editor.abcToolbarButton1, Qt::RightButton);
  ASSERT_TRUE(editor.PopupMenu1->isVisible());
  editor.PopupMenu1->hide();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  editor.Interpolate1->trigger();
  EXPECT_DOUBLE_EQ(Value(0, 3), 990);
  EXPECT_DOUBLE_EQ(Value(0, 4), 4980);
  EXPECT_DOUBLE_EQ(Value(3, 3), 1020);
  EXPECT_DOUBLE_EQ(Value(3, 4), 5040);

  Type(0, 3, "3");
  Type(0, 4, "0");
  editor.LatLon2UTM1->trigger();
  EXPECT_NEAR(Value(0, 3), 500000, 0.05);
  EXPECT_NEAR(Value(0, 4), 0, 0.05);
  EXPECT_EQ(zone, 31);
  EXPECT_DOUBLE_EQ(Value(1, 3), 1000);  // latitude 5000 is none

  TopographyTable table;
  TopographyTools tools;
  editor.Store(table, tools);
  EXPECT_TRUE(tools.GeoColumnsShown);
  EXPECT_DOUBLE_EQ(StrToValue(table.Rows[3][3]), 1020);

  QTest::mousePress(editor.abcToolbarButton1, Qt::LeftButton);
  EXPECT_EQ(Grid().columnCount(), 3);
}

// The editor as the user sees it on a short line with coordinates, written to a
// picture.
TEST_F(TopographyEditorWindow, Picture) {
  std::vector<std::array<std::string, 5>> rows;
  for (int i = 0; i < 8; ++i)
    rows.push_back({std::to_string(i + 1), FormatValue(5.0 * i, 0, true),
                    FormatValue(100 + 0.1 * i * i, 1, true), FormatValue(431250 + 3.5 * i, 1, true),
                    FormatValue(6120400 + 3.5 * i, 1, true)});
  Show(rows, true);
  editor.CheckBox1->setChecked(true);
  Grid().setCurrentCell(2, 2);
  QTest::qWait(20);
  const QImage picture = editor.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/topography_editor.png"));
  EXPECT_EQ(Grid().columnCount(), 5);
  EXPECT_FALSE(picture.isNull());
}

}  // namespace
}  // namespace qv
