/*
 * Checks how measured coordinates from a text file are put onto a list of electrode positions. The
 * helpers build the two inputs, target rows and file rows, and InsertTopography joins them
 * according to the role given to each column. With equal counts the file rows replace the targets
 * one by one; otherwise they form a line of distance and altitude from which elevations are
 * interpolated. The tests reuse one line variable, so they also show that a call replaces its old
 * points.
 */
#include "survey/coordinate_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace qv {
namespace {

namespace fs = std::filesystem;

using R = CoordinateRole;

// Adds positions without elevation, in the given order. A position within 0.00001 of one already
// there is skipped.
std::vector<CoordinateTarget> Targets(std::initializer_list<double> positions) {
  std::vector<CoordinateTarget> rows;
  for (double p : positions) AddUniqueCoordinateRow(rows, {NoValue, p, NoValue}, 0.00001);
  return rows;
}

// fieldCount is the widest row, so shorter rows are allowed and simply lack the last columns.
CoordinateFile File(std::vector<std::vector<std::string>> rows) {
  CoordinateFile f;
  f.rows = std::move(rows);
  for (const auto& r : f.rows) f.fieldCount = std::max(f.fieldCount, int(r.size()));
  return f;
}

TEST(CoordinateImport, UniqueSortedTargets) {
  // 5.000005 is too close to 5 and NoValue is no position, so three of the five remain.
  std::vector<CoordinateTarget> rows = Targets({20, 5, 5.000005, 10, NoValue});
  ASSERT_EQ(rows.size(), 3u);
  rows.push_back({1, 10, 0});  // equal positions keep their order
  SortCoordinateRows(rows);
  EXPECT_EQ(rows[0].position, 5);
  EXPECT_EQ(rows[1].position, 10);
  EXPECT_EQ(rows[1].elevation, NoValue);
  EXPECT_EQ(rows[2].elevation, 1);
  EXPECT_EQ(rows[3].position, 20);
}

TEST(CoordinateImport, ReadsBlankAndCommaSeparatedFiles) {
  const fs::path folder = fs::temp_directory_path() / "qv_coordinate_import_read";
  fs::create_directories(folder);
  { std::ofstream(folder / "comma.txt") << "dist,alt\r\n10,100\r\n20,105\r\n30,110\r\n"; }
  { std::ofstream(folder / "decimal.txt") << "10,5 100,25\n"; }
  CoordinateFile file;
  std::string message;
  ASSERT_TRUE(ReadCoordinateFile((folder / "comma.txt").string(), file, message));
  ASSERT_EQ(file.rows.size(), 3u);  // the header holds no number
  EXPECT_EQ(file.fieldCount, 2);
  EXPECT_EQ(file.rows[1], (std::vector<std::string>{"20", "105"}));
  // Blank-separated fields keep their decimal commas.
  ASSERT_TRUE(ReadCoordinateFile((folder / "decimal.txt").string(), file, message));
  // The blank already separates the fields here, so the comma is left inside the number.
  EXPECT_EQ(file.rows[0], (std::vector<std::string>{"10,5", "100,25"}));
  EXPECT_FALSE(ReadCoordinateFile((folder / "absent.txt").string(), file, message));
  EXPECT_NE(message.find("absent.txt"), std::string::npos);
  fs::remove_all(folder);
}

TEST(CoordinateImport, RowByRowWhenTheCountsAgree) {
  std::vector<CoordinateTarget> targets = Targets({10, 20, 30});
  arofcomplexM line;
  // Three rows for three targets: values are copied across and no line is built.
  const CoordinateFile file = File({{"11", "100"}, {"21", "105"}, {"31", "x"}});
  ASSERT_TRUE(InsertTopography(targets, file, {R::Distance, R::Alt}, line));
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(targets[0].position, 11);
  EXPECT_EQ(targets[1].elevation, 105);
  EXPECT_EQ(targets[2].elevation, NoValue);  // no number: the mark itself

  // With x the positions run along the ground.
  targets = Targets({10, 20, 30});
  // Each step is the slope length: 3 across and 4 up give 5, then 3 on level ground gives 8.
  ASSERT_TRUE(InsertTopography(targets, File({{"0", "100"}, {"3", "104"}, {"6", "104"}}),
                               {R::X, R::Alt}, line));
  EXPECT_EQ(targets[0].position, 0);
  EXPECT_DOUBLE_EQ(targets[1].position, 5);
  EXPECT_DOUBLE_EQ(targets[2].position, 8);
}

TEST(CoordinateImport, TopographyLineAlongTheGround) {
  std::vector<CoordinateTarget> targets = Targets({0, 5, 10, 15});
  arofcomplexM line;
  // Three rows for four targets, so the elevations come from the line.
  const CoordinateFile file = File({{"0", "100"}, {"10", "100"}, {"20", "110"}});
  ASSERT_TRUE(InsertTopography(targets, file, {R::X, R::Alt}, line));
  ASSERT_EQ(line.Length(), 3);
  EXPECT_DOUBLE_EQ(line[2].re, 10 + std::sqrt(200.0));
  EXPECT_EQ(line[2].im, 110);
  EXPECT_EQ(targets[2].elevation, 100);
  // The last segment is sqrt(200), about 14.14 long, and rises 10. Position 15 lies 5 along it,
  // which gives about 103.54.
  EXPECT_NEAR(targets[3].elevation, 100 + 10 * 5 / std::sqrt(200.0), 1e-12);
  EXPECT_NEAR(targets[3].elevation, 103.54, 0.005);

  // X left of Distance: X counts; a short row has no value in the altitude column.
  targets = Targets({0, 5, 10, 15});
  // The middle row has no third field and drops out. The two points left are 20 apart and 10 in
  // height, so the length is hypot(20, 10); the Distance column alone would give 20.
  ASSERT_TRUE(InsertTopography(targets,
                               File({{"0", "0", "100"}, {"10", "99"}, {"20", "20", "110"}}),
                               {R::X, R::Distance, R::Alt}, line));
  ASSERT_EQ(line.Length(), 2);
  EXPECT_DOUBLE_EQ(line[1].re, std::hypot(20, 10));

  // No altitude: nothing; altitude without a key column: an empty line, elevations 0.
  targets = Targets({0, 5});
  EXPECT_FALSE(InsertTopography(targets, file, {R::X}, line));
  EXPECT_EQ(targets[0].elevation, NoValue);
  // Succeeds although no column gives a position, and empties the two points left in line by the
  // earlier call.
  ASSERT_TRUE(InsertTopography(targets, file, {R::None, R::Alt}, line));
  EXPECT_TRUE(line.IsEmpty());
  EXPECT_EQ(targets[1].elevation, 0);
  // A file of two lines is not shown: its rows take no part.
  targets = Targets({0, 5, 10});
  ASSERT_TRUE(InsertTopography(targets, File({{"0", "100"}, {"10", "100"}}), {R::X, R::Alt}, line));
  EXPECT_TRUE(line.IsEmpty());
}

}  // namespace
}  // namespace qv
