/*
 * Checks the layered-earth resistivity calculation, its derivatives and the pseudo-inverse against
 * results found another way: a uniform earth, the image series for two layers, central differences
 * and small matrices solved by hand. The array helpers fill in a record's four electrode distances
 * and have VesGeomFactor set its factor before the record goes to VesForward or VesJacobian.
 * VesForward returns one value per record and also stores it in the record. The distances it has
 * met are kept between calls, so the tests share them.
 */
#include "methods/ves1d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// The electrodes stand in the order A M N B, a apart. The check is an EXPECT because a fatal
// ASSERT can't be used in a function that returns a value.
VesRecord Wenner(double a) {
  VesRecord r;
  r.AM = a;
  r.AN = 2 * a;
  r.BM = 2 * a;
  r.BN = a;
  EXPECT_TRUE(VesGeomFactor(r));
  return r;
}

VesRecord DipoleDipole(double a, double n) {
  // A B ... M N along a line: B 0, A -a, M n a, N (n + 1) a.
  VesRecord r;
  // Here 1/AM - 1/AN - 1/BM + 1/BN is negative, while for Wenner it is 1/a. The half-space test
  // thus covers both signs.
  r.AM = (n + 1) * a;
  r.AN = (n + 2) * a;
  r.BM = n * a;
  r.BN = (n + 1) * a;
  EXPECT_TRUE(VesGeomFactor(r));
  return r;
}

// Two-layer Wenner apparent resistivity by the image series.
double WennerTwoLayer(double rho1, double rho2, double h, double a) {
  // k is the reflection coefficient of the boundary, below 1 in size for positive resistivities,
  // so the terms die out. For 100 over 10 it is -0.818, and the loop ends after about 195 terms.
  const double k = (rho2 - rho1) / (rho2 + rho1);
  double sum = 0.0, kn = 1.0;
  for (int n = 1; n < 200000; ++n) {
    kn *= k;
    const double x = 2.0 * n * h / a;
    sum += kn * (1.0 / std::sqrt(1.0 + x * x) - 1.0 / std::sqrt(4.0 + x * x));
    if (std::abs(kn) < 1e-17) break;
  }
  return rho1 * (1.0 + 4.0 * sum);
}

TEST(VesForward, HalfSpaceGivesItsResistivityForEveryArray) {
  vesdata records;
  records.Append(Wenner(3.0));
  records.Append(DipoleDipole(10.0, 4.0));
  VesRecord pole;  // pole-pole: no B, no N
  // Distances left unset stand for electrodes too far away to matter.
  pole.AM = 7.0;
  ASSERT_TRUE(VesGeomFactor(pole));
  records.Append(pole);
  const arofdoubleM rhoA = VesForward(arofdoubleM{42.0}, arofdoubleM{}, records);
  for (int k = 0; k < records.Length(); ++k) {
    EXPECT_NEAR(rhoA[k], 42.0, 42.0 * 1e-12) << k;
    EXPECT_EQ(records[k].CalculatedRhoA, rhoA[k]);
  }
}

TEST(VesForward, TwoLayerWennerMatchesTheImageSeries) {
  // The spacings straddle the 5 m thickness: the shortest reads close to the top layer's 100, the
  // longest close to the 10 below.
  for (double a : {2.0, 10.0, 50.0}) {
    vesdata records;
    records.Append(Wenner(a));
    const double got = VesForward(arofdoubleM{100.0, 10.0}, arofdoubleM{5.0}, records)[0];
    const double want = WennerTwoLayer(100.0, 10.0, 5.0, a);
    EXPECT_NEAR(got / want, 1.0, 1e-4) << "a " << a << " got " << got << " want " << want;
  }
  // The values the image series gives, for the record.
  EXPECT_NEAR(WennerTwoLayer(100.0, 10.0, 5.0, 2.0), 96.905, 1e-3);
  EXPECT_NEAR(WennerTwoLayer(100.0, 10.0, 5.0, 10.0), 33.867, 1e-3);
  EXPECT_NEAR(WennerTwoLayer(100.0, 10.0, 5.0, 50.0), 10.187, 1e-3);
}

TEST(VesForward, ResistiveBasementMatchesTheImageSeries) {
  vesdata records;
  records.Append(Wenner(20.0));
  const double got = VesForward(arofdoubleM{10.0, 1000.0}, arofdoubleM{8.0}, records)[0];
  EXPECT_NEAR(got / WennerTwoLayer(10.0, 1000.0, 8.0, 20.0), 1.0, 1e-4);
}

TEST(VesForward, ASecondCallWithTheSameDistancesAddsNoWeights) {
  vesdata records;
  records.Append(Wenner(13.7));
  VesForward(arofdoubleM{5.0, 50.0}, arofdoubleM{3.0}, records);
  // Other tests may have added distances already, so only the change in the count means anything,
  // not its value.
  const int count = VesDistanceCount();
  const arofdoubleM first = VesForward(arofdoubleM{5.0, 50.0}, arofdoubleM{3.0}, records);
  vesdata again;
  again.Append(Wenner(13.7));  // fresh indexes, same distances
  VesForward(arofdoubleM{5.0, 50.0}, arofdoubleM{3.0}, again);
  EXPECT_EQ(VesDistanceCount(), count);
  EXPECT_EQ(again[0].CalculatedRhoA, first[0]);
  EXPECT_EQ(again[0].AMIndex, records[0].AMIndex);
}

TEST(VesGeomFactor, RefusesSymmetricAndZeroDistances) {
  VesRecord symmetric;  // M and N equidistant from A and B
  symmetric.AM = 5.0;
  symmetric.AN = 5.0;
  symmetric.BM = 5.0;
  symmetric.BN = 5.0;
  symmetric.GeomFactor = 7.0;
  // 1/5 - 1/5 - 1/5 + 1/5 = 0, so no finite factor exists. A refused record keeps the factor it
  // had.
  EXPECT_FALSE(VesGeomFactor(symmetric));
  EXPECT_EQ(symmetric.GeomFactor, 7.0);
  VesRecord zero = Wenner(2.0);
  zero.AM = 0.0;
  EXPECT_FALSE(VesGeomFactor(zero));
  VesRecord nan = Wenner(2.0);
  // Comparisons with NaN are false, so a test for "zero or less" alone would let it through.
  nan.BN = std::nan("");
  EXPECT_FALSE(VesGeomFactor(nan));
}

TEST(VesJacobian, MatchesCentralDifferences) {
  const arofdoubleM rho{30.0, 300.0, 20.0};
  const arofdoubleM h{4.0, 12.0};
  vesdata records;
  for (double a : {1.5, 6.0, 25.0, 90.0}) records.Append(Wenner(a));
  records.Append(DipoleDipole(5.0, 3.0));
  const VesDerivatives d = VesJacobian(rho, h, records);
  for (int p = 0; p < 3; ++p) {
    // The step scales with the parameter, so it stays small against a resistivity of 20 as well as
    // 300. The 1e-9 in the tolerance covers derivatives close to zero.
    const double step = rho[p] * 1e-5;
    arofdoubleM up = rho.Clone(), down = rho.Clone();
    up[p] += step;
    down[p] -= step;
    const arofdoubleM fu = VesForward(up, h, records), fd = VesForward(down, h, records);
    for (int k = 0; k < records.Length(); ++k) {
      const double fdValue = (fu[k] - fd[k]) / (2 * step);
      EXPECT_NEAR(d.byResistivity[p][k], fdValue, 1e-5 * std::abs(fdValue) + 1e-9)
          << "rho " << p << " record " << k;
    }
  }
  for (int p = 0; p < 2; ++p) {
    const double step = h[p] * 1e-5;
    arofdoubleM up = h.Clone(), down = h.Clone();
    up[p] += step;
    down[p] -= step;
    const arofdoubleM fu = VesForward(rho, up, records), fd = VesForward(rho, down, records);
    for (int k = 0; k < records.Length(); ++k) {
      const double fdValue = (fu[k] - fd[k]) / (2 * step);
      EXPECT_NEAR(d.byThickness[p][k], fdValue, 1e-5 * std::abs(fdValue) + 1e-9)
          << "h " << p << " record " << k;
    }
  }
}

TEST(PseudoInverseAlglib, InvertsARegularMatrixAndDropsANullDirection) {
  // The determinant is 2 * 3 - 1 * 1 = 5, so the inverse is [[3, -1], [-1, 2]] / 5.
  araroffloatM a{aroffloatM{2.0L, 1.0L}, aroffloatM{1.0L, 3.0L}};
  const araroffloatM p = PseudoInverseAlglib(a);
  ASSERT_EQ(p.Length(), 2);
  EXPECT_NEAR(static_cast<double>(p[0][0]), 0.6, 1e-12);
  EXPECT_NEAR(static_cast<double>(p[0][1]), -0.2, 1e-12);
  EXPECT_NEAR(static_cast<double>(p[1][1]), 0.4, 1e-12);
  // Rank one: the pseudo-inverse of [[1,1],[1,1]] is a quarter of it.
  const araroffloatM q =
      PseudoInverseAlglib(araroffloatM{aroffloatM{1.0L, 1.0L}, aroffloatM{1.0L, 1.0L}});
  // The eigenvalues are 2 and 0. The first contributes 1/2 * 1/2 = 0.25 to each entry; the zero
  // one is left out instead of being inverted.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(static_cast<double>(q[i][j]), 0.25, 1e-12);
}

}  // namespace
}  // namespace qv
