#include "modeltools/logging_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Write(const std::string& name, const std::string& text) {
  const fs::path dir = fs::path(::testing::TempDir()) / "logging_import";
  fs::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path) << text;
  return path;
}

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
  EXPECT_DOUBLE_EQ(curves[0].points[0].re, 30.48);
  EXPECT_DOUBLE_EQ(curves[0].points[2].re, 103 * 0.3048);  // a negative depth by its size
  EXPECT_EQ(curves[1].points.Length(), 3);                 // within 0.01 of the null
  EXPECT_TRUE(curves[1].log);
  EXPECT_EQ(curves[2].points.Length(), 3);  // -9999 is left out

  carotagedata first;
  first.displayKind = 2;
  first.position = 40;
  BoreholeList list{first};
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
  EXPECT_EQ(two[3].x, NoValue);

  table.At(0, 1) = "None";  // without Z nothing is built
  EXPECT_TRUE(BuildCurves(table, null).empty());
}

TEST(LoggingImport, PlainTextTablesAndPairs) {
  const std::string three = Write("three.txt", "1 10\n2 20\nnoise\n3 30\n");
  EXPECT_TRUE(ReadTextLog(three, 1).IsEmpty());
  const std::string four = Write("four.txt", "1 10\n2 20\n3 30\n4 40\n");
  const arofcomplexM km = ReadTextLog(four, DepthUnitFactor("km"));
  ASSERT_EQ(km.Length(), 4);
  EXPECT_EQ(km[3].re, 4000);
  EXPECT_EQ(km[3].im, 40);
  EXPECT_EQ(DepthUnitFactor("ft"), 0.3048);

  const LogTable plain = LoadTextTable(four);
  EXPECT_EQ(plain.startRow, 2);  // no "~A" line
  EXPECT_EQ(plain.endRow, 5);
  const LogTable words = LoadTextTable(Write("words.txt", "no numbers\nat all\n"));
  EXPECT_EQ(words.cells.size(), 2u);
  EXPECT_EQ(words.cells[0][0], "N");
  EXPECT_EQ(ReadLasNull(four), NoValue);
}

}  // namespace
}  // namespace qv
