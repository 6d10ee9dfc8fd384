/*
 * Checks how receiver values and traveltimes become the data and weights of the layered inversion.
 * FourReceivers supplies one source whose receivers differ in what disqualifies them, for the
 * tests of collecting and of swapping the active parameter with its twin. The weighting test
 * builds its data through LayeredProfile, and the robust pass runs on hand-made LayerDatum
 * entries.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "layered/layered_inversion_types.h"
#include "layered/tests/layered_inversion_fixture.h"

namespace qv {
namespace {

// One source of four receivers: a datum, one of weight 0, one without observed value
// and one left out of the inversion.
Asource FourReceivers() {
  source s;
  for (int r = 0; r < 4; ++r) s.receivers.Append(grpar{});
  s.appObs = {100, 200, NoValue, 400};
  s.appCalc = {110, 210, 310, 410};
  s.appObsAlt = {1, 2, 3, 4};
  s.appCalcAlt = {1.5, 2.5, 3.5, 4.5};
  s.resObs = {10, 20, 30, 40};
  s.resObsAlt = {0.1, 0.2, 0.3, 0.4};
  s.dvCalc = {11, 21, 31, 41};
  s.dvCalcAlt = {0.11, 0.21, 0.31, 0.41};
  s.weight = {1.0, 0.0, 1.0, 2.0};
  const double ipWeights[] = {0.5, 0.0, 2.5, 3.5};
  for (int r = 0; r < 4; ++r) s.receivers[r].ipWeight = ipWeights[r];
  return Asource{s};
}

TEST(LayeredDataVectors, WeightZeroIsNoDatumAndNonMembersKeepTheirPlace) {
  const Asource data = FourReceivers();
  const arofboolM membership{true, true, true, false};
  const arofdoubleM calculated = CollectDataVector(data, 0, CalculatedValue, 0, membership);
  const arofdoubleM observed = CollectDataVector(data, 0, ObservedValue, 0, membership);
  const arofdoubleM weights = CollectDataVector(data, 0, WeightValue, 0, membership);
  // Receiver 1 drops out for its weight 0 and receiver 2 for its missing observation, leaving
  // receivers 0 and 3. The three vectors must have equal lengths, since entry i of each belongs to
  // the same datum.
  ASSERT_EQ(calculated.Length(), 2);
  ASSERT_EQ(observed.Length(), 2);
  ASSERT_EQ(weights.Length(), 2);
  EXPECT_EQ(observed[0], 100);
  EXPECT_EQ(observed[1], 400);
  EXPECT_EQ(calculated[1], 410);
  EXPECT_EQ(weights[0], 1.0);
  EXPECT_EQ(weights[1], 0.0);  // outside the inversion, in place
  // The tolerance pins the rounded constant 2.3026; the exact ln 10 would differ by about 3e-6.
  EXPECT_NEAR(Log10OffsetDerivative(1, 0), 1 / 2.3026, 1e-15);
}

TEST(LayeredDataVectors, SwappingTwiceRestoresAndReadingFollowsTheActiveParameter) {
  const Asource before = FourReceivers();
  Asource data = FourReceivers();
  SwapParameterData(data);
  // With IP active the resistivity values stand in the twins: the same numbers.
  for (int r = 0; r < 4; ++r)
    for (const int k : {CalculatedValue, ObservedValue})
      EXPECT_EQ(GetReceiverValue(data, 0, r, 0, k, 1) == NoValue,
                GetReceiverValue(before, 0, r, 0, k, 0) == NoValue)
          << r;
  EXPECT_EQ(GetReceiverValue(data, 0, 3, 0, ObservedValue, 1), 400);
  EXPECT_EQ(GetReceiverValue(data, 0, 3, 1, CalculatedValue, 1), 4.5);
  // The swap also exchanges weight with the receiver's ipWeight, here 1.0 against 2.5.
  EXPECT_EQ(data[0].weight[2], 2.5);
  SwapParameterData(data);
  const source &a = data[0], &b = before[0];
  for (int r = 0; r < 4; ++r) {
    for (auto m : {&source::appObs, &source::appCalc, &source::appObsAlt, &source::appCalcAlt,
                   &source::resObs, &source::resObsAlt, &source::dvCalc, &source::dvCalcAlt,
                   &source::weight})
      EXPECT_EQ((a.*m)[r], (b.*m)[r]);
    EXPECT_EQ(a.receivers[r].ipWeight, b.receivers[r].ipWeight);
  }
}

TEST(LayeredDataWeights, EachMethodSharesItsWeightOverItsData) {
  struct Case {
    bool ip;
    // 7 receivers and 3 traveltimes make 10; polarizability adds another 7, giving 17.
    int expectedCount;
  } cases[] = {{false, 10}, {true, 17}};
  for (const Case& c : cases) {
    testing_support::LayeredProfile m;
    m.data.SetLength(1);
    source& s = m.data[0];
    s.weight = {1, 2, 1, 1, 1, 1, 1};  // 8 over 7 receivers
    m.survey.SetLength(1);
    m.survey[0].RecX.SetLength(3);
    m.survey[0].Observed.SetLength(3);
    m.survey[0].RecDepth.SetLength(3);
    // One footprint per remaining receiver, as the toy engine keeps them in a flat list across all
    // sources.
    m.engine.footprint.resize(7);
    m.ObserveLayers();
    LayeredMethods flags;
    flags.Resistivity = flags.Refraction = true;
    flags.IP = c.ip;
    ASSERT_TRUE(m.inversion.BuildLayerData(flags));
    ASSERT_EQ(m.inversion.LayerDataCount, c.expectedCount);
    double sums[3] = {0, 0, 0};
    for (const LayerDatum& d : m.inversion.LayerData) {
      sums[d.DataKind] += d.Weight;
      EXPECT_EQ(d.Weight, d.BaseWeight);
      if (d.DataKind == 2) {
        EXPECT_NEAR(d.Weight, c.expectedCount / 3.0, 1e-12);
      }
    }
    // Each kind is scaled by the total count over its own count, so 7 receivers weigh as much as 3
    // picks. The given weights sum to 8, hence 8 / 7 * 10 = 11.43 without IP and 19.43 with it.
    EXPECT_NEAR(sums[0], 8.0 / 7 * c.expectedCount, 1e-12);
    EXPECT_NEAR(sums[1], c.ip ? 8.0 / 7 * c.expectedCount : 0.0, 1e-12);
  }
}

TEST(LayeredDataWeights, RobustPassOnlyLowersWeightsOfKindsAboveFourEntries) {
  std::vector<LayerDatum> data;
  const auto add = [&](int kind, double residual, double weight) {
    LayerDatum d;
    d.DataKind = kind;
    d.ObservedT = residual;
    d.Weight = d.BaseWeight = weight;
    data.push_back(d);
  };
  for (const double r : {0.1, 3.0, 0.2, 0.1}) add(0, r, 1.0);            // 4 entries: untouched
  for (const double r : {0.0, 0.1, 5.0, 0.2, 0.1, 0.3}) add(2, r, 2.0);  // 6 entries
  for (const double r : {0.0, 0.1, 5.0, 0.2, 0.1}) add(8, r, 1.0);       // gravity: never
  const std::vector<LayerDatum> before = data;
  RobustReweight(data);
  for (std::size_t i = 0; i < data.size(); ++i) {
    EXPECT_LE(data[i].Weight, before[i].Weight) << i;
    // Kinds 0 and 8 must keep their weights exactly, and so must a kind 2 entry that already fits.
    if (data[i].DataKind != 2 || data[i].ObservedT == 0.0) {
      EXPECT_EQ(data[i].Weight, before[i].Weight) << i;
    }
  }
  // Index 6 is the third entry of kind 2, after the four of kind 0: the residual 5.0 among values
  // up to 0.3.
  EXPECT_LT(data[6].Weight, 2.0);  // the outlier loses weight
}

}  // namespace
}  // namespace qv
