#include <gtest/gtest.h>

#include <cmath>

#include "numeric/filter_design.h"

namespace qv {
namespace {

const double kPi = 3.14159265358979323846;

TEST(FilterDesign, FiltersReproduceTheGaussianTransformPairs) {
  const arofdoubleM times{0.01, 0.03, 0.1, 0.3, 1.0};
  for (bool sine : {false, true}) {
    const LogFilterDesign d = DesignLogFilter(25, 25, times, sine, 0.01, 100.0);
    ASSERT_TRUE(d.Ok());
    ASSERT_EQ(d.filter.Length(), times.Length());
    // Test widths among the abscissae whose spectra (width 1/a) lie inside the range.
    for (int ai : {6, 9, 12, 15, 18}) {
      const double a = d.abscissae[ai];
      for (int i = 0; i < times.Length(); ++i) {
        const double t = times[i];
        double got = 0.0;
        for (int j = 0; j < d.abscissae.Length(); ++j) {
          const double l = d.abscissae[j];
          got += d.filter[i][j] * std::exp(-a * a * l * l) * (sine ? l : 1.0);
        }
        const double e = std::exp(-t * t / (4 * a * a));
        const double expected = sine ? 2 / kPi * std::sqrt(kPi) * t / (4 * a * a * a) * e
                                     : -2 / kPi * std::sqrt(kPi) / (2 * a) * e;
        // The fit drops the singular values below 1e-8 of the largest, so the pairs are
        // met to about a percent of the transform's peak, not to rounding.
        const double peak =
            sine ? 2 / kPi * std::sqrt(kPi) / (std::sqrt(8.0 * std::exp(1.0)) * a * a)
                 : 2 / kPi * std::sqrt(kPi) / (2 * a);
        EXPECT_NEAR(got, expected, 0.01 * peak) << sine << " a " << a << " t " << t;
      }
    }
  }
}

TEST(FilterDesign, LogAbscissaeSpanTheLimitsWithAConstantRatio) {
  const LogFilterDesign d = DesignLogFilter(200, 200, arofdoubleM{0.1}, false, 1e-9, 1e9);
  ASSERT_TRUE(d.Ok());
  EXPECT_DOUBLE_EQ(d.abscissae[0], 1e-9);
  EXPECT_NEAR(d.abscissae[199], 1e9, 1e-6);
  const double ratio = d.abscissae[1] / d.abscissae[0];
  for (int i = 1; i < 200; ++i) EXPECT_NEAR(d.abscissae[i] / d.abscissae[i - 1], ratio, 1e-12);
}

TEST(FilterDesign, LogDesignRefusesCountsOutsideItsRange) {
  const arofdoubleM t{0.1};
  EXPECT_FALSE(DesignLogFilter(1, 1, t, false, 1e-3, 1e3).Ok());  // would divide by n - 1
  EXPECT_FALSE(DesignLogFilter(0, 0, t, false, 1e-3, 1e3).Ok());
  EXPECT_FALSE(DesignLogFilter(MaxFilterDesignColumns + 1, 10, t, false, 1e-3, 1e3).Ok());
  EXPECT_FALSE(DesignLogFilter(10, 11, t, false, 1e-3, 1e3).Ok());
  EXPECT_FALSE(DesignLogFilter(10, 10, t, false, 0.0, 1e3).Ok());
  EXPECT_TRUE(DesignLogFilter(2, 2, t, false, 1e-3, 1e3).Ok());
}

TEST(FilterDesign, PseudoInverseKeepsASingularValueAtTheThresholdAndDropsSmallerOnes) {
  araroffloatM a(3);
  for (int i = 0; i < 3; ++i) a[i].SetLength(3);
  a[0][0] = 1.0L;
  a[1][1] = 1e-8L;     // exactly the threshold times the largest: inverted
  a[2][2] = 0.99e-8L;  // below it: dropped
  const araroffloatM p = PseudoInverseExtended(a, 1e-8L);
  EXPECT_NEAR(static_cast<double>(p[0][0]), 1.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(p[1][1]), 1e8, 1e-4);
  EXPECT_EQ(static_cast<double>(p[2][2]), 0.0);
  EXPECT_EQ(static_cast<double>(a[1][1]), 1e-8);  // the input is not changed
}

}  // namespace
}  // namespace qv
