/*
 * Covers the time-lapse series, its text export and the menu actions on the channel list. The
 * series test uses a host with a one-value model, which makes it visible where each run started
 * and what was carried over. The other tests build channels by kind and time, then check which of
 * them an action or a menu item takes into account.
 */
#include "mainwindow/time_lapse.h"

#include <string>
#include <utility>
#include <vector>

#include "numeric/array_helpers.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Each position loads the value 100 + p and each inversion adds 0.5, so a start value tells
// whether a run began from its own grid or from the previous result. The st pointer must be set
// before the series runs.
struct SeriesHost : TimeLapseHost {
  MainState* st = nullptr;
  int count = 5;
  int stopAfter = -1;  // the position during whose run a stop is requested
  std::vector<int> loaded, stored, iterations;
  ararofdoubleM model{arofdoubleM{1.0}};
  std::vector<double> startValues;  // the model each run started from
  int PositionCount() const override { return count; }
  void StoreActiveChannel() override {}
  void ShowStartRms() override {}
  void LoadPosition(int p) override {
    loaded.push_back(p);
    model = ararofdoubleM{arofdoubleM{100.0 + p}};  // each channel loads its own grid
  }
  ararofdoubleM CurrentModel() const override { return model; }
  void SetModel(const ararofdoubleM& g) override { model = g; }
  // Notes the iteration count and the start value before changing the model, so both lists show
  // what the run was given.
  void PressInversion() override {
    iterations.push_back(st->inversion.IterNumb);
    startValues.push_back(model[0][0]);
    model = ararofdoubleM{arofdoubleM{model[0][0] + 0.5}};
  }
  void StorePosition(int p) override { stored.push_back(p); }
  // Turns true once the chosen position has been stored, which is how a stop during its run looks
  // to the series. The default of -1 matches no position.
  bool SeriesStopRequested() const override {
    return !stored.empty() && stored.back() == stopAfter;
  }
};

// Position 2 starts from its own 102 and ends at 102.5. Position 3 loads 103 but is given 102.5,
// ends at 103, and position 4 starts from that. The first run uses the full 10 iterations, the
// later ones 3, and the user's setting must be back at 10 when the series ends.
TEST(TimeLapseSeries, RunsFromTheSelectedPositionWithTheNextIterationCount) {
  MainState st;
  st.inversion.IterNumb = 10;
  st.kept.MaxIterNext = 3;
  st.channels.NextFromPrevious = true;
  SeriesHost host;
  host.st = &st;
  EXPECT_EQ(RunTimeLapseSeries(st, host, 2), 3);
  EXPECT_EQ(host.loaded, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(host.stored, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(host.iterations, (std::vector<int>{10, 3, 3}));
  EXPECT_EQ(host.startValues, (std::vector<double>{102.0, 102.5, 103.0}));
  EXPECT_EQ(st.inversion.IterNumb, 10);

  // Without "Next from previous" each channel starts from its own grid; a stop ends
  // the series after the current channel.
  st.channels.NextFromPrevious = false;
  SeriesHost second;
  second.st = &st;
  second.stopAfter = 3;
  // The stop comes with position 3, so two channels are done and position 4 is not run.
  EXPECT_EQ(RunTimeLapseSeries(st, second, 2), 2);
  EXPECT_EQ(second.startValues, (std::vector<double>{102.0, 103.0}));
  EXPECT_EQ(st.inversion.IterNumb, 10);
}

// The setting changes only when the answer can be read as a number; any other text leaves the old
// value.
TEST(TimeLapseSeries, MaxIterNextKeepsItsValueOnAnAnswerThatIsNoNumber) {
  MainState st;
  st.kept.MaxIterNext = 4;
  SetMaxIterNext(st, "abc");
  EXPECT_EQ(st.kept.MaxIterNext, 4);
  SetMaxIterNext(st, "7");
  EXPECT_EQ(st.kept.MaxIterNext, 7);
}

// The middle node at x 1 lies between a cell of 10 and one of 1000, so its value is the square
// root of 10 * 1000, which is 100. An arithmetic mean would give 505. The space in the channel's
// name becomes an underscore, which keeps the header in columns.
TEST(Timeshots, HeaderNamesAndGeometricMeanAtTheMiddleNode) {
  MainState st;
  st.modelSection.XNodes = arofdoubleM{0.0, 1.0, 2.0};
  st.modelSection.ZNodes = arofdoubleM{0.0, 1.0};
  st.modelSection.Values = ararofdoubleM{arofdoubleM{5.0}, arofdoubleM{5.0}};
  timelapsrec day;
  day.Name = "day 1";
  day.ChannelGrid = ararofdoubleM{arofdoubleM{10.0}, arofdoubleM{1000.0}};
  timelapsrec other;  // a grid of another size takes no part
  other.Name = "odd";
  other.ChannelGrid = ararofdoubleM{arofdoubleM{1.0}};
  st.raw.ChannelList = arofchannelM{day, other};
  const std::string text = TimeshotsText(st);
  const auto firstLine = text.substr(0, text.find('\n'));
  EXPECT_EQ(firstLine, "   pos    Z day_1 ");
  // Node lines: x 0 (z 0, 1), x 1 (z 0, 1), ...: the third line is the middle node at
  // the surface.
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
    lines.push_back(text.substr(at, next - at));
  // One header line and 3 * 2 nodes. The loop collects only lines that end in a newline, so an
  // unterminated last line would be missing from the count.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].substr(0, 4), "1 0 ");
  const double v = std::stod(lines[3].substr(4));
  EXPECT_NEAR(v, 100.0, 1e-9);
}

// Takes the grid by value and moves it in. Left out, it gives a channel without a model, which is
// enough for the menu checks.
timelapsrec Channel(int kind, double time, ararofdoubleM grid = {}) {
  timelapsrec c;
  c.Kind = kind;
  c.Time = time;
  c.ChannelGrid = std::move(grid);
  return c;
}

// The first channel's kind decides about the full waveform and recalculation items: kinds 2 and 3
// enable both, kind 4 only the former. The digital filter is on in the rows with ParamMode 1.
TEST(TimeLapseMenu, ItemStatesFollowTheFirstChannelAndTheMode) {
  struct Case {
    int firstKind;  // -1: no channels
    int paramMode;
    bool fullWaveform, recalculate, digitalFilter;
  };
  for (const Case& c : {Case{-1, 0, false, false, false}, Case{0, 0, false, false, false},
                        Case{2, 1, true, true, true}, Case{3, 0, true, true, false},
                        Case{4, 1, true, false, true}}) {
    MainState st;
    if (c.firstKind >= 0) st.raw.ChannelList = arofchannelM{Channel(c.firstKind, 1.0)};
    st.view.ParamMode = c.paramMode;
    const TimeLapseItemStates items = TimeLapseItems(st, false);
    EXPECT_FALSE(items.timeLapseInversion) << c.firstKind;  // not in mesh mode
    EXPECT_EQ(items.fullWaveform, c.fullWaveform) << c.firstKind;
    EXPECT_EQ(items.recalculateChargeability, c.recalculate) << c.firstKind;
    EXPECT_EQ(items.digitalFilter, c.digitalFilter) << c.firstKind;
  }
  // The second argument alone enables the series here, even for a state without channels.
  EXPECT_TRUE(TimeLapseItems(MainState{}, true).timeLapseInversion);
}

// In mode 1 the channels of kinds 3 and 2 are filled with the start chargeability, in mode 0 the
// one of kind 0 with the start resistivity. The return value is the number of channels filled.
TEST(TimeLapseMenu, ClearAllModelsTouchesOnlyTheChannelsOfTheActiveParameter) {
  MainState st;
  st.view.ParamMode = 1;
  st.startModel.StartResistivity = 100.0;
  st.startModel.StartChargeability = 0.5;
  const ararofdoubleM grid{arofdoubleM{7.0, 8.0}};
  // Every channel gets its own copy of the grid. With shared rows, filling one channel would also
  // change the one that must stay untouched.
  st.raw.ChannelList =
      arofchannelM{Channel(0, 1, CopyDoubleMatrix(grid)), Channel(3, 0.1, CopyDoubleMatrix(grid)),
                   Channel(2, 0.2, CopyDoubleMatrix(grid))};
  EXPECT_EQ(ClearAllChannelModels(st), 2);
  EXPECT_EQ(st.raw.ChannelList[0].ChannelGrid[0][1], 8.0);  // resistivity: untouched
  EXPECT_EQ(st.raw.ChannelList[1].ChannelGrid[0][0], 0.5);
  EXPECT_EQ(st.raw.ChannelList[2].ChannelGrid[0][1], 0.5);
  st.view.ParamMode = 0;
  EXPECT_EQ(ClearAllChannelModels(st), 1);
  EXPECT_EQ(st.raw.ChannelList[0].ChannelGrid[0][0], 100.0);
}

// For kinds 2 and 3 a zero time passes in the first channel but not in a later one, and a negative
// time is refused as well. For kind 4 even the first channel needs a frequency above zero.
// Channels of kind 0 are not checked for either.
TEST(TimeLapseMenu, FullWaveformNeedsTimesAfterTheFirstOrEveryFrequency) {
  struct Case {
    std::vector<std::pair<int, double>> channels;  // kind, time or frequency
    std::string message;
  };
  const std::string times = "Times are not assigned!",
                    frequencies = "Frequencies are not assigned!";
  for (const Case& c :
       {Case{{{3, 0.0}, {2, 0.1}, {2, 0.2}}, ""},  // the first may be 0
        Case{{{3, 0.0}, {2, 0.1}, {2, 0.0}}, times}, Case{{{2, 0.1}, {2, -1.0}}, times},
        Case{{{4, 10.0}, {5, 10.0}}, ""}, Case{{{4, 0.0}, {5, 10.0}}, frequencies},
        Case{{{5, 1.0}, {5, NoValue}}, ""}, Case{{{0, 0.0}, {0, 0.0}}, ""}}) {
    MainState st;
    for (auto [kind, t] : c.channels) st.raw.ChannelList.Append(Channel(kind, t));
    EXPECT_EQ(FullWaveformCheck(st), c.message) << c.channels.size() << " " << c.channels[0].first;
  }
}

// With amplitude and phase channels alternating, only those of kind 5 are listed, in their
// original order.
TEST(TimeLapseMenu, ChannelListNamesLeaveOutTheAmplitudes) {
  MainState st;
  for (auto [kind, name] : std::vector<std::pair<int, std::string>>{
           {4, "amp 1"}, {5, "pha 1"}, {4, "amp 2"}, {5, "pha 2"}}) {
    timelapsrec c = Channel(kind, 1.0);
    c.Name = name;
    st.raw.ChannelList.Append(c);
  }
  EXPECT_EQ(ChannelListNames(st), (std::vector<std::string>{"pha 1", "pha 2"}));
}

}  // namespace
}  // namespace qv
