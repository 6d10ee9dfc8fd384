/*
 * Checks boundary lines from their file and clipboard text through to their effect on smoothing a
 * section. Points hold the distance in `re` and the depth in `im`. The file tests write real files
 * with fixed names under the build directory and read them back, and missing.bnd must not exist
 * there. The smoothing tests build small unit-cell sections with TwoBlocks and read single links
 * with WeightOf, where cell (i, j) has the index i times the layer count plus j.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "mainwindow/apriori_boundaries.h"
#include "mainwindow/boundary_smoothing.h"
#include "sections/model_section_data.h"

// The a-priori boundary lines outside the window: the points handed to the calculation,
// the ".bnd" file, the isoline table of the clipboard and the smoothing between
// boundaries.
namespace qv {
namespace {

std::string TestFile(const std::string& name) {
  return std::string(QV_BINARY_DIR) + "/bnd_" + name;
}

// Binary mode keeps CR and LF exactly as given on every platform. The temporary stream closes at
// the end of the statement, so the file is complete before a test reads it.
void WriteBytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

BoundaryLine Line(std::string look, arofcomplexM points) {
  return BoundaryLine{std::move(look), std::move(points)};
}

TEST(BoundaryPoints, OnlyLinesOfTwoPointsOrMoreReachTheCalculation) {
  const DynArray<BoundaryLine> lines = {Line("", {}), Line("", {{1, 2}}),
                                        Line("", {{0, 1}, {2, 3}, {4, 5}})};
  const ararofcomplexM points = GetBoundaryPoints(lines);
  ASSERT_EQ(points.Length(), 1);
  ASSERT_EQ(points[0].Length(), 3);
  EXPECT_EQ(points[0][2].re, 4.0);
  EXPECT_EQ(points[0][2].im, 5.0);
}

TEST(BoundaryFile, RoundTripKeepsPointsLooksAndOnePointLines) {
  const DynArray<BoundaryLine> lines = {
      Line("look-a", {{0.5, 1.25}, {-12.75, 3.0}, {123456.789, -0.001}}),
      Line("", {{7.0, 8.0}}),  // one point: comes back with it
      Line("look-c", {}),      // no points: not loaded
  };
  const std::string file = TestFile("roundtrip.bnd");
  ASSERT_TRUE(WriteBoundaryFile(file, lines));
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Each number fills 24 characters: a sign place, 16 for the mantissa, 6 for the exponent and a
  // blank. The first point therefore makes up the 48 compared.
  EXPECT_EQ(text.substr(0, 48), " 5.00000000000000E-0001  1.25000000000000E+0000 ");
  EXPECT_NE(text.find(" \r\nlook-a\r\n"), std::string::npos);
  // A line without points is still written, as an empty number row before its look; it is dropped
  // only on reading.
  EXPECT_NE(text.find("\r\n\r\nlook-c\r\n"), std::string::npos);

  DynArray<BoundaryLine> back;
  std::string error;
  ASSERT_TRUE(ReadBoundaryFile(file, {}, back, error)) << error;
  ASSERT_EQ(back.Length(), 2);
  EXPECT_EQ(back[0].seriesText, "look-a");
  ASSERT_EQ(back[0].points.Length(), 3);
  // Exact comparison works because these values have at most nine significant digits and the file
  // carries 15. A value such as 1.0 / 3 would not come back bit for bit.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[0].points[i].re, lines[0].points[i].re);
    EXPECT_EQ(back[0].points[i].im, lines[0].points[i].im);
  }
  EXPECT_EQ(back[1].seriesText, "");
  EXPECT_EQ(back[1].points.Length(), 1);
}

TEST(BoundaryFile, NumbersArePairedAndShortLinesPassedOver) {
  const std::string file = TestFile("pairs.bnd");
  // Three entries of a number row and a look row: the first has an unpaired fifth number and an
  // empty look, the second a lone number and so no point, the third mixes a tab, blanks, a decimal
  // comma and bare LF endings.
  WriteBytes(file, "0 0 5 1 7\r\n\r\n3\r\nlook of a single number\r\n1,5\t2 3 4\nplain\n");
  DynArray<BoundaryLine> lines;
  std::string error;
  ASSERT_TRUE(ReadBoundaryFile(file, {}, lines, error)) << error;
  ASSERT_EQ(lines.Length(), 2);
  ASSERT_EQ(lines[0].points.Length(), 2);  // the 7 is ignored
  EXPECT_EQ(lines[0].points[1].re, 5.0);
  EXPECT_EQ(lines[0].points[1].im, 1.0);
  EXPECT_EQ(lines[1].points[0].re, 1.5);  // a comma reads as the point
  EXPECT_EQ(lines[1].seriesText, "plain");
  EXPECT_EQ(BoundaryFileName("/d/lines.txt"), "/d/lines.bnd");
  // The dot in the directory name must not be taken for the start of an extension.
  EXPECT_EQ(BoundaryFileName("/d.x/lines"), "/d.x/lines.bnd");
}

TEST(BoundaryFile, DamagedFilesLeaveTheLinesAsTheyWere) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* expected;  // part of the message
  };
  const std::string good = "1 2 3 4\r\nok\r\n";
  const std::vector<Case> cases = {
      {"truncated", good + "5 6 7 8\r\n", "ends after line 3"},
      {"truncated in a number", good + "5 6 7", "ends after line 3"},
      {"nan", good + "5 nan 7 8\r\nok\r\n", "line 3 holds a number that is not finite"},
      {"infinity", "-Inf 1 2 3\r\nok\r\n", "line 1 holds a number that is not finite"},
      {"overflow", "1e999 1 2 3\r\nok\r\n", "line 1 holds a number out of range"},
      {"ten megabytes", good + std::string(10 << 20, '7') + " 1\r\nok\r\n",
       "line 3 holds a field longer than 64 characters"},
      {"unreadable look", good + "5 6 7 8\r\nbad\r\n", "line 4 holds a look"},
  };
  const BoundaryLookCheck check = [](std::string_view look) { return look != "bad"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = TestFile("damaged.bnd");
    WriteBytes(file, c.bytes);
    DynArray<BoundaryLine> lines = {Line("kept", {{9, 9}, {8, 8}})};
    std::string error;
    EXPECT_FALSE(ReadBoundaryFile(file, check, lines, error));
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    ASSERT_EQ(lines.Length(), 1);
    EXPECT_EQ(lines[0].seriesText, "kept");
  }
  DynArray<BoundaryLine> lines;
  std::string error;
  EXPECT_FALSE(ReadBoundaryFile(TestFile("missing.bnd"), check, lines, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
}

TEST(IsolineClipboard, RowsOfTabSeparatedNumbersEndingInCrLf) {
  const arofcomplexM line = {{1.5, 2.0}, {3.0, 4.25}};
  // A row is x, the negated sum of offset and depth, and the value times the factor. Depth 2 gives
  // -2 with offset 0 and 98 with offset -100.
  EXPECT_EQ(IsolineClipboardText(line, {}, 12.5, 1.0, 0.0), "1.5\t-2\t12.5\r\n3\t-4.25\t12.5\r\n");
  // With absolute coordinates the offset gives elevations; the display factor scales.
  EXPECT_EQ(IsolineClipboardText(line, {}, 2.0, 10.0, -100.0), "1.5\t98\t20\r\n3\t95.75\t20\r\n");
  // The mesh span 0 to 3 is laid along the geographic line from 100 to 110, so x = 1.5 lies
  // halfway and gives 105.
  const std::vector<PlanPoint> geo =
      IsolineGeographicPoints(line, {{100.0, 200.0}, {110.0, 200.0}}, {0.0, 1.0, 2.0, 3.0});
  ASSERT_EQ(geo.size(), 2u);
  EXPECT_DOUBLE_EQ(geo[0].x, 105.0);
  EXPECT_EQ(IsolineClipboardText(line, geo, 1.0, 1.0, 0.0),
            "1.5\t-2\t1\t105\t200\r\n3\t-4.25\t1\t110\t200\r\n");
}

TEST(IsolineClipboard, NoGeographicPointsWithoutAnXSpan) {
  const arofcomplexM line = {{1.5, 2.0}, {3.0, 4.25}};
  const arofcomplexM geo = {{100.0, 200.0}, {110.0, 200.0}};
  // One node, two coinciding nodes and a single geographic point each leave no span to interpolate
  // over, and the result is empty.
  EXPECT_TRUE(IsolineGeographicPoints(line, geo, {2.0}).empty());
  EXPECT_TRUE(IsolineGeographicPoints(line, geo, {2.0, 2.0}).empty());
  EXPECT_TRUE(IsolineGeographicPoints(line, {{100.0, 200.0}}, {0.0, 3.0}).empty());
}

// ---- Smoothing between boundaries

// columns x layers unit cells; the left half `left`, the right half `right`.
void TwoBlocks(ModelSectionData& s, int columns, int layers, double left, double right) {
  arofdoubleM x(columns + 1), z(layers + 1);
  for (int i = 0; i <= columns; ++i) x[i] = i;
  for (int j = 0; j <= layers; ++j) z[j] = j;
  s.SetMesh(x, z, {}, left);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < layers; ++j) s.ValueLayers[0][i][j] = i < columns / 2 ? left : right;
}

// Returns -1 when the cells are not linked, which the less-than checks below also accept as
// separated.
double WeightOf(const CellNeighbourGraph& g, int cell, int neighbour) {
  for (const CellNeighbour& n : g[static_cast<std::size_t>(cell)])
    if (n.cell == neighbour) return n.weight;
  return -1.0;
}

TEST(BoundarySmoothing, WithoutLinesEveryCellTakesThePlainWeights) {
  ModelSectionData s;
  TwoBlocks(s, 4, 3, 10.0, 10.0);
  const CellNeighbourGraph g = BoundaryNeighbourGraph(s, {});
  ASSERT_EQ(g.size(), 12u);
  // The index is 1 * 3 + 1 = 4. Links to the neighbouring columns weigh 3, those to the layers
  // above and below 1, and diagonal ones 0.2.
  const int Nz = 3, cell = 1 * Nz + 1;  // (1, 1): all eight neighbours
  EXPECT_EQ(g[cell].size(), 8u);
  EXPECT_EQ(WeightOf(g, cell, 2 * Nz + 1), 3.0);
  EXPECT_EQ(WeightOf(g, cell, 0 * Nz + 1), 3.0);
  EXPECT_EQ(WeightOf(g, cell, 1 * Nz + 2), 1.0);
  EXPECT_EQ(WeightOf(g, cell, 1 * Nz + 0), 1.0);
  for (int n : {0 * Nz + 0, 2 * Nz + 2, 2 * Nz + 0, 0 * Nz + 2})
    EXPECT_DOUBLE_EQ(WeightOf(g, cell, n), 0.2);
  EXPECT_EQ(g[0].size(), 3u);  // a corner cell
}

TEST(BoundarySmoothing, ContactKeepsItsContrastAlongABoundary) {
  auto contrast = [](bool withLine) {
    ModelSectionData s;
    TwoBlocks(s, 20, 10, 10.0, 100.0);
    ararofcomplexM lines;
    // The line stands on the contact between columns 9 and 10 and runs one cell past the top and
    // bottom, so every layer is cut.
    if (withLine) lines.Append(arofcomplexM{{10.0, -1.0}, {10.0, 11.0}});
    EXPECT_TRUE(SmoothBetweenBoundaries(s, lines, true));
    EXPECT_EQ(s.ValueLayers[0].Length(), 20);
    EXPECT_EQ(s.ValueLayers[0][0].Length(), 10);
    double sum = 0.0;
    // Summing logarithms gives the geometric mean of the ten layer ratios, which is exactly 10
    // before smoothing.
    for (int j = 0; j < 10; ++j) sum += std::log(s.ValueLayers[0][10][j] / s.ValueLayers[0][9][j]);
    return std::exp(sum / 10);
  };
  const double without = contrast(false), with = contrast(true);
  std::printf("contrast across the contact (true 10): without line %.3f, with line %.3f\n", without,
              with);
  // The upper bound proves that smoothing really blurs the contact; without it, a smoothing that
  // did nothing would pass the second check.
  EXPECT_LT(without, 2.5);
  EXPECT_GT(with, 8.0);
}

TEST(BoundarySmoothing, LineAboveOrBelowASharedSideWeakensItAlike) {
  // A horizontal line 0.1 above and 0.1 below the side between layers 1 and 2.
  auto weight = [](double z) {
    ModelSectionData s;
    TwoBlocks(s, 3, 4, 10.0, 10.0);
    const CellNeighbourGraph g = BoundaryNeighbourGraph(s, {arofcomplexM{{-5.0, z}, {8.0, z}}});
    // Cells (1, 2) and (1, 1) share the side at depth 2, midway between the two line depths tried.
    return WeightOf(g, 1 * 4 + 2, 1 * 4 + 1);
  };
  EXPECT_LT(weight(1.9), 1e-3);
  // A ratio is compared because both weights are tiny, and an absolute tolerance would hide a
  // large relative difference.
  EXPECT_NEAR(weight(1.9) / weight(2.1), 1.0, 1e-9);
}

TEST(BoundarySmoothing, LinesNearTheSidesReachPastTheModelEdges) {
  // The line starts inside the first column and ends inside the last: carried past both
  // edges, it separates every column's cells above it from those below.
  ModelSectionData s;
  TwoBlocks(s, 20, 4, 10.0, 10.0);
  const CellNeighbourGraph g = BoundaryNeighbourGraph(s, {arofcomplexM{{0.5, 2.0}, {19.5, 2.0}}});
  // Columns 0 and 19 are the ones the line covers only halfway as given; column 10 is crossed
  // completely and serves as the reference.
  for (int i : {0, 10, 19}) EXPECT_LT(WeightOf(g, i * 4 + 2, i * 4 + 1), 1e-3) << i;
}

}  // namespace
}  // namespace qv
