#include "dataio/reading_acceptance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "numeric/remote_mark.h"

namespace qv {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double X = NoValue;

arofdoubleM Row(double a, double b, double m, double n, double rhoA = X, double res = X) {
  arofdoubleM row(RawRowBaseWidth, NoValue);
  row[rawcol::C1] = a, row[rawcol::C2] = b, row[rawcol::P1] = m, row[rawcol::P2] = n;
  for (int e = 0; e < 4; ++e) row[rawcol::FirstY + e] = row[rawcol::FirstZ + e] = 0.0;
  row[rawcol::ApparentResistivity] = rhoA;
  row[rawcol::Resistance] = res;
  return row;
}

// The factor against the half-space formulas of the common arrays, with the sign of the
// order in which the electrodes are given.
TEST(RowGeometricFactorTest, MatchesTheClosedFormsOfTheArrays) {
  const double a = 2.0, n = 3.0, L = 10.0, l = 1.0;
  struct Case {
    const char* array;
    arofdoubleM row;
    double k;
  };
  const Case cases[] = {
      {"Wenner", Row(0, 3 * a, a, 2 * a), 2 * kPi * a},
      {"Schlumberger", Row(-L, L, -l, l), kPi * (L * L - l * l) / (2 * l)},
      // A B M N with the dipoles n a apart: the order gives the factor a minus sign.
      {"dipole-dipole", Row(0, a, (n + 1) * a, (n + 2) * a), -kPi * n * (n + 1) * (n + 2) * a},
      {"pole-pole", Row(0, X, 7, X), 2 * kPi * 7},
      {"pole-dipole", Row(0, X, 4, 6), 2 * kPi * 4 * 6 / 2},
      // A remote electrode stands at infinity.
      {"pole-dipole, remote B", Row(0, 500 - RemoteShift, 4, 6), 2 * kPi * 4 * 6 / 2},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(RowGeometricFactor(c.row), c.k, 1e-9 * std::fabs(c.k)) << c.array;

  // Distances in space: M 3 m along and 4 m across the line, 5 m from A.
  arofdoubleM across = Row(0, X, 3, X);
  across[rawcol::FirstY + kP1] = 4;
  EXPECT_NEAR(RowGeometricFactor(across), 2 * kPi * 5, 1e-12);
  // Reciprocity: current and potential electrodes exchanged give the same factor.
  arofdoubleM forward = Row(0.3, 11.2, 4.1, 7.9);
  arofdoubleM reverse = Row(4.1, 7.9, 0.3, 11.2);
  const double y[4] = {0.5, -1.0, 2.0, 0.25}, z[4] = {-0.2, 0, 1.5, -3};
  for (int e = 0; e < 4; ++e) {
    forward[rawcol::FirstY + e] = reverse[rawcol::FirstY + (e + 2) % 4] = y[e];
    forward[rawcol::FirstZ + e] = reverse[rawcol::FirstZ + (e + 2) % 4] = z[e];
  }
  EXPECT_NEAR(RowGeometricFactor(forward), RowGeometricFactor(reverse),
              1e-12 * std::fabs(RowGeometricFactor(forward)));
  // Coinciding electrodes have no factor.
  EXPECT_TRUE(std::isnan(RowGeometricFactor(Row(0, 1, 0, 2))));
}

TEST(JudgeReadingTest, NegativeAndImpossibleValuesAreLeftOutForTheirReason) {
  using V = ReadingVerdict;
  // Dipole-dipole given A B M N (factor -6 pi) and Wenner (factor +2 pi).
  const arofdoubleM dd = Row(0, 1, 2, 3), wenner = Row(0, 3, 1, 2);
  struct Case {
    const char* what;
    const arofdoubleM& geometry;
    double rhoA, res;
    bool signedResistance;
    V verdict;
    double rhoAAfter, resAfter;
  };
  const Case cases[] = {
      {"rho_a alone", wenner, 100, X, false, V::Kept, 100, X},
      {"resistance alone", wenner, X, 0.3, false, V::Kept, X, 0.3},
      {"no value at all", wenner, X, X, false, V::Kept, X, X},
      {"negative rho_a alone", dd, -5, X, false, V::UnexplainedSign, -5, X},
      // The resistance's sign against the factor of its electrodes.
      {"negative R, negative factor", dd, X, -0.3, false, V::Kept, X, -0.3},
      {"negative R, positive factor", wenner, X, -0.3, false, V::UnexplainedSign, X, -0.3},
      // The instrument's apparent resistivity beside it knows its own sign convention.
      {"negative R, positive rho_a", wenner, 12, -0.3, false, V::Kept, 12, -0.3},
      {"positive R, negative rho_a", dd, -5, 0.2, false, V::UnexplainedSign, -5, 0.2},
      {"both negative", dd, -5, -0.2, false, V::UnexplainedSign, -5, -0.2},
      // Signed resistances keep their sign whatever the geometry.
      {"signed resistances", wenner, -5, -0.3, true, V::Kept, 5, -0.3},
      {"zero resistance", wenner, 5, 0, false, V::Dropped, 5, 0},
      {"zero rho_a", wenner, 0, X, false, V::Dropped, 0, X},
      {"rho_a at the limit", wenner, 1e12, X, false, V::Kept, 1e12, X},
      {"rho_a beyond the limit", wenner, 1e300, X, false, V::ImpossibleValue, 1e300, X},
      {"negative rho_a beyond", wenner, -2e12, X, false, V::ImpossibleValue, -2e12, X},
      {"rho_a not finite", wenner, INFINITY, 1, false, V::ImpossibleValue, INFINITY, 1},
      {"R not finite", wenner, X, NAN, false, V::ImpossibleValue, X, NAN},
      // 2 pi x 1e12 ohm m over a 1 m Wenner spread.
      {"R beyond the limit", wenner, X, 1e12, false, V::ImpossibleValue, X, 1e12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    arofdoubleM row =
        Row(c.geometry[0], c.geometry[1], c.geometry[2], c.geometry[3], c.rhoA, c.res);
    EXPECT_EQ(JudgeReading(row, c.signedResistance), c.verdict);
    if (std::isnan(c.resAfter)) continue;
    EXPECT_EQ(row[rawcol::ApparentResistivity], c.rhoAAfter);
    EXPECT_EQ(row[rawcol::Resistance], c.resAfter);
  }

  arofdoubleM noCurrent = Row(X, X, 2, 3, 100, 1), noPotential = Row(0, 1, X, X, 100, 1);
  EXPECT_EQ(JudgeReading(noCurrent, false), V::Dropped);
  EXPECT_EQ(JudgeReading(noPotential, false), V::Dropped);

  LeftOutReadings counts;
  for (V v : {V::Kept, V::Dropped, V::UnexplainedSign, V::ImpossibleValue, V::UnexplainedSign})
    CountLeftOut(counts, v);
  EXPECT_EQ(counts.unexplainedSign, 2);
  EXPECT_EQ(counts.impossibleValue, 1);
  EXPECT_EQ(counts.badPosition, 0);
}

// Every coordinate of every electrode, also y and z and the real place of a remote one,
// must lie within reach of a survey; otherwise the factor and the pseudo-depth built on
// it overflow or mean nothing.
TEST(JudgeReadingTest, ImpossibleElectrodePositionsAreLeftOut) {
  using V = ReadingVerdict;
  struct Case {
    const char* what;
    int column;
    double value;
    V verdict;
  };
  const Case cases[] = {
      {"x at the limit", rawcol::P2, LargestCoordinate, V::Kept},
      {"x of N at 1e308", rawcol::P2, 1e308, V::ImpossiblePosition},
      {"x of A below -1e8", rawcol::C1, -1.5e8, V::Kept},  // the remote mark: 5e7 m out
      {"remote x far beyond", rawcol::C2, -1e308, V::ImpossiblePosition},
      {"y of B at 1e308", rawcol::FirstY + kC2, 1e308, V::ImpossiblePosition},
      {"y of M not finite", rawcol::FirstY + kP1, INFINITY, V::ImpossiblePosition},
      {"z of M below any ground", rawcol::FirstZ + kP1, -2e8, V::ImpossiblePosition},
      {"z of N missing", rawcol::FirstZ + kP2, X, V::Kept},
      {"x of a missing N", rawcol::P2, X, V::Kept},
  };
  for (const Case& c : cases) {
    arofdoubleM row = Row(0, 30, 10, 20, X, 0.5);
    row[c.column] = c.value;
    EXPECT_EQ(JudgeReading(row, false), c.verdict) << c.what;
  }
  LeftOutReadings counts;
  CountLeftOut(counts, V::ImpossiblePosition);
  CountLeftOut(counts, V::ImpossiblePosition);
  EXPECT_EQ(counts.Total(), 2);
  EXPECT_EQ(LeftOutText(counts), "2 readings with an impossible electrode position");
}

TEST(JudgeReadingTest, TextsThatSpellNumbersBeyondAnyDouble) {
  for (const char* text : {"inf", "-inf", "+INF", "infinity", "nan", "1e999", "-2,5e400"})
    EXPECT_TRUE(IsNonFiniteNumberText(text)) << text;
  for (const char* text : {"1e-999", "12", "-3,5", "*", "abc", "", "-", "1e", "5m"})
    EXPECT_FALSE(IsNonFiniteNumberText(text)) << text;

  LeftOutReadings left;
  EXPECT_EQ(LeftOutText(left), "");
  left.badPosition = 1;
  left.unexplainedSign = 2;
  left.impossibleValue = 1;
  EXPECT_EQ(LeftOutText(left),
            "1 reading with a bad electrode position, 2 negative readings, 1 reading with an "
            "impossible value");
}

}  // namespace
}  // namespace qv
