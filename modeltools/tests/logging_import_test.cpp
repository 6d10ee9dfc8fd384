/*
 * Follows small log files through the import. ReadLasNull finds the number that marks missing
 * data, and LoadTextTable lays the file out as text cells under two rows of column choices. The
 * tests fill in those choices before BuildCurves turns the columns into curves, and
 * TakeLoggingCurves then puts the curves into a borehole list. Wrapped LAS files, refused files
 * and plain two-column texts read by ReadTextLog are covered too.
 */
#include "modeltools/logging_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

// The file name matters to callers: the caption "well." expected below comes from "well.las". An
// existing file of the same name is overwritten.
std::string Write(const std::string& name, const std::string& text) {
  const fs::path dir = fs::path(::testing::TempDir()) / "logging_import";
  fs::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

// Each value column loses exactly one of the four rows: GR holds the null itself, RES a number
// 0.01 away from it, and SP -9999. The last depth is negative to check that its sign is dropped.
const char* kLas =
    "~Version\n VERS. 2.0 :\n~Well\n NULL. -999.25 : null value\n"
    "~Curve\n DEPT.FT :\n GR :\n RES :\n SP :\n"
    "~A  DEPTH GR RES SP\n"
    "100 50 10 -20\n"
    "101 -999.25 11 -21\n"
    "102 52 -999.24 -22\n"
    "-103 53 13 -9999\n";

TEST(LoggingImport, LasNullTableAndThreeCurves) {
  const std::string path = Write("well.las", kLas);
  const double null = ReadLasNull(path);
  EXPECT_EQ(null, -999.25);
  LogTable table = LoadTextTable(path);
  ASSERT_GE(table.cells.size(), 6u);
  EXPECT_EQ(table.At(0, 0), "Type");
  EXPECT_EQ(table.At(table.startRow - 1, 1), "~A");  // the data begin below "~A"
  EXPECT_EQ(table.At(table.startRow, 1), "100");
  // Row 0 says what a column supplies and row 1 gives the depth unit or the curve's scale. Column
  // 0 holds row labels, so the file's own columns start at 1.
  table.At(0, 1) = "Z";
  table.At(1, 1) = "ft";
  table.At(0, 2) = "par1";
  table.At(1, 2) = "lin";
  table.At(0, 3) = "par2";
  table.At(1, 3) = "log";
  table.At(0, 4) = "par3";
  const std::vector<BuiltCurve> curves = BuildCurves(table, null);
  ASSERT_EQ(curves.size(), 3u);
  ASSERT_EQ(curves[0].points.Length(), 3);  // the null row is left out
  // Points hold the depth in re and the value in im; 100 ft times 0.3048 gives 30.48.
  EXPECT_DOUBLE_EQ(curves[0].points[0].re, 30.48);
  EXPECT_DOUBLE_EQ(curves[0].points[2].re, 103 * 0.3048);  // a negative depth by its size
  EXPECT_EQ(curves[1].points.Length(), 3);                 // within 0.01 of the null
  EXPECT_TRUE(curves[1].log);
  EXPECT_EQ(curves[2].points.Length(), 3);  // -9999 is left out

  carotagedata first;
  first.displayKind = 2;
  first.position = 40;
  BoreholeList list{first};
  // The first curve takes over the entry at the given index and the other two are added, so one
  // entry becomes three. The result is the index of the last curve placed: 2 here, and 3 when the
  // import starts at entry 1 below.
  EXPECT_EQ(TakeLoggingCurves(list, 0, curves, path), 2);
  ASSERT_EQ(list.Length(), 3);
  const std::int32_t colours[] = {0, 16711680, 255};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(list[k].displayKind, 0);
    EXPECT_EQ(list[k].position, 40);
    EXPECT_EQ(list[k].ints[2], colours[k]);
    EXPECT_EQ(list[k].ints[1], k);
    EXPECT_EQ(list[k].caption, "well.");
    // The colours run parallel to the curve, one for each point.
    EXPECT_EQ(list[k].layerColors.Length(), list[k].curve.Length());
  }

  // Imported into the second borehole: the added curves stand beside it, as curves, and
  // the first borehole is left alone.
  BoreholeList two{first, first};
  two[1].position = 70;
  EXPECT_EQ(TakeLoggingCurves(two, 1, curves, path), 3);
  ASSERT_EQ(two.Length(), 4);
  EXPECT_EQ(two[0].displayKind, 2);
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(two[k].position, 70);
    EXPECT_EQ(two[k].displayKind, 0);
  }
  // An added entry takes over the borehole's position but has no x of its own.
  EXPECT_EQ(two[3].x, NoValue);

  table.At(0, 1) = "None";  // without Z nothing is built
  EXPECT_TRUE(BuildCurves(table, null).empty());
}

// A wrapped LAS file: each depth stands on its own line and the curves' values follow
// on the next lines until all four curves of "~Curve" have one; the null is written
// without a blank before its colon.
const char* kWrappedLas =
    "~VERSION INFORMATION\n"
    " VERS.                  2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\n"
    " WRAP.                  YES : Multiple lines per depth step\n"
    "~WELL INFORMATION\n"
    " STRT.M              910.000:\n"
    " NULL.              -999.2500:\n"
    "~CURVE INFORMATION\n"
    " DEPT.M                     : 1  DEPTH\n"
    " RES .OHMM                  : 2  RESISTIVITY\n"
    " GR  .GAPI                  : 3  GAMMA RAY\n"
    " SP  .MV                    : 4  SPONTANEOUS POTENTIAL\n"
    "~A\n"
    "910.000\n 2692.7 45.1\n -999.2500\n"
    "910.125\n 2700.1 46.0\n -31.0\n"
    "910.250\n 2710.4\n 47.5 -32.5\n"
    "910.375\n -999.2500 48.0 -33.0\n"
    "910.500\n 2725.0 48.5\n -34.0\n";

TEST(LoggingImport, WrappedLasGivesOneRowPerDepthStep) {
  const std::string path = Write("wrapped.las", kWrappedLas);
  const double null = ReadLasNull(path);
  EXPECT_EQ(null, -999.25);
  LogTable table = LoadTextTable(path);
  EXPECT_TRUE(table.refusal.empty()) << table.refusal;
  // Five depth steps spread over fourteen lines become five rows, since values are gathered until
  // a step has all four.
  ASSERT_EQ(static_cast<int>(table.cells.size()) - table.startRow, 5);
  EXPECT_EQ(table.At(table.startRow - 1, 1), "~A");
  // The row of a step carries the number of its depth line among the lines shown.
  EXPECT_EQ(table.At(table.startRow, 0), "13");
  EXPECT_EQ(table.At(table.startRow + 1, 0), "16");
  table.At(0, 1) = "Z";
  table.At(0, 2) = "par1";
  table.At(0, 3) = "par2";
  table.At(0, 4) = "par3";
  const std::vector<BuiltCurve> curves = BuildCurves(table, null);
  ASSERT_EQ(curves.size(), 3u);
  // A null removes a point from its own curve only: RES lacks 910.375 and SP lacks 910.0, while GR
  // keeps all five depths.
  const std::vector<std::pair<double, double>> res{
      {910.0, 2692.7}, {910.125, 2700.1}, {910.25, 2710.4}, {910.5, 2725.0}};
  const std::vector<std::pair<double, double>> gr{
      {910.0, 45.1}, {910.125, 46.0}, {910.25, 47.5}, {910.375, 48.0}, {910.5, 48.5}};
  const std::vector<std::pair<double, double>> sp{
      {910.125, -31.0}, {910.25, -32.5}, {910.375, -33.0}, {910.5, -34.0}};
  const std::vector<std::pair<double, double>>* expected[] = {&res, &gr, &sp};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const arofcomplexM& points = curves[static_cast<size_t>(k)].points;
    // The lengths must agree before the loop, which indexes the expected list by the curve's
    // length.
    ASSERT_EQ(points.Length(), static_cast<int>(expected[k]->size()));
    for (int i = 0; i < points.Length(); ++i) {
      EXPECT_EQ(points[i].re, (*expected[k])[static_cast<size_t>(i)].first);
      EXPECT_EQ(points[i].im, (*expected[k])[static_cast<size_t>(i)].second);
    }
  }

  // Wrapped files the curve section does not fit are refused, saying where and why.
  const std::string text = kWrappedLas;
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  std::string noCurves = text;
  // This cuts from "~CURVE" up to "~A", so the data stay but nothing tells how many values make a
  // step.
  noCurves.erase(noCurves.find("~CURVE"), noCurves.find("~A") - noCurves.find("~CURVE"));
  std::string overfull = text;
  overfull.replace(overfull.find(" -31.0\n"), 7, " -31.0 7\n");
  const Case cases[] = {
      {"no curve section", noCurves, "lists no curves"},
      {"a step of five values", overfull, "the depth step of line 16 holds 5 values"},
      {"a cut last step", text.substr(0, text.size() - 8), "the last depth step (line 24) holds 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LogTable refused = LoadTextTable(Write("refused.las", c.bytes));
    EXPECT_NE(refused.refusal.find(c.reason), std::string::npos) << refused.refusal;
    // A refused table keeps just the two choice rows, with no data below them.
    EXPECT_EQ(refused.cells.size(), 2u);
  }
}

TEST(LoggingImport, PlainTextTablesAndPairs) {
  const std::string three = Write("three.txt", "1 10\n2 20\nnoise\n3 30\n");
  // Three number pairs and a line of noise give nothing, while the four clean pairs below are
  // accepted.
  EXPECT_TRUE(ReadTextLog(three, 1).IsEmpty());
  const std::string four = Write("four.txt", "1 10\n2 20\n3 30\n4 40\n");
  // The factor applies to the depth alone: 4 km becomes 4000 and the value 40 stays.
  const arofcomplexM km = ReadTextLog(four, DepthUnitFactor("km"));
  ASSERT_EQ(km.Length(), 4);
  EXPECT_EQ(km[3].re, 4000);
  EXPECT_EQ(km[3].im, 40);
  EXPECT_EQ(DepthUnitFactor("ft"), 0.3048);

  const LogTable plain = LoadTextTable(four);
  EXPECT_EQ(plain.startRow, 2);  // no "~A" line
  // endRow is the last data row itself, not one past it: four rows from row 2 end at 5.
  EXPECT_EQ(plain.endRow, 5);
  const LogTable words = LoadTextTable(Write("words.txt", "no numbers\nat all\n"));
  // A file without numbers still gives the two choice rows, but the first cell then reads "N"
  // instead of "Type".
  EXPECT_EQ(words.cells.size(), 2u);
  EXPECT_EQ(words.cells[0][0], "N");
  // Without a NULL entry in the file the result is NoValue.
  EXPECT_EQ(ReadLasNull(four), NoValue);
}

}  // namespace
}  // namespace qv
