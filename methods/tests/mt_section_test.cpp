#include "methods/mt_section.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// ns stations 10 m apart with nf frequencies, TM observed 100 ohm-m and 45 degrees,
// calculated 110 ohm-m; TE only where asked.
MTForwardInvers2d Engine(int ns, int nf, bool withTE) {
  MTForwardInvers2d e(nullptr);
  e.omegas = arofdoubleM(nf);
  for (int j = 0; j < nf; ++j) e.omegas[j] = 2 * 3.14159265358979323846 / std::pow(10.0, j);
  e.stations = tstations(ns);
  for (int i = 0; i < ns; ++i) {
    tstation& s = e.stations[i];
    s.x = 10.0 * i;
    for (int m = 0; m < 2; ++m) {
      const bool has = m == 0 || withTE;
      s.rhoObserved[m] = arofdoubleM(nf, has ? 100.0 : NoValue);
      s.phaseObserved[m] = arofdoubleM(nf, has ? 45.0 : NoValue);
      s.rhoCalculated[m] = arofdoubleM(nf, 110.0);
      s.phaseCalculated[m] = arofdoubleM(nf, 45.0);
    }
    s.tipperObserved = arofcomplexM(nf, MakeComplex(0.3, NoValue));
    s.tipperCalculated = arofcomplexM(nf, MakeComplex(0.3, 0.4));
  }
  return e;
}

TEST(MTSection, ManyValuesAreThinned) {
  EXPECT_EQ(MTThinningStep(3950), 1);
  EXPECT_EQ(MTThinningStep(3960), 1);
  EXPECT_EQ(MTThinningStep(4800), 2);
  EXPECT_EQ(MTSectionPoints(Engine(480, 10, false), true, kMTAppRes, 0).points.size(), 2400u);
  EXPECT_EQ(MTSectionPoints(Engine(396, 10, false), true, kMTAppRes, 0).points.size(), 3960u);
}

TEST(MTSection, PointsAndMisfitOfEachTypeAndMode) {
  const MTForwardInvers2d e = Engine(2, 3, false);
  const MTSectionValues calc = MTSectionPoints(e, false, kMTAppRes, 0);
  ASSERT_EQ(calc.points.size(), 6u);
  EXPECT_DOUBLE_EQ(calc.points[4].x, 10.0);
  EXPECT_NEAR(calc.points[4].period, 10.0, 1e-12);
  EXPECT_DOUBLE_EQ(calc.points[4].value, 110.0);
  EXPECT_EQ(MTWindowCaption(calc), "MT data, error=9.1");
  // No TE: neither TE points nor combined ("D") ones, in either section.
  EXPECT_TRUE(MTSectionPoints(e, true, kMTAppRes, 1).points.empty());
  EXPECT_TRUE(MTSectionPoints(e, true, kMTAppRes, kMTModeD).points.empty());
  EXPECT_TRUE(MTSectionPoints(e, false, kMTAppRes, kMTModeD).points.empty());
  EXPECT_EQ(MTSectionPoints(e, true, kMTAppRes, kMTModeD).misfitCount, 0);
  // The observed tipper lacks its imaginary part: no tipper points.
  EXPECT_TRUE(MTSectionPoints(e, true, kMTTipper, 0).points.empty());
  EXPECT_TRUE(MTSectionPoints(e, false, kMTTipper, 0).points.empty());

  // Both modes equal: the combined impedance gives the same values back.
  MTForwardInvers2d both = Engine(1, 2, true);
  both.stations[0].staticShift[0] = std::log(0.5);
  const MTSectionValues d = MTSectionPoints(both, false, kMTAppRes, kMTModeD);
  ASSERT_EQ(d.points.size(), 2u);
  EXPECT_NEAR(d.points[0].value, 55.0, 1e-9);  // with the TM static shift
  EXPECT_NEAR(MTSectionPoints(both, true, kMTPhase, kMTModeD).points[1].value, 45.0, 1e-9);
}

TEST(MTSection, TitlesAndCaptions) {
  EXPECT_EQ(MTSectionTitle(true, kMTAppRes), "Observed apparent resistivity data");
  EXPECT_EQ(MTSectionTitle(false, kMTTipper), "Calculated tipper data");
  EXPECT_EQ(MTColorBarTitle(kMTPhase), "<font name=symbol>f");
}

}  // namespace
}  // namespace qv
