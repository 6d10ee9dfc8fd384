/*
 * Tests the decay curve fit and the editing of decay curves, record by record. The fit tests feed
 * curves that are straight in ln t, whose exact answer is known. The editor tests share a small
 * state with one measured source and pass it through stepping, undo, copying, filtering and
 * smoothing. Curve points travel as snapshots in which each point carries its source, receiver and
 * channel, and this address is how an edit or an undo finds its way back into the data set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dataprep/qc/decay_editor.h"
#include "dataprep/qc/decay_fit.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using decay::Curve;
using decay::FitDecayCurve;

// Values of 10 - 2 ln t: 10, 8.61, 7.23, 5.84 and 4.45 at times 1, 2, 4, 8 and 16.
Curve LogLine(std::initializer_list<double> times) {
  Curve c;
  for (double t : times) c.push_back({t, 10.0 - 2.0 * std::log(t)});
  return c;
}

TEST(DecayFit, AStraightLineInLogTimeComesBackUnchanged) {
  struct Case {
    Curve curve;
    int maxOrder;
  } cases[] = {
      {LogLine({1, 2, 4, 8, 16}), 5},               // only 3-coefficient fits
      {LogLine({1, 2, 4, 8, 16, 32, 64, 128}), 5},  // 3, 4 and 5 coefficients
  };
  for (const Case& c : cases) {
    // NoValue for the last two arguments, the maximum and the minimum, means that the curve is not
    // bounded. A straight line in ln t is contained in a polynomial of any higher order, so each
    // fit must reproduce it.
    const Curve fitted = FitDecayCurve(c.curve, false, c.maxOrder, NoValue, NoValue);
    ASSERT_EQ(fitted.size(), c.curve.size());
    for (size_t j = 0; j < fitted.size(); ++j) {
      EXPECT_EQ(fitted[j].first, c.curve[j].first);
      EXPECT_NEAR(fitted[j].second, c.curve[j].second, 1e-6) << j;
    }
  }
}

TEST(DecayFit, ARobustFitIgnoresOneSpike) {
  Curve c = LogLine({1, 2, 4, 8, 16, 32, 64});
  const double clean = c[3].second;
  // The reading at t = 8 goes from 5.84 to 10.84. The fitted value there has to stay within 2 of
  // the undisturbed one, so the fit may follow less than half of the spike.
  c[3].second += 5;
  const Curve fitted = FitDecayCurve(c, false, 5, NoValue, NoValue);
  EXPECT_LT(std::abs(fitted[3].second - clean), 2.0);
}

TEST(DecayFit, BoundsClampAndBadAbscissaeLeaveTheCurve) {
  const Curve line = LogLine({1, 2, 4, 8, 16});  // 10 .. 4.45
  // Only the first reading lies above the maximum, only the last below the minimum.
  const Curve high = FitDecayCurve(line, true, 5, 9.0, NoValue);
  for (const auto& [t, v] : high) EXPECT_LE(v, 9.0);
  // The first reading, 10, is cut to the maximum of 9; the second, 8.61, is already below it.
  EXPECT_EQ(high.front().second, 9.0);
  const Curve low = FitDecayCurve(line, true, 5, NoValue, 5.0);
  for (const auto& [t, v] : low) EXPECT_GE(v, 5.0);
  // The last reading, 4.45, is raised to the minimum of 5, while the one before it, 5.84, stays
  // inside.
  EXPECT_EQ(low.back().second, 5.0);

  Curve bad = line;
  // The fit works in ln t, which has no finite value at t = 0. The curve then comes back exactly
  // as it was given.
  bad[0].first = 0.0;
  EXPECT_EQ(FitDecayCurve(bad, false, 5, NoValue, NoValue), bad);
}

// Two sources, the first with two receivers of three channels, the second with none.
MainState TwoRecordState() {
  MainState st;
  st.flags.HasData = true;
  timelapsrec window;
  window.Kind = channelkind::IPWindow;
  for (int c = 0; c < 3; ++c) st.raw.ChannelList.Append(window);
  source s;
  s.aIndex = 0;
  s.mIndex = arofintM(2, 1);
  s.nIndex = arofintM(2, 2);
  s.resObs = arofdoubleM(2, 1.0);
  s.appObs = arofdoubleM(2, 10.0);
  // The alternative values start as NoValue, so a test can tell whether something was written to
  // them.
  s.resObsAlt = arofdoubleM(2, NoValue);
  s.appObsAlt = arofdoubleM(2, NoValue);
  s.receivers = DynArray<grpar>(2, grpar{});
  for (int r = 0; r < 2; ++r) {
    // Receiver 0 holds 5, 4, 3 and receiver 1 holds 6, 4, 3, so the first channel tells the two
    // records apart.
    s.receivers[r].channels = arofdoubleM{5.0 + r, 4.0, 3.0};
    s.receivers[r].geomFactor = 10;
  }
  st.data.Sources.Append(s);
  st.data.Sources.Append(source{});
  return st;
}

class DecayEditorTest : public ::testing::Test {
 protected:
  DecaySnapshot Points(int receiver) {
    DecaySnapshot p;
    const arofdoubleM& c = st.data.Sources[0].receivers[receiver].channels;
    // A point is abscissa, value, source, receiver and channel; the last three are the address
    // that undo and the filters write to.
    for (int ch = 0; ch < c.Length(); ++ch) p.push_back({ch + 1.0, c[ch], 0, receiver, ch});
    return p;
  }
  double& Channel(int receiver, int ch) {
    return st.data.Sources[0].receivers[receiver].channels[ch];
  }

  MainState st = TwoRecordState();
  DecayUndoBuffer buffer;
};

TEST_F(DecayEditorTest, SteppingKeepsTheRecordAtTheEnds) {
  int s = 0, r = 0;
  // A step that returns false must leave both indices alone, so the editor goes on showing a valid
  // record.
  EXPECT_FALSE(PreviousDecayRecord(st.data.Sources, s, r));
  EXPECT_TRUE(NextDecayRecord(st.data.Sources, s, r));
  EXPECT_EQ(r, 1);
  // The next source has no receivers.
  EXPECT_FALSE(NextDecayRecord(st.data.Sources, s, r));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(r, 1);
  // An index beyond the two sources is refused as well, not used to read the array.
  s = 5;
  EXPECT_FALSE(NextDecayRecord(st.data.Sources, s, r));
}

TEST_F(DecayEditorTest, TwoUndosAfterAnEditRestoreTheStateBeforeIt) {
  SaveToBuffer(buffer, st, 0, 0, Points(0), {});  // drawn
  SaveToBuffer(buffer, st, 0, 0, Points(0), {});  // same points: not pushed again
  EXPECT_EQ(buffer.red.size(), 1u);
  Channel(0, 1) = NoValue;                        // "Delete point"
  SaveToBuffer(buffer, st, 0, 0, Points(0), {});  // the redraw saves
  // The stack now holds the state before the edit and the edited state on top. Each load writes
  // the top back and then drops it unless it is the last one, which is why the first undo seems to
  // change nothing and the second brings back 4.
  ASSERT_EQ(buffer.red.size(), 2u);

  EXPECT_TRUE(LoadFromBuffer(buffer, st, 0, 0));
  EXPECT_EQ(Channel(0, 1), NoValue);  // the top is the edited state
  EXPECT_TRUE(LoadFromBuffer(buffer, st, 0, 0));
  EXPECT_EQ(Channel(0, 1), 4.0);
  EXPECT_TRUE(LoadFromBuffer(buffer, st, 0, 0));  // the first snapshot is never dropped
  EXPECT_EQ(buffer.red.size(), 1u);

  // Another record: the buffer starts again instead of writing.
  EXPECT_FALSE(LoadFromBuffer(buffer, st, 0, 1));
  EXPECT_TRUE(buffer.red.empty());
}

TEST_F(DecayEditorTest, UndoAfterARebuildWritesNothing) {
  SaveToBuffer(buffer, st, 0, 0, Points(0), {});
  // The data set is rebuilt with a single channel per record.
  MainState rebuilt = st;
  // The new record goes into an array of its own, so st keeps its three channels for the second
  // half of the test.
  rebuilt.data.Sources = Asource();
  source s = st.data.Sources[0];
  s.receivers = DynArray<grpar>(2, grpar{});
  for (grpar& g : s.receivers) g.channels = arofdoubleM{1.0};
  rebuilt.data.Sources.Append(s);
  // The snapshot has three points and the record now has one channel. The load must refuse as a
  // whole; writing even the point that fits would put an old value into new data.
  EXPECT_FALSE(LoadFromBuffer(buffer, rebuilt, 0, 0));
  EXPECT_EQ(rebuilt.data.Sources[0].receivers[0].channels[0], 1.0);

  // A snapshot whose addresses point past the record is skipped point by point.
  DecaySnapshot stray = {{1, 9.0, 0, 0, 7}, {1, 9.0, 3, 0, 0}, {1, 9.0, 0, 0, 2}};
  // Ties the buffer to source 0, receiver 0 before the stacks are filled by hand; a load for a
  // different record would empty them instead of writing.
  ResetDecayBuffer(buffer, st, 0, 0);
  buffer.red = {stray};
  buffer.blue = {{}};
  // Channel 7 and source 3 do not exist and are passed over, while channel 2 receives 9.
  EXPECT_TRUE(LoadFromBuffer(buffer, st, 0, 0));
  EXPECT_EQ(Channel(0, 2), 9.0);
}

TEST_F(DecayEditorTest, CopyToMainChecksTheChannelCount) {
  struct Case {
    int kind, mode, box;
    double R, rho, rhoAlt;
  } cases[] = {
      {channelkind::IPWindow, 0, 1, 1.0, 10.0, 5.0},       // stored eta := c[k - 1]
      {channelkind::IPWindow, 0, 0, 1.0, 10.0, NoValue},   // k = 0: nothing
      {channelkind::IPWindow, 1, 2, 1.0, 3.0, NoValue},    // working eta := c[k]
      {channelkind::IPWindow, 1, 3, 1.0, 10.0, NoValue},   // past the channels: nothing
      {channelkind::IPWindow, 0, -1, 1.0, 10.0, NoValue},  // no active channel
  };
  for (const Case& c : cases) {
    // Each case gets a fresh state because the copy writes into the record. With channels 5, 4, 3,
    // mode 0 and box 1 store c[0] = 5 as the alternative value, and mode 1 with box 2 puts c[2] =
    // 3 in place of the working value 10.
    MainState fresh = TwoRecordState();
    fresh.raw.ChannelList[0].Kind = c.kind;
    fresh.view.ParamMode = c.mode;
    copytomain(fresh, 0, 0, c.box);
    const source& s = fresh.data.Sources[0];
    EXPECT_EQ(s.resObs[0], c.R) << c.box;
    EXPECT_EQ(s.appObs[0], c.rho) << c.box;
    EXPECT_EQ(s.appObsAlt[0], c.rhoAlt) << c.box;
  }
}

TEST_F(DecayEditorTest, BoundsFilterDeletesOnlyValuesBeyondTheBounds) {
  // The maximum comes first: 5 exceeds 4.5 and is deleted, 4 stays. Without bounds the second call
  // deletes nothing.
  ApplyBoundsFilter(st, Points(0), 4.5, NoValue, -1);
  EXPECT_EQ(Channel(0, 0), NoValue);
  EXPECT_EQ(Channel(0, 1), 4.0);
  ApplyBoundsFilter(st, Points(0), NoValue, NoValue, -1);
  EXPECT_EQ(Channel(0, 2), 3.0);
}

TEST_F(DecayEditorTest, SmoothingWithBoundsReplacesOnlyPointsBeyondThem) {
  st.data.Sources[0].receivers[0].channels = arofdoubleM{10, 8.6, 7.2, 5.8, 40, 3.0};
  struct Unchanged : DecaySmoothHost {
    void SmoothDecayCurve(const std::vector<double>&, std::vector<double>&, int, bool, double,
                          double) override {}
  } unchanged;
  // Of the six values just 40 lies outside 1 to 20. The host's smoother does nothing here, so the
  // replacement must come from Smooth_Curve itself.
  Smooth_Curve(st, Points(0), 20.0, 1.0, unchanged, -1);
  EXPECT_EQ(Channel(0, 0), 10.0);
  EXPECT_LE(Channel(0, 4), 20.0);
  EXPECT_LT(Channel(0, 4), 40.0);

  // Without bounds the host's smoother decides; ours leaves the values.
  Smooth_Curve(st, Points(0), NoValue, NoValue, unchanged, -1);
  EXPECT_EQ(Channel(0, 1), 8.6);
}

TEST(DecayProgress, ASingleRecordIsAHundredPercent) {
  // The percentage is index / (count - 1), so a single record would divide by 0 and is defined as
  // finished.
  EXPECT_EQ(SmoothAllPercent(0, 1), 100);
  EXPECT_EQ(SmoothAllPercent(0, 3), 0);
  EXPECT_EQ(SmoothAllPercent(1, 3), 50);
  EXPECT_EQ(SmoothAllPercent(2, 3), 100);
}

}  // namespace
}  // namespace qv
