#include "mainwindow/time_lapse.h"

#include <string>
#include <vector>

#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct SeriesHost : TimeLapseHost {
  MainState* st = nullptr;
  int count = 5;
  int stopAfter = -1;  // the position during whose run a stop is requested
  std::vector<int> loaded, stored, iterations;
  ararofdoubleM model{arofdoubleM{1.0}};
  std::vector<double> startValues;  // the model each run started from
  int PositionCount() const override { return count; }
  void LoadPosition(int p) override {
    loaded.push_back(p);
    model = ararofdoubleM{arofdoubleM{100.0 + p}};  // each channel loads its own grid
  }
  ararofdoubleM CurrentModel() const override { return model; }
  void SetModel(const ararofdoubleM& g) override { model = g; }
  void PressInversion() override {
    iterations.push_back(st->inversion.IterNumb);
    startValues.push_back(model[0][0]);
    model = ararofdoubleM{arofdoubleM{model[0][0] + 0.5}};
  }
  void StorePosition(int p) override { stored.push_back(p); }
  bool SeriesStopRequested() const override {
    return !stored.empty() && stored.back() == stopAfter;
  }
};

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
  EXPECT_EQ(RunTimeLapseSeries(st, second, 2), 2);
  EXPECT_EQ(second.startValues, (std::vector<double>{102.0, 103.0}));
  EXPECT_EQ(st.inversion.IterNumb, 10);
}

TEST(TimeLapseSeries, MaxIterNextKeepsItsValueOnAnAnswerThatIsNoNumber) {
  MainState st;
  st.kept.MaxIterNext = 4;
  SetMaxIterNext(st, "abc");
  EXPECT_EQ(st.kept.MaxIterNext, 4);
  SetMaxIterNext(st, "7");
  EXPECT_EQ(st.kept.MaxIterNext, 7);
}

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
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3].substr(0, 4), "1 0 ");
  const double v = std::stod(lines[3].substr(4));
  EXPECT_NEAR(v, 100.0, 1e-9);
}

}  // namespace
}  // namespace qv
