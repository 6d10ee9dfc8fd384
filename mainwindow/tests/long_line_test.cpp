/*
 * Tests the inversion of a long survey line in overlapping windows. The first tests check the
 * parts alone: planning the windows, blending a window's result into the full model and telling
 * whether a cell has reached a limit. The later ones run Getwindinv with a LineFixture's state and
 * a WindowRunner as host. The driver narrows the state's records to one window, lets InvertWindow
 * change that window's model and hands the line's model back through ShowModel. Afterwards the
 * state must hold its original arrays again, also when a window failed.
 */
#include "mainwindow/long_line.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

arofdoubleM Nodes(int last) {
  arofdoubleM x(last + 1);
  for (int i = 0; i <= last; ++i) x[i] = i;
  return x;
}

// The first index is the column and the second the row. Nodes(30) has 31 nodes, so a grid that
// fits it has 30 columns.
ararofdoubleM Grid(int columns, int rows, double v) {
  ararofdoubleM g(columns);
  for (auto& c : g) c = arofdoubleM(rows, v);
  return g;
}

std::vector<std::pair<double, double>> Spans(double W) {
  std::vector<std::pair<double, double>> out;
  for (const LineWindow& w : PlanWindows(Nodes(30), W)) out.emplace_back(w.s, w.e);
  return out;
}

TEST(LongLineWindows, AdvanceByAThirdAndAbsorbAThinLastWindow) {
  using S = std::vector<std::pair<double, double>>;
  // A window is three thirds long and starts one third after the one before it: W = 5 gives 15 m
  // windows from 0, 5, 10 and 15, the last ending exactly at 30.
  EXPECT_EQ(Spans(5), (S{{0, 15}, {5, 20}, {10, 25}, {15, 30}}));
  // The second window would end at 28 and leave 2 m, less than a third of 7 m, so it is stretched
  // to 30 instead of being followed by another.
  EXPECT_EQ(Spans(7), (S{{0, 21}, {7, 30}}));
  EXPECT_EQ(Spans(10), (S{{0, 30}}));
  EXPECT_EQ(Spans(NoValue).size(), 1u);  // no number: the whole line at once
  const LineWindow w = WindowAt(Nodes(30), 5, 1);
  EXPECT_EQ(w.Q, 4);   // midpoint 4.5 below s = 5
  EXPECT_EQ(w.R, 20);  // midpoint 20.5 above e = 20
}

TEST(LongLineWindows, BlendHandsOverFromTheOldToTheNewResult) {
  const arofdoubleM x = Nodes(30);
  ararofdoubleM full = Grid(30, 2, 10.0);
  const LineWindow w = WindowAt(x, 5, 1);
  // Q and R both belong to the window, hence the + 1: 20 - 4 + 1 = 17 columns.
  const ararofdoubleM window = Grid(w.R - w.Q + 1, 2, 1000.0);
  const int Uprime = LastColumnBelow(x, w.t);
  BlendWindow(full, window, w, Uprime, false, true);
  // The blend is linear in the logarithm: 10 and 1000 have the logarithms 1 and 3, and one third
  // of the way between them is 5/3. A blend of the plain values would give 340.
  EXPECT_NEAR(full[Uprime][1], std::pow(10.0, 5.0 / 3.0), 1e-9);  // 46.42
  EXPECT_EQ(full[w.Q - 1][0], 10.0);                              // left of Q: untouched
  EXPECT_DOUBLE_EQ(full[w.R][0], 1000.0);                         // last third: the new one
  EXPECT_EQ(full[w.R + 1][0], 10.0);
}

// A cell's own bounds replace the common ones: 300 counts as reached within 50 to 300 although the
// common limit is 1000. The comparison needs a small tolerance, because a blended value can miss
// the limit by rounding. A fixed cell does not count even at the limit.
TEST(LongLineWindows, ACellAtALimitIsOneAtTheCommonLimitsOrItsOwn) {
  const struct {
    const char* what;
    double value;
    complex own;  // (0, 0): none
    bool fixed;
    bool reached;
  } cases[] = {
      {"inside", 120, {0, 0}, false, false},
      {"at the upper limit", 1000, {0, 0}, false, true},
      {"at the lower limit", 10, {0, 0}, false, true},
      {"a hair inside the limit after blending", 1000 * (1 - 1e-9), {0, 0}, false, true},
      {"at its own upper bound", 300, {50, 300}, false, true},
      {"inside its own bounds", 100, {50, 300}, false, false},
      {"fixed at the limit", 1000, {0, 0}, true, false},
  };
  for (const auto& c : cases) {
    LineModel m;
    m.Values = Grid(2, 2, 100.0);
    // Only this cell varies. The other three stay at 100, free and without bounds of their own, so
    // they cannot cause a hit.
    m.Values[1][1] = c.value;
    m.Bounds = ararofcomplexM(2);
    for (auto& column : m.Bounds) column = arofcomplexM(2, complex{0, 0});
    m.Bounds[1][1] = c.own;
    m.Fixed = ararofboolM(2);
    for (auto& column : m.Fixed) column = arofboolM(2, false);
    m.Fixed[1][1] = c.fixed;
    EXPECT_EQ(ModelReachesLimits(m, 10, 1000), c.reached) << c.what;
  }
}

// Electrodes at 0..30; records (A, B, M, N).
struct LineFixture {
  MainState st;
  LineFixture() {
    for (int i = 0; i <= 30; ++i) {
      // An electrode's index equals its position, so the indexes in the records below can be read
      // as metres along the line.
      elecrec e;
      e.x = e.xRead = i;
      st.data.Electrodes.Append(e);
    }
    Add(2, 5, {{3, 4}, {3, 18}});  // the second receiver straddles window 0
    Add(2, 18, {{3, 4}});          // straddles every window that holds 2
    Add(20, 22, {{21, 23}});
    st.lists.CurrentElectrodeIndexes = arofintM{2, 5, 18, 20, 22};
  }
  // The four receiver arrays run in parallel, one entry for each M, N pair, and must grow
  // together. The observed value is just the index of M.
  void Add(int a, int b, std::vector<std::pair<int, int>> mn) {
    source s;
    s.aIndex = a;
    s.bIndex = b;
    for (auto [m, n] : mn) {
      s.mIndex.Append(m);
      s.nIndex.Append(n);
      s.resObs.Append(1.0 * m);
      s.receivers.Append(grpar{});
    }
    st.data.Sources.Append(s);
  }
};

struct WindowRunner : LongLineHost {
  MainState* st = nullptr;
  LineModel line;
  int failAt = -1;
  std::vector<int> records, receivers;
  std::vector<std::pair<double, double>> spans;
  bool forward = false;
  LineModel FullModel() override { return line; }
  void ShowModel(const LineModel& m) override { line = m; }
  std::string say;  // shown by every window's run
  bool InvertWindow(LineModel& w) override {
    if (!say.empty()) platform::ShowMessage(say);
    // A span is added only by a run that succeeds, so the size counts the successful runs so far:
    // failAt = 1 fails the second call, and -1 fails none.
    if (static_cast<int>(spans.size()) == failAt) return false;
    spans.emplace_back(w.XNodes[0], w.XNodes[w.XNodes.High()]);
    records.push_back(st->data.Sources.Length());
    int n = 0;
    for (const source& s : st->data.Sources) {
      n += s.receivers.Length();
      // The indexes must fit the electrode list the state holds during the run. A shortened list
      // with records still numbered for the whole line would show here.
      for (int m : s.mIndex) EXPECT_LT(m, st->data.Electrodes.Length());
    }
    receivers.push_back(n);
    EXPECT_TRUE(st->flags.WindowInProgress);
    EXPECT_EQ(st->flags.LineNodes.Length(), line.XNodes.Length());  // the whole line
    w.Values = Grid(w.Values.Length(), 1, 1000.0);
    return true;
  }
  void RunForward() override { forward = true; }
  bool StopRequested() const override { return false; }
  void ShowRangeNote(bool) override {}
};

TEST(Getwindinv, InvertsWindowByWindowAndRestoresTheLine) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  LineFixture f;
  WindowRunner host;
  host.st = &f.st;
  host.line.XNodes = Nodes(30);
  host.line.Values = Grid(30, 1, 10.0);
  host.line.Bounds = ararofcomplexM(30);
  for (auto& c : host.line.Bounds) c = arofcomplexM(1, complex{1, 1e5});
  const Asource before = f.st.data.Sources;
  const elecarray electrodesBefore = f.st.data.Electrodes;
  int runs = 0;
  ASSERT_TRUE(Getwindinv(f.st, host, 5, &runs));
  // (2, 5) in window 0 with one receiver, (2, 18) in none, (20, 22) from window 2 on:
  // window 1 holds nothing to invert and is said to be left out.
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(host.records, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(host.receivers, (std::vector<int>{1, 1, 1}));
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].rfind("1 of 4 windows hold no reading", 0), 0u)
      << messages.Messages()[0];
  // Comparing the addresses asks for the same storage back in the state, not for a rebuilt copy
  // with equal contents.
  EXPECT_EQ(f.st.data.Sources.data(), before.data());
  EXPECT_EQ(f.st.data.Electrodes.data(), electrodesBefore.data());
  EXPECT_EQ(f.st.data.Sources[0].receivers.Length(), 2);
  EXPECT_EQ(f.st.lists.CurrentElectrodeIndexes.Length(), 5);
  EXPECT_EQ(host.line.Bounds[10][0].re, 1.0);  // the line's own limits come back
  EXPECT_TRUE(host.forward);
  EXPECT_FALSE(f.st.flags.WindowInProgress);
}

TEST(Getwindinv, RefusesAWindowThirdUnderOneColumnAndStopsOnAFailedWindow) {
  platform::ScriptedMessages messages;
  platform::MessageHandler* previous = platform::InstallMessageHandler(&messages);
  LineFixture f;
  WindowRunner host;
  host.st = &f.st;
  host.line.XNodes = Nodes(30);
  host.line.Values = Grid(30, 1, 10.0);
  for (double W : {0.0, -3.0, 0.5}) EXPECT_FALSE(Getwindinv(f.st, host, W));
  EXPECT_EQ(messages.Messages().size(), 3u);
  EXPECT_TRUE(host.spans.empty());

  // Window 0 succeeds and window 1 is skipped without a call, so the second call, which fails, is
  // for window 2 from 10 to 25. Only the completed run is counted.
  host.failAt = 1;
  const Asource before = f.st.data.Sources;
  int runs = 0;
  EXPECT_FALSE(Getwindinv(f.st, host, 5, &runs));
  EXPECT_EQ(runs, 1);
  // The failed window, and window 1, which held nothing to invert.
  ASSERT_EQ(messages.Messages().size(), 5u);
  EXPECT_NE(messages.Messages()[3].find("failed"), std::string::npos) << messages.Messages()[3];
  EXPECT_EQ(f.st.data.Sources.data(), before.data());
  // A window third of one column (U <= 1) runs through without a division by zero.
  host.failAt = -1;
  // Windows of 3 m still find work: 2 to 5 holds the first receiver of (2, 5), and 20 to 23 holds
  // the record (20, 22).
  EXPECT_TRUE(Getwindinv(f.st, host, 1, &runs));
  for (const auto& c : host.line.Values) EXPECT_TRUE(std::isfinite(c[0]));
  platform::InstallMessageHandler(previous);
}

// Wenner arrays of 3 m spacing (9 m long) at every metre of the line. Windows of 6 m hold
// none: refused before any run, naming the shortest third whose every window holds a
// reading. A failure of every window is said once, with the count.
TEST(Getwindinv, AWindowNoArrayFitsIsRefusedAndARepeatedFailureIsSaidOnce) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  LineFixture f;
  f.st.data.Sources = Asource();
  // The start a goes from 0 to 21, which gives 22 arrays with A and B at the ends and M and N
  // between them.
  for (int a = 0; a + 9 <= 30; ++a) f.Add(a, a + 9, {{a + 3, a + 6}});
  WindowRunner host;
  host.st = &f.st;
  host.line.XNodes = Nodes(30);
  host.line.Values = Grid(30, 1, 10.0);
  EXPECT_FALSE(Getwindinv(f.st, host, 2));
  EXPECT_TRUE(host.spans.empty());
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0],
            "No window of 3 x 2 m holds a reading: the shortest array of the line spans 9 m. The "
            "shortest usable window third is 3 m.");

  messages.Reset();
  host.say = "The window's run failed.";
  int runs = 0;
  // The 9 m windows start at 0, 3 and so on up to 21, which makes 8, and each fits one array
  // exactly. The host shows its text but returns true, so the line is carried through and the
  // repeats end up in one message.
  EXPECT_TRUE(Getwindinv(f.st, host, 3, &runs));
  EXPECT_EQ(runs, 8);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0], "The window's run failed.\n\nThis was the case in 8 windows.");
}

}  // namespace
}  // namespace qv
