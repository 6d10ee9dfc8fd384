/*
 * Checks the texts put at the electrodes and how many electrodes are skipped between marks. The
 * misfit labels rest on ElectrodeRmsPercent, which is tested by itself first, on the same
 * two-source data set that the label test uses.
 */
#include "presentation/electrode_labels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(ElectrodeMarkStep, KeepsLongLinesReadable) {
  // The step is the number of gaps over 50 for indexes or over 30 for the wider texts, rounded and
  // never below 1, so that a line with one electrode or none still gets a usable step.
  struct Case {
    int electrodes;
    int mode;
    int step;
  } cases[] = {
      {120, electrodelabel::Index, 2},     // 119 / 50 = 2.38
      {120, electrodelabel::Distance, 4},  // 119 / 30 = 3.97
      {120, electrodelabel::Rms, 4},      {20, electrodelabel::Index, 1},
      {20, electrodelabel::Distance, 1},  // 19 / 30 rounds to 1
      {0, electrodelabel::Index, 1},      {1, electrodelabel::Rms, 1},
      {76, electrodelabel::Index, 2},   // 75 / 50 = 1.5: half to even
      {126, electrodelabel::Index, 2},  // 125 / 50 = 2.5: half to even
  };
  for (const Case& c : cases)
    EXPECT_EQ(ElectrodeMarkStep(c.electrodes, c.mode), c.step)
        << c.electrodes << " electrodes, mode " << c.mode;
}

// Four electrodes; two readings: A0 B1 M2 N3 off by +10 %, A0 B3 M1 N2 off by -20 %, and
// one reading without a calculated value, which counts for nobody.
Asource TwoReadings() {
  source s;
  s.aIndex = 0;
  s.bIndex = 1;
  s.mIndex = arofintM{2};
  s.nIndex = arofintM{3};
  s.appObs = arofdoubleM{100.0};
  s.appCalc = arofdoubleM{110.0};
  source t;
  t.aIndex = 0;
  t.bIndex = 3;
  // Both receivers use the same electrodes, so if the one without a calculated value were counted,
  // it would disturb the means of electrodes 0 to 3.
  t.mIndex = arofintM{1, 1};
  t.nIndex = arofintM{2, 2};
  t.appObs = arofdoubleM{50.0, 50.0};
  t.appCalc = arofdoubleM{40.0, NoValue};
  return Asource{s, t};
}

TEST(ElectrodeRmsPercent, RootMeanSquareOfTheReadingsAnElectrodeTakesPartIn) {
  const std::vector<double> rms = ElectrodeRmsPercent(TwoReadings(), 5);
  ASSERT_EQ(rms.size(), 5u);
  // Each of the four electrodes takes part in both readings: sqrt((0.01 + 0.04) / 2) = 15.8 %.
  const double both = 100.0 * std::sqrt((0.1 * 0.1 + 0.2 * 0.2) / 2);
  for (int e = 0; e < 4; ++e) EXPECT_NEAR(rms[static_cast<std::size_t>(e)], both, 1e-9) << e;
  EXPECT_EQ(rms[4], NoValue);  // in no reading
}

TEST(ElectrodeRmsPercent, IndexesOutsideTheListAreLeftOut) {
  Asource data = TwoReadings();
  data[0].mIndex[0] = 7;
  data[0].nIndex[0] = NoElectrode;
  const std::vector<double> rms = ElectrodeRmsPercent(data, 4);
  // The first reading still counts for its valid electrodes 0 and 1, though its M and N are now
  // unusable.
  EXPECT_NEAR(rms[0], 100.0 * std::sqrt((0.01 + 0.04) / 2), 1e-9);
  // Only the second reading names them now.
  EXPECT_NEAR(rms[2], 20.0, 1e-9);
  EXPECT_NEAR(rms[3], 20.0, 1e-9);
}

TEST(ElectrodeLabels, NumbersPositionsAndMisfits) {
  elecarray electrodes(4);
  for (int i = 0; i < 4; ++i) electrodes[i].xRead = 2.5 * i;
  const Asource data = TwoReadings();
  EXPECT_EQ(ElectrodeLabels(data, electrodes, electrodelabel::Index),
            (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(ElectrodeLabels(data, electrodes, electrodelabel::Distance),
            (std::vector<std::string>{"0", "2.5", "5", "7.5"}));
  EXPECT_EQ(ElectrodeLabels(data, electrodes, electrodelabel::Rms)[0], "15.8");
  // Even without texts there is one entry per electrode, all empty.
  EXPECT_EQ(ElectrodeLabels(data, electrodes, electrodelabel::Nothing),
            (std::vector<std::string>(4)));
}

}  // namespace
}  // namespace qv
