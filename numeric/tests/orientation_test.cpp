#include "numeric/orientation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qv {
namespace {

// Coordinates on a grid of 2^-40 below 2^10 are integers of at most 50 bits in grid
// units, so the determinant is exact in 128-bit integers.
constexpr double kGrid = 1.0 / 1099511627776.0;  // 2^-40

__int128 GridUnits(double v) {
  return static_cast<__int128>(std::llround(v / kGrid));
}

int ExactSign(double ax, double az, double bx, double bz, double px, double pz) {
  const __int128 d = (GridUnits(bx) - GridUnits(ax)) * (GridUnits(pz) - GridUnits(az)) -
                     (GridUnits(bz) - GridUnits(az)) * (GridUnits(px) - GridUnits(ax));
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

TEST(OrientationSign, MatchesAnExactIntegerOracleOnNearlyCollinearTriples) {
  std::mt19937_64 rng(20261219);
  std::uniform_int_distribution<long long> base(1LL << 48, (1LL << 49) - 1);
  std::uniform_int_distribution<long long> step(-(1LL << 24), 1LL << 24);
  std::uniform_int_distribution<long long> multiple(-(1LL << 20), 1LL << 20);
  std::uniform_int_distribution<int> nudge(-1, 1);
  int naiveWrong = 0, zeros = 0;
  for (int trial = 0; trial < 100000; ++trial) {
    // Grid points a, b = a + m d and p = a + k d, p nudged by at most one grid unit per
    // coordinate: exactly collinear or as near to it as the grid allows.
    const long long axu = base(rng), azu = base(rng), dx = step(rng), dz = step(rng);
    const long long m = multiple(rng), k = multiple(rng);
    const double ax = axu * kGrid, az = azu * kGrid;
    const double bx = (axu + m * dx) * kGrid, bz = (azu + m * dz) * kGrid;
    const double px = (axu + k * dx + nudge(rng)) * kGrid;
    const double pz = (azu + k * dz + nudge(rng)) * kGrid;
    const int exact = ExactSign(ax, az, bx, bz, px, pz);
    ASSERT_EQ(OrientationSign(ax, az, bx, bz, px, pz), exact)
        << "trial " << trial << ": a (" << ax << ", " << az << ") b (" << bx << ", " << bz
        << ") p (" << px << ", " << pz << ")";
    const double naive = (bx - ax) * (pz - az) - (bz - az) * (px - ax);
    if ((naive > 0) - (naive < 0) != exact) ++naiveWrong;
    if (exact == 0) ++zeros;
  }
  // The triples are hard enough that plain evaluation gets some of them wrong, and some
  // are exactly collinear.
  EXPECT_GT(naiveWrong, 0);
  EXPECT_GT(zeros, 0);
}

TEST(OrientationSign, HandWorkedCases) {
  struct Case {
    double ax, az, bx, bz, px, pz;
    int sign;
  } cases[] = {
      {0, 0, 1, 0, 0.5, 1, 1},              // left of a->b in (x, z)
      {0, 0, 1, 0, 0.5, -1, -1},            // right
      {0, 0, 1, 0, 7, 0, 0},                // on the line beyond b
      {0, 0, 0, 0, 3, 4, 0},                // a = b: no line
      {1e10, 1e10, -1e10, -1e10, 3, 3, 0},  // large but collinear
      // One ulp above the line.
      {0.5, 0.5, 12, 12, 24, 24.000000000000004, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrientationSign(c.ax, c.az, c.bx, c.bz, c.px, c.pz), c.sign) << c.px << ", " << c.pz;
}

}  // namespace
}  // namespace qv
