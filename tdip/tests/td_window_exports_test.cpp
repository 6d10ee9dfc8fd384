/*
 * Compares the text written by the window's exports with expected fields or whole strings. Nodes
 * supplies a table of two columns and three depths, a TDExportFrame adds the cutting polygon, map
 * line and axis offset, and Split breaks the tab-separated tables into fields for checking by
 * position. The calculated data and the ".bln" text are compared character by character, so
 * spacing and exponent width count there too.
 */
#include "tdip/td_window_exports.h"

#include <gtest/gtest.h>

#include <sstream>

// The text files of the full-waveform window: XYZ table, cutting ".bln", calculated data
// and the node-column table.
namespace qv {
namespace {

// An empty field between two separators is kept, but a separator at the end of a line adds no
// field and the final line end adds no row. Row counts are therefore the header plus the data
// lines.
std::vector<std::vector<std::string>> Split(const std::string& text, char sep) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream l(line);
    while (std::getline(l, field, sep)) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// Two node columns at x 0 and 10, three node rows at depths 0, 1, 2.
TDNodeTable Nodes() {
  TDNodeTable t;
  t.X = arofdoubleM{0.0, 10.0};
  t.Depth = ararofdoubleM{arofdoubleM{0.0, 1.0, 2.0}, arofdoubleM{0.0, 1.0, 2.0}};
  for (int k = 0; k < 4; ++k)
    t.Values[k] = ararofdoubleM{arofdoubleM{100.0, 50.0, 10.0}, arofdoubleM{1.5, 2.0, 3.0}};
  return t;
}

// A mask around the deep node of column 0 only (z up: -2).
arofcomplexM CutAroundDeepLeftNode() {
  return arofcomplexM{{-1.0, -1.5}, {1.0, -1.5}, {1.0, -2.5}, {-1.0, -2.5}};
}

TEST(TDWindowExports, XYZTableHasSixColumnsWithoutMapAndLeavesCutNodesOut) {
  TDExportFrame frame;
  frame.CutPolygon = CutAroundDeepLeftNode();
  const auto rows = Split(TDModelXYZText(Nodes(), frame), '\t');
  // The header, then 2 x 3 nodes less the one that is cut.
  ASSERT_EQ(rows.size(), 1u + 5u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"#X", "Z", "Rho", "Etha", "Tau", "C"}));
  for (const auto& r : rows) EXPECT_EQ(r.size(), 6u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"0", "0", "100", "100", "100", "100"}));
  // Rows run down one column before the next begins, and depth 1 is written as elevation -1.
  EXPECT_EQ(rows[2][1], "-1");
  EXPECT_EQ(rows[3][0], "10");  // the node at depth 2 of column 0 is cut
  EXPECT_EQ(rows[3][2], "1.50");
  frame.WriteOutOfCut = true;
  EXPECT_EQ(Split(TDModelXYZText(Nodes(), frame), '\t').size(), 7u);
}

TEST(TDWindowExports, MapColumnsFollowTheGeographicLine) {
  TDExportFrame frame;
  // The line's 10 units of x are stretched over 100 map units, so the last node column, x = 10,
  // lands on the end point (1000, 2100).
  frame.GeoLine = {{1000.0, 2000.0}, {1000.0, 2100.0}};
  frame.FirstX = 0.0;
  frame.LastX = 10.0;
  const auto rows = Split(TDModelXYZText(Nodes(), frame), '\t');
  ASSERT_EQ(rows[0].size(), 8u);
  EXPECT_EQ(rows[0][6], "X,m");
  EXPECT_EQ(rows.back()[6], "1000");
  EXPECT_EQ(rows.back()[7], "2100");
  const auto geo = Split(TDNodeColumnText(Nodes(), frame, "L1"), '\t');
  EXPECT_EQ(geo[2][2], " 2.10000000000000E+0003");
}

TEST(TDWindowExports, NodeColumnTableMarksCutNodesEvenWhenWritingAll) {
  TDExportFrame frame;
  frame.CutPolygon = CutAroundDeepLeftNode();
  frame.WriteOutOfCut = true;
  frame.LeftAxisOffset = 0.5;
  // This mask replaces the one above. With the offset of 0.5 the nodes at depths 1 and 2 lie at
  // -1.5 and -2.5, and only the second is between -2 and -3.
  frame.CutPolygon = arofcomplexM{{-1.0, -2.0}, {1.0, -2.0}, {1.0, -3.0}, {-1.0, -3.0}};
  const auto rows = Split(TDNodeColumnText(Nodes(), frame, "a\tb\nc"), '\t');
  ASSERT_EQ(rows.size(), 3u);
  // Four leading fields, then five blocks of three depths: Z in fields 4 to 6, Rho in 7 to 9, and
  // so on to C in 16 to 18.
  ASSERT_EQ(rows[0].size(), 4u + 5u * 3u);
  EXPECT_EQ(rows[0][4], "Z1");
  EXPECT_EQ(rows[0][7], "Rho1");
  EXPECT_EQ(rows[0][18], "C3");
  // The line name lost its tab and line end, which split nothing.
  EXPECT_EQ(rows[1][0], "a b c");
  EXPECT_EQ(rows[1][1], "0");
  EXPECT_EQ(rows[1][2], "0");
  EXPECT_EQ(rows[1][3], " 0.00000000000000E+0000");
  EXPECT_EQ(rows[1][5], "-1.50000000000000E+0000");  // depth 1 minus the offset 0.5
  EXPECT_EQ(rows[1][7], " 1.00000000000000E+0002");
  EXPECT_EQ(rows[1][9], "*");   // Rho at depth 2 of column 0
  EXPECT_EQ(rows[1][18], "*");  // C there
  EXPECT_EQ(rows[2][9], " 3.00000000000000E+0000");
}

TEST(TDWindowExports, NodeColumnValuesRepeatEdgeCellsAndAverageLogs) {
  const ararofdoubleM cells{arofdoubleM{10.0, 10.0}, arofdoubleM{1000.0, 1000.0}};
  const ararofdoubleM logs = TDNodeColumnValues(cells, true);
  ASSERT_EQ(logs.Length(), 3);
  // The outer nodes have a cell on one side only and take its value; the middle node gets the
  // geometric mean, sqrt(10 x 1000) = 100, or without logarithms (10 + 1000) / 2 = 505.
  EXPECT_NEAR(logs[0][0], 10.0, 1e-9);
  EXPECT_NEAR(logs[1][2], 100.0, 1e-9);
  EXPECT_NEAR(logs[2][1], 1000.0, 1e-9);
  EXPECT_NEAR(TDNodeColumnValues(cells, false)[1][1], 505.0, 1e-9);
}

TEST(TDWindowExports, CalculatedDataWritesAStarForAMissingElectrode) {
  Asource sources(1);
  source& s = sources[0];
  s.aIndex = 0;
  s.bIndex = NoElectrode;
  s.aX = 100.0;
  s.mIndex = arofintM{1};
  s.nIndex = arofintM{2};
  s.mX = arofdoubleM{2.0};
  s.nX = arofdoubleM{3.0};
  s.appObs = arofdoubleM{1.0};
  s.dvCalc = arofdoubleM{0.5};
  s.receivers = DynArray<grpar>(1);
  // The expected line shows 0.5 twice: once under "res" and once as the first of these two
  // channels.
  s.receivers[0].channelsCalc = arofdoubleM{0.5, 1.25};
  const std::string text = TDCalculatedDataText(sources);
  EXPECT_EQ(text,
            "C1 C2 P1 P2 res channels 1-n\n"
            " 1.00000000000000E+0002 * "
            " 2.00000000000000E+0000  3.00000000000000E+0000 "
            " 5.00000000000000E-0001  5.00000000000000E-0001  1.25000000000000E+0000 \n");
}

TEST(TDWindowExports, CuttingBlnCountsItsPointsAndShiftsByTheOffset) {
  // The offset is taken from the second coordinate alone: -2 - 1 = -3 and 4 - 1 = 3. The header
  // starts with the number of points.
  const std::string bln = TDCuttingBlnText(arofcomplexM{{1.0, -2.0}, {3.0, 4.0}}, 1.0);
  EXPECT_EQ(bln,
            "2,1\n"
            " 1.00000000000000E+0000 -3.00000000000000E+0000\n"
            " 3.00000000000000E+0000  3.00000000000000E+0000\n");
}

}  // namespace
}  // namespace qv
