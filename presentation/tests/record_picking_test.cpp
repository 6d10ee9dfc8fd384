/*
 * Checks the helpers that find a reading and change its values. A flat number counts receivers
 * record after record and must convert to a record and receiver pair and back; stored values are
 * looked up within a tolerance, and weights move in bounded steps. The last two tests recompute a
 * chargeability from its time windows and follow where the result is written, which depends on the
 * parameter mode and on the last argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numeric/array_helpers.h"
#include "presentation/record_picking.h"
#include "state/main_state.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::Channel;
using testing::RecordWithReceivers;

TEST(FlatRecordNumbers, CountOverSourcesAndTheirReceivers) {
  const Asource sources{RecordWithReceivers(4, 1), RecordWithReceivers(4, 1),
                        RecordWithReceivers(4, 1)};
  int s = 0, r = 0;
  // Four receivers a record: 7 = 1 × 4 + 3, so record 1, receiver 3, both counted from 0.
  ASSERT_TRUE(FlatIndexToRecord(sources, 7, s, r));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(r, 3);
  EXPECT_EQ(RecordToFlatIndex(sources, 1, 3), 7);
  for (int flat = 0; flat < 12; ++flat) {
    ASSERT_TRUE(FlatIndexToRecord(sources, flat, s, r));
    EXPECT_EQ(RecordToFlatIndex(sources, s, r), flat);
  }
  EXPECT_FALSE(FlatIndexToRecord(sources, 12, s, r));
  // A failed lookup also overwrites the output, so the last loop result does not linger as a valid
  // record.
  EXPECT_EQ(s, -1);
  EXPECT_FALSE(FlatIndexToRecord(sources, -1, s, r));
  EXPECT_EQ(RecordToFlatIndex({}, 0, 0), -1);
  EXPECT_EQ(RecordToFlatIndex(sources, 3, 0), -1);
  EXPECT_EQ(RecordToFlatIndex(sources, 0, 4), -1);
}

TEST(FindValueIndex, FirstWithinTolerance) {
  const arofdoubleM values{1.0, 2.0, 2.000001, 3.0};
  // Both 2.0 and 2.000001 lie within the tolerance; the first wins although the second is nearer.
  EXPECT_EQ(FindValueIndex(values, 2.000005), 1);
  EXPECT_EQ(FindValueIndex(values, 2.1), -1);
  // The no-value mark is not found even where the array holds it.
  EXPECT_EQ(FindValueIndex(arofdoubleM{NoValue}, NoValue), -1);
}

TEST(EditedWeight, StepsOf3PercentWithinZeroAndOne) {
  double w = 0.5;
  for (int i = 0; i < 5; ++i) w = EditedWeight(w, true);
  EXPECT_NEAR(w, 0.5 / std::pow(1.03, 5), 1e-15);
  EXPECT_NEAR(w, 0.431, 5e-4);
  // A 3 % step up from 0.99 would give about 1.02, so the result is capped at 1.
  EXPECT_EQ(EditedWeight(0.99, false), 1.0);
  EXPECT_EQ(EditedWeight(0.0, true), 0.0);
}

// A time-domain data set: the integral channel and four windows at 1, 2, 4 and 8.
MainState WindowedSurvey(bool ipMode) {
  MainState st;
  st.flags.HasData = true;
  st.view.ParamMode = ipMode ? 1 : 0;
  st.raw.ChannelList =
      arofchannelM{Channel(3, "chargeability"), Channel(2), Channel(2), Channel(2), Channel(2)};
  const double times[] = {0, 1, 2, 4, 8};
  for (int k = 0; k < 5; ++k) st.raw.ChannelList[k].Time = times[k];
  source s = RecordWithReceivers(1, 1.0, 5);
  // The integral slot starts without a value, so the tests can tell whether it was written.
  s.receivers[0].channels = arofdoubleM{NoValue, 10, 8, 6, 4};
  st.data.Sources = Asource{s};
  return st;
}

TEST(CalcEtaAO, WindowWidthWeightedMeanOfTheWindows) {
  MainState st = WindowedSurvey(true);
  CalcEtaAO(st, 0, 0, true);
  // An inner window is as wide as half the distance between its neighbours, (4 - 1) / 2 = 1.5 and
  // (8 - 2) / 2 = 3; an end window takes the distance to its one neighbour, 1 and 4. The sum is
  // 9.5.
  const double expected = (10 * 1 + 8 * 1.5 + 6 * 3 + 4 * 4) / 9.5;
  EXPECT_NEAR(expected, 5.89, 5e-3);
  EXPECT_NEAR(st.data.Sources[0].receivers[0].channels[0], expected, 1e-12);
  // In polarizability mode the working apparent value is the chargeability.
  EXPECT_NEAR(st.data.Sources[0].appObs[0], expected, 1e-12);

  // In resistivity mode the stored chargeability; a missing window is left out.
  st = WindowedSurvey(false);
  st.data.Sources[0].receivers[0].channels[2] = NoValue;
  CalcEtaAO(st, 0, 0, true);
  // Dropping the window at time 2 takes its 1.5 out of the divisor, but the other widths stay as
  // they were: the first keeps 1 rather than growing to 3. The mean is 44 / 8 = 5.5.
  const double withoutSecond = (10 * 1 + 6 * 3 + 4 * 4) / 8.0;
  EXPECT_NEAR(st.data.Sources[0].appObsAlt[0], withoutSecond, 1e-12);
  EXPECT_EQ(st.data.Sources[0].appObs[0], NoValue);

  // Another channel shown: only the channel slot changes.
  st = WindowedSurvey(true);
  CalcEtaAO(st, 0, 0, false);
  EXPECT_NEAR(st.data.Sources[0].receivers[0].channels[0], expected, 1e-12);
  EXPECT_EQ(st.data.Sources[0].appObs[0], NoValue);
}

TEST(CalcEtaAO, NothingWithoutTimeDomainWindowsOrForAnInvalidRecord) {
  MainState st = WindowedSurvey(true);
  st.raw.ChannelList[0].Kind = 0;  // a time-lapse set
  CalcEtaAO(st, 0, 0, true);
  EXPECT_EQ(st.data.Sources[0].receivers[0].channels[0], NoValue);
  st = WindowedSurvey(true);
  // Equal times make every width 0, which leaves no weight to divide by.
  for (int k = 1; k < 5; ++k) st.raw.ChannelList[k].Time = 2.0;
  CalcEtaAO(st, 0, 0, true);
  EXPECT_EQ(st.data.Sources[0].receivers[0].channels[0], NoValue);
  st = WindowedSurvey(true);
  CalcEtaAO(st, 1, 0, true);
  CalcEtaAO(st, 0, -1, true);
  EXPECT_EQ(st.data.Sources[0].receivers[0].channels[0], NoValue);
  // Windows without any value give no chargeability.
  st.data.Sources[0].receivers[0].channels = arofdoubleM(5, NoValue);
  CalcEtaAO(st, 0, 0, true);
  EXPECT_EQ(st.data.Sources[0].receivers[0].channels[0], NoValue);
}

}  // namespace
}  // namespace qv
