#include "methods/quick1d.h"
#include "methods/tests/wenner_line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sections/model_section_data.h"
#include "state/main_state.h"

// The quick 1D inversion along the line: one sounding against synthetic data, and the
// soundings built from a line's readings and interpolated into the model grid.
namespace qv {
namespace {

VesRecord Wenner(double a) {
  VesRecord r;
  r.AM = a;
  r.AN = 2 * a;
  r.BM = 2 * a;
  r.BN = a;
  EXPECT_TRUE(VesGeomFactor(r));
  return r;
}

vesdata WennerSounding(const arofdoubleM& rho, const arofdoubleM& h) {
  vesdata records;
  for (double a = 1.0; a < 200.0; a *= 1.6) records.Append(Wenner(a));
  PrepareVesFilters(records);
  const arofdoubleM observed = VesForward(rho, h, records);
  for (int k = 0; k < records.Length(); ++k) records[k].ObservedRhoA = observed[k];
  return records;
}

TEST(Invert1DSounding, RecoversLayersAndIgnoresReadingsThatDoNotTakePart) {
  const arofdoubleM truth{50.0, 500.0, 5.0};
  const arofdoubleM h{3.0, 10.0};
  vesdata records = WennerSounding(truth, h);
  const int measured = records.Length();
  // A reading without a value or without weight must not steer the result.
  records.Append(Wenner(7.7));
  records[records.High()].ObservedRhoA = NoValue;
  records.Append(Wenner(8.8));
  records[records.High()].ObservedRhoA = 1e6;
  records[records.High()].Weight = 0.0;
  arofdoubleM rho{100.0, 100.0, 100.0};
  Sounding1DSettings s;
  s.DampingFac = 1e-4;
  Invert1DSounding(records, rho, h, s);
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(rho[p] / truth[p], 1.0, 0.05) << p;
  // The readings hold the response of the model handed back.
  const arofdoubleM check = VesForward(rho, h, records);
  for (int k = 0; k < measured; ++k) {
    EXPECT_NEAR(records[k].CalculatedRhoA / records[k].ObservedRhoA, 1.0, 0.02) << k;
    EXPECT_DOUBLE_EQ(records[k].CalculatedRhoA, check[k]) << k;
  }
}

TEST(Invert1DSounding, AHomogeneousEarthAndTheBounds) {
  const arofdoubleM h{1.0, 1.5, 2.0, 3.0, 4.0};
  vesdata records = WennerSounding(arofdoubleM(6, 50.0), h);
  arofdoubleM rho(6, 100.0);
  Invert1DSounding(records, rho, h, {});
  for (double r : rho) EXPECT_NEAR(r / 50.0, 1.0, 0.01);

  // A 5 ohm·m earth under a lower limit of 10: every layer held at the limit.
  vesdata low = WennerSounding(arofdoubleM(6, 5.0), h);
  rho = arofdoubleM(6, 100.0);
  Sounding1DSettings s;
  s.minres0 = 10.0;
  Invert1DSounding(low, rho, h, s);
  for (double r : rho) EXPECT_DOUBLE_EQ(r, 10.0);

  // No reading takes part: the model stays.
  for (VesRecord& r : low) r.Weight = 0.0;
  rho = arofdoubleM(6, 77.0);
  Invert1DSounding(low, rho, h, {});
  for (double r : rho) EXPECT_EQ(r, 77.0);
}

TEST(Find1dapproxprof, SoundingCountHalvesToEven) {
  for (const auto& [electrodes, soundings] :
       std::vector<std::pair<int, int>>{{25, 12}, {26, 13}, {27, 14}, {2, 1}, {3, 2}})
    EXPECT_EQ(SoundingCount(electrodes), soundings) << electrodes;
}

// A grid of `columns` columns from x 0 and `rows` rows, every cell 100 ohm·m.
void Grid(ModelSectionData& section, int columns, double width, int rows) {
  section.LastColumn = columns - 1;
  section.LastRow = rows - 1;
  for (int c = 0; c <= columns; ++c) section.XNodes.Append(c * width);
  section.ZNodes.Append(0.0);
  for (int r = 1; r <= rows; ++r) section.ZNodes.Append(section.ZNodes.back() + 0.5 * r);
  section.ValueLayers = arararofdoubleM{ararofdoubleM(columns)};
  for (arofdoubleM& column : section.ValueLayers[0]) column = arofdoubleM(rows, 100.0);
}

TEST(Find1dapproxprof, ColumnsInterpolateBetweenTheSoundingsAroundThem) {
  ModelSectionData section;
  Grid(section, 10, 1.0, 2);  // centres 0.5 .. 9.5
  InterpolateSoundings({2.0, 5.5, 8.0}, {{10.0, 1.0}, {99.0, 2.0}, {40.0, 3.0}}, section);
  const ararofdoubleM& g = section.ValueLayers[0];
  EXPECT_DOUBLE_EQ(g[0][0], 10.0);  // before the first sounding
  EXPECT_DOUBLE_EQ(g[9][1], 3.0);   // beyond the last
  EXPECT_DOUBLE_EQ(g[3][0], 10.0 + (3.5 - 2.0) / 3.5 * 89.0);
  // A centre exactly on an inner sounding: between that sounding's neighbours.
  EXPECT_DOUBLE_EQ(g[5][0], 10.0 + (5.5 - 2.0) / 6.0 * 30.0);
}

TEST(Find1dapproxprof, AHomogeneousLineFillsEveryCell) {
  MainState st = testing::WennerLine(24, 50.0);
  // Readings that say nothing about the layers: symmetric ones (no geometric factor)
  // and apparent resistivities not above 0.
  for (int i = 0; i + 2 < 24; ++i) {
    source s = st.data.Sources[0];
    s.aIndex = i;
    s.bIndex = i + 2;
    s.mIndex = {i + 1};
    s.nIndex = {i + 1};
    s.receivers = {s.receivers[0]};
    s.receivers[0].pseudoX = i + 1;
    st.data.Sources.Append(s);
    source negative = st.data.Sources[i];
    negative.appObs = {-5.0};
    st.data.Sources.Append(negative);
  }
  ModelSectionData section;
  Grid(section, 23, 1.0, 4);
  std::string message;
  ASSERT_TRUE(Find1dapproxprof(st, section, message)) << message;
  for (const arofdoubleM& column : section.ValueLayers[0])
    for (double v : column) EXPECT_NEAR(v / 50.0, 1.0, 0.01);

  // No reading plotted within 8.4 .. 12.5: the sounding at 10.45 (window ±1.92) is
  // dropped and its columns bridged by its neighbours.
  MainState gap = testing::WennerLine(24, 50.0);
  for (source& s : gap.data.Sources)
    if (std::fabs(s.receivers[0].pseudoX - 10.45) <= 2.05) s.receivers[0].activeRes = false;
  ModelSectionData bridged;
  Grid(bridged, 23, 1.0, 4);
  ASSERT_TRUE(Find1dapproxprof(gap, bridged, message)) << message;
  for (const arofdoubleM& column : bridged.ValueLayers[0])
    for (double v : column) EXPECT_NEAR(v / 50.0, 1.0, 0.01);
}

TEST(Find1dapproxprof, NothingToInvertLeavesTheModel) {
  std::string message;
  ModelSectionData section;
  Grid(section, 3, 1.0, 2);
  // Two electrodes: one sounding position, no spacing between positions.
  EXPECT_FALSE(Find1dapproxprof(testing::WennerLine(2, 50.0), section, message));
  EXPECT_FALSE(message.empty());
  // Every window holds four readings or fewer.
  MainState sparse = testing::WennerLine(24, 50.0);
  for (source& s : sparse.data.Sources) s.receivers[0].activeRes = false;
  message.clear();
  EXPECT_FALSE(Find1dapproxprof(sparse, section, message));
  EXPECT_NE(message.find("not changed"), std::string::npos);
  for (const arofdoubleM& column : section.ValueLayers[0])
    for (double v : column) EXPECT_EQ(v, 100.0);
}

}  // namespace
}  // namespace qv
