#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "dataprep/true_apparent_resistivity.h"

namespace qv {
namespace {

const arofdoubleM kDry{0.0, 3.0};

TEST(TrueAppRes, DryGroundInterpolatesAndExtrapolatesLinearlyInTheLogarithms) {
  // 1 ohm m gives 0.1 ohm, 1000 ohm m gives 100 ohm: K = 10.
  const arofdoubleM q{std::log(0.1), std::log(100.0)};
  EXPECT_NEAR(TrueAppRes(q, kDry, false, std::log(1.0)), 10.0, 1e-9);
  EXPECT_NEAR(TrueAppRes(q, kDry, false, std::log(1000.0)), 10000.0, 1e-6);
  EXPECT_NEAR(TrueAppRes(q, kDry, false, std::log(0.01)), 0.1, 1e-12);
}

TEST(TrueAppRes, ResponsesThatCannotBeInvertedGiveNoValue) {
  const arofdoubleM water = TrialLogs(5.0, 0.3);
  ASSERT_EQ(water.Length(), 14);
  EXPECT_NEAR(water[0], std::log10(0.3) - 2.3, 1e-12);
  EXPECT_NEAR(water[13], std::log10(0.3) + 8.05, 1e-12);
  arofdoubleM q(14);
  for (int k = 0; k < 14; ++k) q[k] = std::log(10.0) * water[k] * 0.8 - 1.0;
  // Under water, above the most resistive trial.
  EXPECT_EQ(TrueAppRes(q, water, true, q[13] + 0.1), NoValue);
  const double inside = TrueAppRes(q, water, true, q[5]);
  EXPECT_NEAR(std::log10(inside), water[5], 1e-9);
  // A response that is not finite, or does not grow with the resistivity.
  EXPECT_EQ(TrueAppRes(arofdoubleM{std::nan(""), 1.0}, kDry, false, 0.5), NoValue);
  EXPECT_EQ(TrueAppRes(arofdoubleM{1.0, 1.0}, kDry, false, 1.0), NoValue);
  EXPECT_EQ(TrueAppRes(arofdoubleM{2.0, 1.0}, kDry, false, 1.5), NoValue);
  EXPECT_EQ(TrueAppRes(arofdoubleM{1.0, 2.0}, kDry, false, std::nan("")), NoValue);
}

// A homogeneous ground of rho gives every record rho / K; a trial may stop or throw.
class FakeTrials : public TrialForward {
 public:
  explicit FakeTrials(Asource& data) : data_(data) {}
  bool RunHomogeneous(double rho) override {
    ++runs;
    if (runs == throwAt) throw std::runtime_error("trial failed");
    if (runs == stopAt) return false;
    for (source& s : data_)
      for (int j = 0; j < s.dvCalc.Length(); ++j) s.dvCalc[j] = rho / s.receivers[j].geomFactor;
    return true;
  }
  void RestoreModel() override {
    ++restored;
    for (source& s : data_)
      for (int j = 0; j < s.dvCalc.Length(); ++j) s.dvCalc[j] = 7.0 / s.receivers[j].geomFactor;
  }
  int runs = 0, restored = 0, stopAt = -1, throwAt = -1;

 private:
  Asource& data_;
};

Asource TwoRecords() {
  source s;
  s.mIndex = arofintM{0, 1};
  s.nIndex = arofintM{1, 2};
  s.resObs = arofdoubleM{0.5, NoValue};
  s.appObs = arofdoubleM{1.0, 2.0};
  s.dvCalc = arofdoubleM{1.0, NoValue};
  s.appCalc = arofdoubleM{3.0, 4.0};
  s.receivers = DynArray<grpar>(2);
  s.receivers[0].geomFactor = 20.0;
  s.receivers[1].geomFactor = -40.0;
  return Asource{s};
}

TEST(CalculateTrueAppRes, OnAGroundOfConstantFactorItIsKTimesR) {
  Asource data = TwoRecords();
  FakeTrials trials(data);
  ASSERT_TRUE(CalculateTrueApparentResistivity(data, trials, NoValue, 1.0));
  EXPECT_EQ(trials.runs, 2);
  EXPECT_EQ(trials.restored, 1);
  const source& s = data[0];
  EXPECT_NEAR(s.appObs[0], 0.5 * 20.0, 1e-9);
  EXPECT_NEAR(s.appCalc[0], 7.0, 1e-9);  // the restored model's response
  EXPECT_NEAR(s.receivers[0].geomFactor, 20.0, 1e-9);
  // A negative factor: the apparent value from |R|, the factor keeps its sign. Without
  // an observed resistance the observed apparent value stays.
  EXPECT_NEAR(s.appCalc[1], 7.0, 1e-9);
  EXPECT_NEAR(s.receivers[1].geomFactor, -40.0, 1e-9);
  EXPECT_EQ(s.appObs[1], 2.0);
}

TEST(CalculateTrueAppRes, AStoppedOrFailedTrialRestoresTheModelAndKeepsTheValues) {
  for (const bool throws : {false, true}) {
    Asource data = TwoRecords();
    FakeTrials trials(data);
    (throws ? trials.throwAt : trials.stopAt) = 2;
    if (throws) {
      EXPECT_THROW(CalculateTrueApparentResistivity(data, trials, NoValue, 1.0),
                   std::runtime_error);
    } else {
      EXPECT_FALSE(CalculateTrueApparentResistivity(data, trials, NoValue, 1.0));
    }
    EXPECT_EQ(trials.restored, 1) << throws;
    EXPECT_EQ(data[0].appObs[0], 1.0);
    EXPECT_EQ(data[0].receivers[0].geomFactor, 20.0);
  }
}

}  // namespace
}  // namespace qv
