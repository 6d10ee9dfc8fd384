#include "presentation/model_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "presentation/sounding_rows.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// A flat model of 20 columns (1 m wide, from 0 m) and 20 rows (1 m thick), cell value
// 100 c + r.
class ModelPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    arofdoubleM x(21), z(21);
    for (int i = 0; i <= 20; ++i) x[i] = z[i] = i;
    s.SetMesh(x, z, arofcomplexM(), 100.0);
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r) s.ValueLayers[0][c][r] = 100.0 * c + r + 0.125;
  }
  double Cell(int c, int r) const { return s.ValueLayers[0][c][r]; }
  ModelSectionData s;
};

std::vector<std::vector<double>> Numbers(const std::string& text) {
  std::vector<std::vector<double>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<double> n;
    for (double v; fields >> v;) n.push_back(v);
    lines.push_back(n);
  }
  return lines;
}

TEST_F(ModelPartsTest, SelectionTravelsRelativeToItsTopLeftCorner) {
  EXPECT_EQ(SelectionText(s), "");  // nothing selected: nothing to write
  s.Selected[3][5] = s.Selected[4][7] = true;
  const std::string text = SelectionText(s);
  const auto lines = Numbers(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<double>{0, 0, Cell(3, 5)}));
  EXPECT_EQ(lines[1], (std::vector<double>{1, 2, Cell(4, 7)}));
  EXPECT_EQ(text.substr(text.find('\r') - 1, 3), " \r\n");  // a blank ends each line

  // Loaded where (10, 10) is the top-left selected cell.
  const double a = Cell(3, 5), b = Cell(4, 7);
  s.ClearSelectionSilently();
  s.Selected[10][10] = s.Selected[12][11] = true;
  EXPECT_EQ(LoadSelectionText(s, text), 2);
  EXPECT_EQ(Cell(10, 10), a);
  EXPECT_EQ(Cell(11, 12), b);

  // Nothing selected: from (0, 0).
  s.ClearSelectionSilently();
  EXPECT_EQ(LoadSelectionText(s, text), 2);
  EXPECT_EQ(Cell(0, 0), a);
  EXPECT_EQ(Cell(1, 2), b);
}

TEST_F(ModelPartsTest, DamagedSelectionLinesAreSkipped) {
  const double before = Cell(0, 0);
  const std::string damaged =
      "1e300 0 5\n"  // an offset no grid holds (and no integer either)
      "-1e300 0 5\n"
      "0 1e19 5\n"
      "25 0 5\n"  // beyond the grid
      "-1 0 5\n"
      "0 0\n"  // too few numbers
      "x y z\n"
      "0 0 nan\n"
      "0 0 123456789\n"  // the no-value mark is no cell value
      "\n"
      "2 3 7.5 \n";  // the one good line
  EXPECT_EQ(LoadSelectionText(s, damaged), 1);
  EXPECT_EQ(Cell(0, 0), before);
  EXPECT_EQ(Cell(2, 3), 7.5);
}

TEST_F(ModelPartsTest, ExtractedLogAveragesTheRangeInEitherOrder) {
  EXPECT_EQ(ColumnOfDistance(s.XNodes, 2.0), 2);
  EXPECT_EQ(ColumnOfDistance(s.XNodes, 20.0), -1);
  EXPECT_EQ(ColumnOfDistance(s.XNodes, -0.5), -1);
  const std::string text = ExtractLogText(s, 2.5, 4.2);
  EXPECT_EQ(text, ExtractLogText(s, 4.2, 2.5));
  const auto lines = Numbers(text);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[3], (std::vector<double>{3.5, 300 + 3.125, 3, 4}));
  EXPECT_EQ(ExtractLogText(s, 2.5, 25), "");

  // The log read back into other columns gives the same values.
  ASSERT_TRUE(LoadLogText(s, text, 10.5, 11.5));
  for (int r = 0; r < 20; ++r) EXPECT_NEAR(Cell(10, r), 300 + r + 0.125, 1e-9 * Cell(10, r));
  EXPECT_EQ(Cell(12, 0), 1200.125);
}

TEST_F(ModelPartsTest, LoadedLogIsTheThicknessWeightedHarmonicMeanOfEveryLayerOnce) {
  // One row of 10 m over 10 (0-3 m), 100 (3-6 m) and 1000 ohm m (6 m down): two log
  // boundaries inside the row, each layer counted once.
  ModelSectionData thick;
  thick.SetMesh({0, 1, 2}, {0, 10, 20}, arofcomplexM(), 100.0);
  const std::string log =
      "1.5 10 0 3\n"
      "4.5 100 3 6\n"
      "bad line\n"
      "5 0 5 6\n"  // a value of 0: no layer (no division by zero)
      "8 1000 6 10\n";
  ASSERT_TRUE(LoadLogText(thick, log, 0.5, 0.5));
  EXPECT_NEAR(thick.ValueLayers[0][0][0], 10.0 / (3 / 10.0 + 3 / 100.0 + 4 / 1000.0), 1e-9);
  EXPECT_NEAR(thick.ValueLayers[0][0][0], 29.94, 0.005);
  EXPECT_NEAR(thick.ValueLayers[0][0][1], 1000.0, 1e-9);  // the last layer reaches down
  EXPECT_EQ(thick.ValueLayers[0][1][0], 100.0);           // outside the range

  // Equal halves of 10 and 1000 ohm m in a row: about 19.8.
  ASSERT_TRUE(LoadLogText(s, "0.25 10 0 0.5\n0.75 1000 0.5 1\n", 1.0, 1.0));
  EXPECT_NEAR(Cell(1, 0), 1.0 / (0.5 / 10 + 0.5 / 1000), 1e-9);
  EXPECT_NEAR(Cell(1, 0), 19.80, 0.005);

  // The maximum left of the minimum, or outside: nothing changes.
  const double before = Cell(5, 0);
  EXPECT_FALSE(LoadLogText(s, "0.5 10 0 1\n", 6.5, 5.5));
  EXPECT_FALSE(LoadLogText(s, "0.5 10 0 1\n", 5.5, 40));
  EXPECT_EQ(Cell(5, 0), before);
}

TEST(SoundingRowsOfData, FamiliesDecideThePageAndIPSlotsKeepTheirMeaning) {
  auto record = [](int a, int b, std::vector<std::pair<int, int>> mn) {
    source s;
    s.aIndex = a;
    s.bIndex = b;
    for (const auto& [m, n] : mn) {
      s.mIndex.Append(m);
      s.nIndex.Append(n);
      s.appObs.Append(100);
      s.appObsAlt.Append(4);
      s.resObs.Append(0.5);
      s.resObsAlt.Append(0.25);
    }
    return s;
  };
  // Pole-dipole readings, and more dipole-pole readings (which count in no family).
  const Asource poleDipole = {record(0, -1, {{1, 2}, {2, 3}}),
                              record(3, 4, {{5, -1}, {6, -1}, {7, -1}})};
  const SoundingRows rows = SoundingRowsOfDataSet(poleDipole, 0, false);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(SoundingPageOfRows(rows, NoValue), SoundingPage::PoleDipole);
  EXPECT_EQ(SoundingPageOfRows(rows, 12.0), SoundingPage::Streamer);
  EXPECT_EQ(SoundingPageOfRows({}, NoValue), SoundingPage::SchlumbergerWenner);
  for (const SoundingRow& r : rows) EXPECT_EQ(r[6], NoValue);  // no IP
  EXPECT_EQ(rows[3][1], 3);
  EXPECT_EQ(rows[3][4], -1);

  // A gradient reading (the pair between the currents) is Schlumberger-like; IP mode
  // gives the same row as resistivity mode with the slots exchanged.
  const Asource gradient = {record(0, 9, {{3, 4}, {4, 5}}), record(0, 1, {{2, 3}})};
  EXPECT_EQ(SoundingFamilyCounts(SoundingRowsOfDataSet(gradient, 0, true)),
            (std::array<int, 4>{2, 0, 1, 0}));
  const SoundingRow res = SoundingRowsOfDataSet(gradient, 0, true)[0];
  EXPECT_EQ(res[5], 100);
  EXPECT_EQ(res[6], 4);
  EXPECT_EQ(res[7], 0.5);
  const SoundingRow ip = SoundingRowsOfDataSet(gradient, 1, true)[0];
  EXPECT_EQ(ip[5], 4);  // the twins hold resistivity in IP mode
  EXPECT_EQ(ip[6], 100);
  EXPECT_EQ(ip[7], 0.25);
}

}  // namespace
}  // namespace qv
