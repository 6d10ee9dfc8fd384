/*
 * Takes a vertical sounding from readings to a layered model in the section. Synthetic Wenner
 * readings are turned into sounding records, inverted on the section's own depth layers, and the
 * result is written to all columns. The readings come from a closed formula, so the expected
 * model, 100 over 10 with the boundary at 5 m, is known beforehand.
 */
#include "mainwindow/ves_sounding.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Wenner readings centred at x 100 over 100 ohm m on 10 ohm m at 5 m, the observed
// values from the closed-form image series.
double WennerTwoLayer(double a) {
  // The reflection coefficient at the boundary: -90 / 110, about -0.82.
  const double k = (10.0 - 100.0) / (10.0 + 100.0);
  double sum = 0.0, kn = 1.0;
  // kn holds k to the power n. Its size stays below 1, so the terms die out long before the loop
  // ends.
  for (int n = 1; n < 5000; ++n) {
    kn *= k;
    const double x = 2.0 * n * 5.0 / a;
    sum += kn * (1.0 / std::sqrt(1.0 + x * x) - 1.0 / std::sqrt(4.0 + x * x));
  }
  return 100.0 * (1.0 + 4.0 * sum);
}

class SoundingTest : public ::testing::Test {
 protected:
  // Each spacing a puts A, M, N and B at 100 - 1.5a, 100 - 0.5a, 100 + 0.5a and 100 + 1.5a; for a
  // = 2 that is 97, 99, 101 and 103. A point is a source index and a receiver index, and since
  // each reading is a source of its own, the receiver is always 0.
  SoundingTest() {
    for (double a : {1.0, 2.0, 4.0, 8.0, 16.0, 32.0}) {
      const int first = Electrode(100 - 1.5 * a);
      const int m = Electrode(100 - 0.5 * a), n = Electrode(100 + 0.5 * a);
      const int b = Electrode(100 + 1.5 * a);
      Reading(first, b, m, n, WennerTwoLayer(a));
      points.emplace_back(state.data.Sources.High(), 0);
    }
    // A symmetric reading (M and N equidistant from A and B) has no geometric factor.
    Reading(Electrode(90), Electrode(110), Electrode(100), Electrode(100), 50.0);
    points.emplace_back(state.data.Sources.High(), 0);
  }
  // Returns the index of the electrode at x and appends one if there is none. The exact comparison
  // works because the positions used are multiples of 0.5, which a double holds exactly.
  int Electrode(double x) {
    for (int i = 0; i < state.data.Electrodes.Length(); ++i)
      if (state.data.Electrodes[i].x == x) return i;
    elecrec e;
    e.x = x;
    state.data.Electrodes.Append(e);
    return state.data.Electrodes.High();
  }
  // One receiver per source: all the receiver arrays have length one and share index 0.
  void Reading(int a, int b, int m, int n, double rhoA) {
    source s;
    s.aIndex = a;
    s.bIndex = b;
    s.mIndex = arofintM{m};
    s.nIndex = arofintM{n};
    s.mY = arofdoubleM{0.0};
    s.nY = arofdoubleM{0.0};
    s.appObs = arofdoubleM{rhoA};
    s.weight = arofdoubleM{1.0};
    state.data.Sources.Append(s);
  }
  MainState state;
  std::vector<std::pair<int, int>> points;
};

TEST_F(SoundingTest, InvertsOnTheSectionLayersAndAppliesToEveryColumn) {
  SoundingRecords built = BuildSoundingRecords(state, points);
  ASSERT_EQ(built.records.Length(), 6);  // the symmetric reading is left out
  // pointOf leads from a record back to its place in points. The last record is point 5, as point
  // 6 is the symmetric reading.
  EXPECT_EQ(built.pointOf.back(), 5);
  // For a Wenner array the geometric factor is 2 pi a, here with a = 1.
  EXPECT_NEAR(built.records[0].GeomFactor, 2 * 3.141592653589793 * 1.0, 1e-9);

  ModelSectionData section;
  section.LastColumn = 2;
  section.LastRow = 1;
  section.XNodes = arofdoubleM{0, 50, 150, 200};
  // The layer boundary at 5 matches that of the synthetic ground, so two layers can reproduce the
  // data.
  section.ZNodes = arofdoubleM{0, 5, 30};
  section.ValueLayers =
      arararofdoubleM{ararofdoubleM{arofdoubleM{50, 50}, arofdoubleM{60, 70}, arofdoubleM{80, 90}}};
  arofdoubleM model;
  // Light smoothing between the layers: the sharp contrast comes back.
  ASSERT_TRUE(
      InvertSounding(built.records, section, Sounding1DSettings{1.0, 10000.0, 1e-4}, model));
  ASSERT_EQ(model.Length(), 2);
  EXPECT_NEAR(model[0] / 100.0, 1.0, 0.03);
  EXPECT_NEAR(model[1] / 10.0, 1.0, 0.03);
  for (const VesRecord& r : built.records)
    EXPECT_NEAR(r.CalculatedRhoA / r.ObservedRhoA, 1.0, 1e-2);

  ASSERT_TRUE(ApplySoundingModel(section, model));
  // The columns held different values before, so equal ones now must come from the model.
  for (const arofdoubleM& column : section.ValueLayers[0]) {
    EXPECT_EQ(column[0], model[0]);
    EXPECT_EQ(column[1], model[1]);
  }
  EXPECT_FALSE(ApplySoundingModel(section, arofdoubleM{5.0}));  // one layer: nothing
}

// The bad pairs are a negative source, a source beyond the seven present and a receiver beyond the
// only one.
TEST_F(SoundingTest, OutOfRangePairsAndNoMeshGiveNothing) {
  const std::vector<std::pair<int, int>> bad{{-1, 0}, {99, 0}, {0, 5}};
  EXPECT_TRUE(BuildSoundingRecords(state, bad).records.IsEmpty());
  SoundingRecords built = BuildSoundingRecords(state, points);
  ModelSectionData empty;
  // Starts with one value, so the final check shows that a refused inversion empties the model.
  arofdoubleM model{1.0};
  EXPECT_FALSE(InvertSounding(built.records, empty, Sounding1DSettings{}, model));
  EXPECT_TRUE(model.IsEmpty());
}

// Each inner depth node gives two points, one per neighbouring value, which draws the vertical
// step. The outer nodes 0 and 20 are replaced by the limits 0.5 and 100.
TEST(SoundingModelSteps, StepLineOverTheDepthNodes) {
  const auto steps =
      SoundingModelSteps(arofdoubleM{0, 2, 6, 20}, arofdoubleM{10, 20, 30}, 0.5, 100);
  const std::vector<std::pair<double, double>> want{{0.5, 10}, {2, 10}, {2, 20},
                                                    {6, 20},   {6, 30}, {100, 30}};
  EXPECT_EQ(steps, want);
}

}  // namespace
}  // namespace qv
