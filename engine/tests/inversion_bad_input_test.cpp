#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/inversion_run_support.h"

// What an inversion does with input it cannot use: readings or weights that are not
// finite numbers (left out and counted), a value that still reaches the system (the run
// ends with a message), and a model grid coarser than the electrode spacing (refused).
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// The 12-electrode line with a conductive block, inverted from the uniform background.
struct BlockRun : InversionRun {
  BlockRun() : InversionRun(12, false, 6) {
    ararofdoubleM truth = Uniform(100.0);
    for (int c = 8; c <= 13 && c < truth.Length(); ++c)
      for (int r = 2; r <= 5; ++r) truth[c][r] = 20.0;
    ObserveResistivity(truth, Uniform(100.0));
    BindEvents();
    calc.iterCount = 3;
  }
  bool ModelMoved() const {
    for (const arofdoubleM& column : calc.SectionGrid)
      for (const double v : column)
        if (std::abs(v - 100.0) > 1.0) return true;
    return false;
  }
};

TEST(InversionBadInput, ReadingsAndWeightsThatAreNotFiniteAreLeftOutAndCounted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  BlockRun clean;
  clean.calc.Invert();
  enum class Damage { Value, ValueAndResistance, Weight };
  struct Case {
    const char* what;
    Damage damage;
    double value;
  };
  for (const Case& c :
       {Case{"observed value NaN", Damage::Value, nan},
        Case{"observed value and resistance infinite", Damage::ValueAndResistance, inf},
        Case{"weight NaN", Damage::Weight, nan}}) {
    SCOPED_TRACE(c.what);
    BlockRun run;
    source& damaged = run.calc.data[2];
    if (c.damage == Damage::Weight) damaged.weight[3] = c.value;
    if (c.damage != Damage::Weight) damaged.appObs[3] = c.value;
    if (c.damage == Damage::ValueAndResistance) damaged.resObs[3] = c.value;
    run.calc.Invert();
    EXPECT_TRUE(run.messages.Messages().empty());
    EXPECT_EQ(run.calc.IterationNumber, 3);
    EXPECT_EQ(run.calc.nonFiniteDataLeftOut, 1);
    // (Followed by the note of the iteration limit, which ended the run while the RMS
    // still fell.)
    EXPECT_EQ(
        run.host.Statuses().back().rfind("1 reading that is not a finite number was left out", 0),
        0u)
        << run.host.Statuses().back();
    // The rest is fitted as well as without the bad reading.
    ASSERT_TRUE(std::isfinite(run.calc.lastRMS));
    EXPECT_LT(run.calc.lastRMS, 1.5 * clean.calc.lastRMS + 0.5);
    EXPECT_TRUE(run.ModelMoved());
    for (const iterrec& entry : run.calc.IterHistory.lists[0])
      EXPECT_TRUE(std::isfinite(entry.rms));
    for (const std::string& s : run.host.Statuses())
      EXPECT_EQ(s.find("NAN"), std::string::npos) << s;
  }
}

// A calculated value that is not a number (here planted after the first forward run)
// reaches the weighted residual: the run ends there with a message, not as done.
TEST(InversionBadInput, AValueThatReachesTheSystemEndsTheRunWithAMessage) {
  BlockRun run;
  run.calc.OnAfterCalcStep = [](ResForwardInvers& calc) {
    if (calc.IterationNumber != 1) return;
    calc.data[1].appCalc[0] = std::numeric_limits<double>::quiet_NaN();
    calc.data[1].dvCalc[0] = std::numeric_limits<double>::quiet_NaN();
  };
  run.calc.Invert();
  ASSERT_EQ(run.messages.Messages().size(), 1u);
  EXPECT_NE(run.messages.Messages()[0].find("is not a finite number: the inversion was stopped"),
            std::string::npos)
      << run.messages.Messages()[0];
  EXPECT_TRUE(run.calc.IterHistory.lists[0].IsEmpty());
  EXPECT_EQ(run.host.Statuses().back(), "");
  EXPECT_FALSE(run.calc.busy);
}

// x nodes at every k-th electrode of the line (the last always kept).
arofdoubleM EveryKthElectrode(const elecarray& electrodes, int k) {
  std::set<double> xs;
  for (const elecrec& e : electrodes) xs.insert(e.x);
  const std::vector<double> sorted(xs.begin(), xs.end());
  arofdoubleM nodes;
  for (std::size_t i = 0; i < sorted.size(); i += static_cast<std::size_t>(k))
    nodes.Append(sorted[i]);
  if (nodes.back() != sorted.back()) nodes.Append(sorted.back());
  return nodes;
}

// The forward of a grid coarser than the electrode spacing is wrong by orders of
// magnitude: such a grid is refused before anything runs; one column per spacing runs.
TEST(InversionBadInput, AGridCoarserThanTheElectrodeSpacingIsRefused) {
  struct Case {
    const char* what;
    int electrodesPerNode;  // 0: the whole line in one column
    bool accepted;
  };
  for (const Case& c : {Case{"a node at every electrode", 1, true},
                        Case{"a node at every second electrode", 2, false},
                        Case{"one column over the line", 0, false}}) {
    SCOPED_TRACE(c.what);
    BlockRun run;
    const int electrodes = run.calc.electrodes.Length();
    run.calc.gridX = EveryKthElectrode(run.calc.electrodes,
                                       c.electrodesPerNode > 0 ? c.electrodesPerNode : electrodes);
    run.calc.gridTopo = arofdoubleM(run.calc.gridX.Length());
    run.calc.model = run.Uniform(100.0);
    run.calc.geometryChanged = true;
    run.calc.iterCount = 1;
    run.calc.Invert();
    if (c.accepted) {
      EXPECT_TRUE(run.messages.Messages().empty());
      EXPECT_EQ(run.calc.IterationNumber, 1);
      continue;
    }
    ASSERT_EQ(run.messages.Messages().size(), 1u);
    const std::string text = run.messages.Messages()[0];
    EXPECT_NE(text.find("The model grid is coarser than the electrode spacing"), std::string::npos)
        << text;
    EXPECT_NE(text.find("1 m here"), std::string::npos) << text;
    EXPECT_NE(text.find("The inversion was not started."), std::string::npos) << text;
    // Nothing ran: the only event is the end that clears an earlier run's RMS.
    EXPECT_EQ(run.host.log, std::vector<std::string>{"event:AfterCalc"});
    EXPECT_EQ(run.calc.IterationNumber, 0);
    EXPECT_FALSE(run.calc.busy);
  }
}

}  // namespace
}  // namespace qv
