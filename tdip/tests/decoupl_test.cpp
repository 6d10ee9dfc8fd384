#include "tdip/decoupl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

// |1/AM - 1/AN - 1/BM + 1/BN| for electrodes on the line.
double DcFactor(double a, double b, double m, double n) {
  auto inv = [](double p, double q) { return 1.0 / std::abs(p - q); };
  return std::abs(inv(a, m) - inv(a, n) - inv(b, m) + inv(b, n));
}

TEST(EMMutualImpedance, LowFrequencyGivesTheHalfSpacePotential) {
  struct Case {
    const char* name;
    double a, b, m, n;
  };
  const Case cases[] = {
      {"dipole-dipole n 1", 0.0, 10.0, 20.0, 30.0},
      {"dipole-dipole n 4", 0.0, 10.0, 50.0, 60.0},
      {"Wenner", 0.0, 30.0, 10.0, 20.0},
  };
  const double rho = 100.0;
  for (const Case& c : cases) {
    const double z =
        std::abs(EMMutualImpedance({c.a, 0}, {c.b, 0}, {c.m, 0}, {c.n, 0}, 1.0 / rho, 0.001));
    const double want = rho / (2 * std::numbers::pi) * DcFactor(c.a, c.b, c.m, c.n);
    EXPECT_NEAR(z / want, 1.0, 1e-4) << c.name;
  }
}

TEST(EMMutualImpedance, OffLineArrayAndZeroWires) {
  // A potential wire across the line, M and N on either side of it: the quadrature
  // points never fall on y = 0 here, and the result is the 3D potential difference.
  const double rho = 50.0;
  const EMPoint a{0, 0}, b{20, 0}, m{40, -5}, n{40, 5};
  EXPECT_NEAR(std::abs(EMMutualImpedance(a, b, m, n, 1 / rho, 0.001)), 0.0, 1e-9);
  const EMPoint m2{40, 3}, n2{40, 13};
  auto inv = [](EMPoint p, EMPoint q) { return 1.0 / std::hypot(p.x - q.x, p.y - q.y); };
  const double want =
      rho / (2 * std::numbers::pi) * std::abs(inv(a, m2) - inv(a, n2) - inv(b, m2) + inv(b, n2));
  EXPECT_NEAR(std::abs(EMMutualImpedance(a, b, m2, n2, 1 / rho, 0.001)) / want, 1.0, 1e-4);
  EXPECT_EQ(std::abs(EMMutualImpedance(a, a, m2, n2, 1 / rho, 1000)), 0.0);
  EXPECT_EQ(std::abs(EMMutualImpedance(a, b, m2, m2, 1 / rho, 1000)), 0.0);
}

TEST(ParseWorkingFrequency, NumbersAndOthers) {
  EXPECT_EQ(ParseWorkingFrequency("100"), 100.0);
  EXPECT_EQ(ParseWorkingFrequency(" 2.5e3 "), 2500.0);
  EXPECT_EQ(ParseWorkingFrequency("abc"), NoValue);
  EXPECT_EQ(ParseWorkingFrequency(""), NoValue);
  EXPECT_EQ(ParseWorkingFrequency("10Hz"), NoValue);
  EXPECT_FALSE(UsableWorkFrequency(NoValue));
  EXPECT_FALSE(UsableWorkFrequency(0.0));
  EXPECT_FALSE(UsableWorkFrequency(-5.0));
  EXPECT_TRUE(UsableWorkFrequency(1000.0));
}

class EMCouplingRemoval : public ::testing::Test {
 protected:
  EMCouplingRemoval() {
    for (double x : {0.0, 10.0, 50.0, 60.0, 100.0, 110.0, 150.0, 160.0}) {
      elecrec e;
      e.x = x;
      electrodes.Append(e);
    }
    Add(0, 1, 2, 3, -0.0263549);
    Add(4, 5, 6, 7, -0.0263549);       // the same array shifted by 100 m
    Add(0, 1, 2, NoElectrode, -0.02);  // pole receiver
    Add(0, 1, 2, 3, -1e9);             // far outside the table
  }
  void Add(int a, int b, int m, int n, double res) {
    source s;
    s.aIndex = a;
    s.bIndex = b;
    s.mIndex = arofintM{m};
    s.nIndex = arofintM{n};
    s.mY = arofdoubleM{0.0};
    s.nY = arofdoubleM{0.0};
    s.resObs = arofdoubleM{res};
    s.appObs = arofdoubleM{7.0};
    sources.Append(s);
  }
  Asource sources;
  elecarray electrodes;
  EMCouplingState state;
};

TEST_F(EMCouplingRemoval, ConvertsToZeroFrequencyKeepingTheSign) {
  state.EMWorkFrequency = 1000.0;
  // The measured value is the half-space of 100 ohm m at 1000 Hz.
  EXPECT_NEAR(std::abs(EMMutualImpedance({0, 0}, {10, 0}, {50, 0}, {60, 0}, 0.01, 1000.0)),
              0.0263549, 0.0263549 * 1e-4);
  ComputeEMCoupling(state, sources, electrodes);
  EXPECT_EQ(state.EMCouplingTable.Length(), 1);  // shifted copy shares; pole has none
  EXPECT_EQ(state.EMRhoList.Length(), 200);
  EXPECT_NEAR(state.EMRhoList[0], 0.001, 1e-15);
  EXPECT_NEAR(state.EMRhoList[199], 1e6, 1e-6);
  EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes), 2);
  const double dc = -100.0 / (2 * std::numbers::pi) * DcFactor(0, 10, 50, 60);
  EXPECT_NEAR(dc, -0.0265258, 1e-7);
  for (int s : {0, 1}) {
    EXPECT_NEAR(sources[s].resObs[0] / dc, 1.0, 1e-4) << s;
    EXPECT_EQ(sources[s].appObs[0], NoValue);
  }
  EXPECT_EQ(sources[2].resObs[0], -0.02);
  EXPECT_EQ(sources[2].appObs[0], 7.0);
  EXPECT_EQ(sources[3].resObs[0], -1e9);
  EXPECT_EQ(sources[3].appObs[0], 7.0);
}

// The deepest Wenner reading of a 152 ohm m line (a = 25 m, 0.968 ohm). At 1000 Hz the
// half-space of 152 ohm m has |Z| 1.039 ohm and its reading converts back to the DC value.
// At 10 kHz every half-space that keeps more galvanic signal than coupling has |Z| above
// 3 ohm, and only milliohm-metre ground, whose |Z| hardly follows its resistivity, reaches
// 0.968 ohm: the reading is left alone and counted.
TEST(EMCouplingRemovalWenner, AReadingNoHalfSpaceExplainsIsLeftAndCounted) {
  elecarray electrodes;
  for (double x : {0.0, 25.0, 50.0, 75.0}) {
    elecrec e;
    e.x = x;
    electrodes.Append(e);
  }
  const double dc = 152.0 / (2 * std::numbers::pi * 25.0);
  auto reading = [&](double res) {
    source s;
    s.aIndex = 0;
    s.bIndex = 3;
    s.mIndex = arofintM{1};
    s.nIndex = arofintM{2};
    s.mY = s.nY = arofdoubleM{0.0};
    s.resObs = arofdoubleM{res};
    s.appObs = arofdoubleM{152.0};
    return s;
  };
  EMCouplingState state;
  state.EMWorkFrequency = 1000.0;
  const double coupled =
      std::abs(EMMutualImpedance({0, 0}, {75, 0}, {25, 0}, {50, 0}, 1 / 152.0, 1000.0));
  EXPECT_NEAR(coupled / dc, 1.027, 0.005);
  Asource sources{reading(coupled)};
  ComputeEMCoupling(state, sources, electrodes);
  int unexplained = -1;
  EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes, &unexplained), 1);
  EXPECT_EQ(unexplained, 0);
  EXPECT_NEAR(sources[0].resObs[0] / dc, 1.0, 1e-3);

  state.EMWorkFrequency = 10000.0;
  sources = Asource{reading(dc), reading(-dc)};
  ComputeEMCoupling(state, sources, electrodes);
  EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes, &unexplained), 0);
  EXPECT_EQ(unexplained, 2);
  EXPECT_EQ(sources[0].resObs[0], dc);
  EXPECT_EQ(sources[1].resObs[0], -dc);
  EXPECT_EQ(sources[0].appObs[0], 152.0);
}

TEST_F(EMCouplingRemoval, LowWorkingFrequencyChangesOnlyByTheTableError) {
  state.EMWorkFrequency = 0.001;
  ComputeEMCoupling(state, sources, electrodes);
  RemoveEMCoupling(state, sources, electrodes);
  EXPECT_NEAR(sources[0].resObs[0] / -0.0263549, 1.0, 1e-4);
}

TEST_F(EMCouplingRemoval, UnusableFrequencyChangesNoData) {
  for (double f : {NoValue, 0.0, -100.0, std::nan("")}) {
    state.EMWorkFrequency = f;
    ComputeEMCoupling(state, sources, electrodes);
    EXPECT_EQ(state.EMCouplingTable.Length(), 0);
    EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes), 0);
    EXPECT_EQ(sources[0].resObs[0], -0.0263549);
    EXPECT_EQ(sources[0].appObs[0], 7.0);
  }
}

TEST_F(EMCouplingRemoval, StaleTableAndBadIndexesLeaveReadingsAlone) {
  state.EMWorkFrequency = 1000.0;
  EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes), 0);  // no table built yet
  sources[0].mIndex[0] = 99;                                   // out of range
  sources[1].bIndex = 4;                                       // A = B: no wire
  sources[3].mIndex[0] = 3;                                    // M = N: no wire
  ComputeEMCoupling(state, sources, electrodes);
  EXPECT_EQ(state.EMCouplingTable.Length(), 0);
  EXPECT_EQ(RemoveEMCoupling(state, sources, electrodes), 0);
  EXPECT_EQ(sources[1].resObs[0], -0.0263549);
}

}  // namespace
}  // namespace qv
