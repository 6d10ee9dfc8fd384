#include <gtest/gtest.h>

#include "dataprep/qc/qc_reciprocity.h"
#include "numeric/arrays.h"

namespace qv {
namespace {

QcRow Reading(int a, int b, int m, int n, double res, double k = 1.0) {
  QcRow row{};
  row[qccol::A] = a;
  row[qccol::B] = b;
  row[qccol::M] = m;
  row[qccol::N] = n;
  row[qccol::Resistance] = res;
  row[qccol::K] = k;
  return row;
}

TEST(QcReciprocity, ReciprocalPairSharesTheMeanOfItsRelativeErrors) {
  // ABMN 10 and its reciprocal MNAB 12 (listed with exchanged order): |10-12| = 2, first
  // errors 20 % and 16.67 %, both rows 18.33 %; a row without a reciprocal stays 0.
  const QcTable t = {Reading(0, 1, 2, 3, 10), Reading(5, 6, 7, 8, 3), Reading(3, 2, 1, 0, 12)};
  const QcReciprocityResult r = ComputeReciprocityErrors(t);
  EXPECT_NEAR(r.errors[0], (20.0 + 200.0 / 12) / 2, 1e-9);
  EXPECT_NEAR(r.errors[2], r.errors[0], 1e-12);
  EXPECT_EQ(r.errors[1], 0.0);
  EXPECT_EQ(r.status, "Average error 18.33%, 2 points");
}

TEST(QcReciprocity, NoReciprocalsNoErrorsAndNoStatus) {
  const QcTable t = {Reading(0, 1, 2, 3, 10), Reading(1, 2, 3, 4, 12), Reading(0, 1, 3, 4, 5)};
  const QcReciprocityResult r = ComputeReciprocityErrors(t);
  EXPECT_EQ(r.errors, std::vector<double>(3, 0.0));
  EXPECT_TRUE(r.status.empty());
}

TEST(QcReciprocity, MissingOrZeroResistanceTakesNoPart) {
  // The no-value mark would otherwise count as a resistance of 123456789, and R = 0
  // divides the absolute error by zero.
  for (double bad : {NoValue, 0.0}) {
    const QcTable t = {Reading(0, 1, 2, 3, 10), Reading(2, 3, 0, 1, bad)};
    const QcReciprocityResult r = ComputeReciprocityErrors(t);
    EXPECT_EQ(r.errors, std::vector<double>(2, 0.0)) << bad;
    EXPECT_TRUE(r.status.empty());
  }
}

TEST(QcReciprocity, NegativeResistanceGivesNegativeError) {
  const QcTable t = {Reading(0, 1, 2, 3, -10), Reading(2, 3, 0, 1, 12)};
  const QcReciprocityResult r = ComputeReciprocityErrors(t);
  EXPECT_NEAR(r.errors[0], (-20.0 + 200.0 / 12) / 2, 1e-9);
  EXPECT_EQ(r.status.find("Average error -1.67%, 2 points"), 0u) << r.status;
}

TEST(QcReciprocity, PoleDipoleQuadrupleSharesOneError) {
  // Sources s1 = 0, s2 = 1 on dipole M 2, N 3; exchanged: currents at N and M on the
  // dipole (0, 1); -1 is the missing second current electrode.
  QcTable t = {Reading(0, -1, 2, 3, 10, 5), Reading(1, -1, 2, 3, 6, 8), Reading(3, -1, 0, 1, 3, 4),
               Reading(2, -1, 0, 1, 2, 6)};
  QcReciprocityResult r = ComputeReciprocityErrors(t);
  // s1 = -1 (|K1| > |K0|), s2 = -1 (|K2| < |K3|): e = |-(10-6) + (3-2)| = 3.
  double mean = 0;
  for (int i = 0; i < 4; ++i) mean += 3.0 / t[i][qccol::Resistance] * 100 / 4;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.errors[static_cast<size_t>(i)], mean, 1e-9) << i;
  EXPECT_EQ(r.status.substr(r.status.size() - 8), "4 points");
  // Without the exchanged readings nothing is found.
  t.resize(2);
  r = ComputeReciprocityErrors(t);
  EXPECT_EQ(r.errors, std::vector<double>(2, 0.0));
}

}  // namespace
}  // namespace qv
