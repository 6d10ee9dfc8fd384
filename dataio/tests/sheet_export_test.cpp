#include "dataio/sheet_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "dataio/tests/test_support.h"
#include "dataio/tests/writer_fixture.h"

namespace qv {
namespace {

// A workbook cell as the outside reader gives it: its type ("n" number, "s" text) and
// its value as text.
struct Cell {
  std::string type;
  std::string value;
};
using Workbook = std::map<std::string, Cell>;

// Every cell of the first sheet, read by openpyxl (Debian's python3-openpyxl, hence the
// system interpreter), by its name ("B2").
Workbook ReadWorkbook(const std::string& path) {
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows():\n"
      "    for c in row:\n"
      "        if c.value is not None:\n"
      "            print(c.coordinate + '\\t' + c.data_type + '\\t' + repr(c.value))\n";
  const std::string scriptPath = path + ".py";
  std::ofstream(scriptPath) << script;
  Workbook cells;
  FILE* pipe = ::popen(("/usr/bin/python3 '" + scriptPath + "' '" + path + "'").c_str(), "r");
  if (!pipe) return cells;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t a = text.find('\t'), b = text.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    cells[text.substr(0, a)] = {text.substr(a + 1, b - a - 1), text.substr(b + 1)};
  }
  ::pclose(pipe);
  return cells;
}

double Number(const Workbook& book, const std::string& name) {
  const auto it = book.find(name);
  if (it == book.end() || it->second.type != "n") return NoValue;
  return std::stod(it->second.value);
}
std::string Text(const Workbook& book, const std::string& name) {
  const auto it = book.find(name);
  return it == book.end() || it->second.type != "s" ? "?" : it->second.value;
}

// A model of three columns and two rows on a flat surface at depth 0.
SheetModel SmallModel() {
  SheetModel m;
  m.XNodes = {0, 5, 10, 15};
  m.ZNodes = {0, 1.5, 4};
  m.SurfaceDepth = {0, 0.25, 0, 0};
  m.Values = {{10, 11}, {20, 21}, {30, 31.2554}};
  return m;
}

class SheetExportTest : public testing::DataFileTest {};

TEST_F(SheetExportTest, ModelWorkbookHoldsNumberCellsWhereAReaderExpectsThem) {
  Texptoexel sheet;
  sheet.DecimalComma = false;
  ASSERT_TRUE(sheet.ExportModelGrid(PathOf("model.xls"), 1, SmallModel()));
  EXPECT_FALSE(std::filesystem::exists(PathOf("model.xls")));
  const Workbook book = ReadWorkbook(PathOf("model.xlsx"));
  EXPECT_EQ(Text(book, "B2"), "'Dist'");
  EXPECT_EQ(Number(book, "C2"), 0.0);
  EXPECT_EQ(Number(book, "F2"), 15.0);
  EXPECT_EQ(Text(book, "B3"), "'Elev'");
  EXPECT_EQ(Number(book, "D3"), 0.25);
  EXPECT_EQ(Text(book, "A4"), "'Z1'");
  EXPECT_EQ(Number(book, "B4"), 1.5);
  EXPECT_EQ(Number(book, "C4"), 10.0);
  EXPECT_EQ(Number(book, "E5"), 31.255);  // two decimals and one more
  EXPECT_EQ(Text(book, "A5"), "'Z2'");

  // With the line on the map two rows of plan coordinates come first; IP values are
  // shown times the unit factor; the depth axis' offset and scale apply to "Elev".
  SheetModel m = SmallModel();
  m.GeoCoords = {{1000, 2000}, {1000, 2030}};
  m.IPShown = true;
  m.IPUnitFactor = 10.0;
  m.AxisOffset = -100.0;
  m.AxisScale = 1.0;
  ASSERT_TRUE(sheet.ExportModelGrid(PathOf("geo"), 1, m));
  const Workbook geo = ReadWorkbook(PathOf("geo.xlsx"));
  EXPECT_EQ(Text(geo, "B3"), "'X'");
  EXPECT_EQ(Text(geo, "B4"), "'Y'");
  EXPECT_EQ(Number(geo, "D4"), 2010.0);  // x node 5 m of 15 m along 30 m of map
  EXPECT_EQ(Text(geo, "B5"), "'Elev'");
  EXPECT_EQ(Number(geo, "C5"), -100.0);
  EXPECT_EQ(Number(geo, "C6"), 100.0);
  EXPECT_EQ(sheet.ExportModelGrid(PathOf("none"), 3, m), false);
  EXPECT_FALSE(std::filesystem::exists(PathOf("none.xlsx")));
}

TEST_F(SheetExportTest, TextTableSeparatesByCommaOrBySemicolonUnderADecimalComma) {
  Texptoexel sheet;
  sheet.DecimalComma = false;
  ASSERT_TRUE(sheet.ExportModelGrid(PathOf("model"), 2, SmallModel()));
  const std::vector<std::string> lines = [&] {
    std::ifstream in(PathOf("model.txt"), std::ios::binary);
    return testing::Lines(std::string(std::istreambuf_iterator<char>(in), {}));
  }();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], ",Dist,0,5,10,15\r");
  EXPECT_EQ(lines[3], "Z1,1.500,10,20,30,\r");

  sheet.DecimalComma = true;
  ASSERT_TRUE(sheet.ExportModelGrid(PathOf("comma"), 2, SmallModel()));
  std::ifstream in(PathOf("comma.txt"), std::ios::binary);
  const std::vector<std::string> comma =
      testing::Lines(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_GE(comma.size(), 5u);
  EXPECT_EQ(comma[3], "Z1;1,500;10;20;30;\r");
  // The workbook keeps numbers as numbers whatever the separator.
  ASSERT_TRUE(sheet.ExportModelGrid(PathOf("comma"), 1, SmallModel()));
  EXPECT_EQ(Number(ReadWorkbook(PathOf("comma.xlsx")), "B4"), 1.5);
}

TEST_F(SheetExportTest, DataLevelsHoldEveryPointOfALevelSortedByPosition) {
  // 1200 readings on level 0 (in reverse order) and one on level 1.
  source s = testing::Record(0, 1, std::vector<std::pair<int, int>>(1201, {2, 3}));
  for (int r = 0; r < 1201; ++r) {
    s.receivers[r].pseudoX = 1200 - r;
    s.receivers[r].coefficientLevel = r == 1200 ? 1 : 0;
    s.appObs[r] = 100 + r;
  }
  s.receivers[5].coefficientLevel = 7;  // points at no level: left out
  SheetDataLevels d{Asource{s}, {3.5, 40}, 0};
  Texptoexel sheet;
  sheet.DecimalComma = true;  // not for the data levels
  ASSERT_TRUE(sheet.ExportDataLevels(PathOf("levels.xls"), d));
  const Workbook book = ReadWorkbook(PathOf("levels.xlsx"));
  EXPECT_EQ(Text(book, "B3"), "'Level (K, 1/m) '");
  EXPECT_EQ(Number(book, "C3"), 3.5);
  EXPECT_EQ(Text(book, "B4"), "'X, m'");
  EXPECT_EQ(Text(book, "B5"), "'app.res'");
  EXPECT_EQ(Number(book, "C4"), 1.0);  // the smallest x first
  EXPECT_EQ(Number(book, "C5"), 1299.0);
  // 1199 points (one left out): the last in column 2 + 1198 = "ATE".
  EXPECT_EQ(Number(book, "ATE4"), 1200.0);
  EXPECT_EQ(book.count("ATF4"), 0u);
  EXPECT_EQ(Number(book, "C7"), 0.0);  // level 1: its one point at x 0
  EXPECT_EQ(Number(book, "C8"), 1300.0);

  d.ParamMode = 1;
  sheet.FillDataLevels(d);
  EXPECT_EQ(sheet.AdvStringGrid1.At(1, 4), "app.pol");
}

TEST_F(SheetExportTest, LayeredModelSpreadsAOneNodeLayerOverEveryPosition) {
  SheetLayeredModel m;
  m.XNodes = {0, 10, 20};
  m.SurfaceDepth = {0, 0, 0};
  m.IPUnitFactor = 10.0;
  SheetLayer top, second;
  top.Values[0] = {50};
  top.Values[1] = {2};
  second.Boundary = {{0, 3}, {10, 5}, {20, 4}};
  second.Values[0] = {100, 300};
  m.Layers = {top, second};
  Texptoexel sheet;
  sheet.DecimalComma = false;
  sheet.FillLayeredModel(m);
  const SheetTable& t = sheet.AdvStringGrid1;
  EXPECT_EQ(t.At(4, 0), "Resistivity");
  EXPECT_EQ(t.At(8, 0), "Magnetic");
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(t.At(3, row), "1");
    EXPECT_EQ(t.At(4, row), "50");
    EXPECT_EQ(t.At(5, row), "20");  // polarizability times the unit factor
  }
  EXPECT_EQ(t.At(1, 4), "0");
  EXPECT_EQ(t.At(2, 5), "-5");
  EXPECT_EQ(t.At(4, 5), "200");  // halfway between the two parameter nodes
  ASSERT_TRUE(sheet.ExportLayeredModel(PathOf("layers.txt"), m));
  EXPECT_EQ(Text(ReadWorkbook(PathOf("layers.xlsx")), "D1"), "'lay'");
}

TEST_F(SheetExportTest, TableBeyondWhatASheetHoldsIsRefusedByName) {
  SheetTable t;
  t.Set(16384, 0, "1");  // one column more than a sheet has
  EXPECT_FALSE(SaveSheetWorkbook(t, PathOf("wide.xlsx"), false));
  EXPECT_FALSE(std::filesystem::exists(PathOf("wide.xlsx")));
  ASSERT_FALSE(messages_.Log().empty());
  EXPECT_NE(messages_.Log().back().text.find("wide.xlsx"), std::string::npos);
  // The text form has no such bound.
  EXPECT_TRUE(SaveSheetText(t, PathOf("wide.txt"), ','));
}

}  // namespace
}  // namespace qv
