/*
 * Runs colour-bar menu commands on a model section without a window and checks the scale limits,
 * palette ticks and cell values they leave behind. Tests fill layer 0 of a 10 × 10 grid, then send
 * a command through HandleColorBarMenu or call a scale method directly. Commands that ask for
 * values get their answers from a scripted message handler, so answers must be queued before the
 * command runs. The handler's log then shows how many prompts were needed.
 */
#include <cmath>
#include <string>

#include "platform/messages.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

// The colour-bar commands of a model section: automatic limits, histogram colours, the
// scale mode and the asked values.
namespace qv {
namespace {

struct ScaleFixture : ::testing::Test {
  // 10 × 10 cells.
  ScaleFixture() {
    arofdoubleM x(11);
    for (int i = 0; i <= 10; ++i) x[i] = i;
    s.SetMesh(x, x, {}, 100);
    // Counts the notifications, so a test can check that each handled command reports exactly
    // once.
    s.OnColorBarCommand = [this](ModelSectionData&, ColorBarCommand) { ++commands; };
  }
  void Fill(auto value) {
    for (int c = 0; c < 10; ++c)
      for (int r = 0; r < 10; ++r) s.ValueLayers[0][c][r] = value(c, r);
  }
  ModelSectionData s;
  int commands = 0;
  platform::ScriptedMessages messages;
  // Declared after messages because it refers to it: members are destroyed in reverse order, so
  // the handler is released while its target still exists.
  platform::ScopedMessageHandler scope{messages};
};

TEST_F(ScaleFixture, AutomaticTakesTheTwoPercentQuantiles) {
  // The cells hold 1 to 100 once each, so two values lie below the expected minimum 3 and two
  // above the maximum 98.
  Fill([](int c, int r) { return 1.0 + c + 10 * r; });
  s.HandleColorBarMenu(ColorBarCommand::Automatic);
  EXPECT_EQ(s.ScaleMin, 3);
  EXPECT_EQ(s.ScaleMax, 98);
  EXPECT_EQ(commands, 1);
  // Equal values would give both quantiles as 100 and a scale without width; the limits become a
  // tenth and ten times the value instead.
  Fill([](int, int) { return 100.0; });
  s.AutomaticScale();
  EXPECT_DOUBLE_EQ(s.ScaleMin, 10);
  EXPECT_DOUBLE_EQ(s.ScaleMax, 1000);
}

TEST_F(ScaleFixture, AutomaticWithoutCellsKeepsTheScale) {
  // No mesh is set here, so there are no values to take quantiles from.
  ModelSectionData empty;
  empty.ScaleMin = 2;
  empty.ScaleMax = 20;
  empty.AutomaticScale();
  EXPECT_EQ(empty.ScaleMin, 2);
  EXPECT_EQ(empty.ScaleMax, 20);
}

TEST_F(ScaleFixture, HistogramColoursFollowTheValuesAndToggleBack) {
  s.ScaleMode = 0;
  s.ScaleMin = 0;
  s.ScaleMax = 24;
  s.Palette.TickColors = arofintM{0, 255, 65535};
  s.Palette.TickPositions = arofdoubleM{0, 50, 100};
  // 6 lies at a quarter of the scale 0..24, which pulls the middle tick down from 50 while the end
  // ticks stay at 0 and 100.
  Fill([](int, int) { return 6.0; });
  s.HandleColorBarMenu(ColorBarCommand::ColorsAsHistogram);
  EXPECT_TRUE(s.HistogramColors);
  EXPECT_NEAR(s.Palette.TickPositions[1], 22.94, 0.005);
  EXPECT_EQ(s.Palette.TickPositions[0], 0);
  EXPECT_EQ(s.Palette.TickPositions[2], 100);
  s.HandleColorBarMenu(ColorBarCommand::ColorsAsHistogram);
  EXPECT_FALSE(s.HistogramColors);
  EXPECT_DOUBLE_EQ(s.Palette.TickPositions[1], 50);
  EXPECT_EQ(commands, 2);
}

TEST_F(ScaleFixture, HistogramOfAScaleWithoutWidthOrThroughZeroChangesNothing) {
  s.Palette.TickColors = arofintM{0, 255, 65535};
  s.Palette.TickPositions = arofdoubleM{0, 50, 100};
  Fill([](int c, int) { return 1.0 + c; });
  struct Case {
    int mode;
    double min, max;
  };
  for (const Case k : {Case{0, 5, 5}, Case{1, 5, 5}, Case{1, 0, 10}, Case{2, 3, 3}}) {
    s.ScaleMode = k.mode;
    s.ScaleMin = k.min;
    s.ScaleMax = k.max;
    // The zone is derived from the limits, so it must be updated after they change and before the
    // signed mode uses it.
    s.UpdateSignedLogZone();
    s.ColorsAsHistogram();
    EXPECT_FALSE(s.HistogramColors) << k.mode << " " << k.min;
    EXPECT_EQ(s.Palette.TickPositions[1], 50) << k.mode << " " << k.min;
    const arofintM bins = s.ValueHistogram(50);
    int sum = 0;
    for (int b : bins) sum += b;
    EXPECT_EQ(sum, 0);
  }
  // The signed mode bins on its own scale.
  s.ScaleMode = 2;
  // The limits are symmetric, so zero sits at 50 percent and the values 1 to 10 all fall above it.
  s.ScaleMin = -10;
  s.ScaleMax = 10;
  s.UpdateSignedLogZone();
  s.ColorsAsHistogram();
  EXPECT_TRUE(s.HistogramColors);
  EXPECT_TRUE(std::isfinite(s.Palette.TickPositions[1]));
  EXPECT_GT(s.Palette.TickPositions[1], 50);  // every value lies in the upper half
}

TEST_F(ScaleFixture, PaletteHistogramHasFiftyBinsOfTheScale) {
  s.ScaleMode = 1;
  s.ScaleMin = 1;
  s.ScaleMax = 100;
  // Five columns of ten cells sit on each limit; a value equal to the maximum must count in the
  // last bin, 49, not one past it.
  Fill([](int c, int) { return c < 5 ? 1.0 : 100.0; });
  const arofintM bins = s.ValueHistogram(50);
  ASSERT_EQ(bins.Length(), 50);
  EXPECT_EQ(bins[0], 50);
  EXPECT_EQ(bins[49], 50);
}

TEST_F(ScaleFixture, LogScaleSwitchesToSignedWithoutAPositiveLowerLimit) {
  s.ScaleMode = 0;
  s.HandleColorBarMenu(ColorBarCommand::LogScale);
  EXPECT_EQ(s.ScaleMode, 1);
  s.HandleColorBarMenu(ColorBarCommand::LogScale);
  EXPECT_EQ(s.ScaleMode, 0);
  const double lower = ParameterLowerLimit;
  // This limit is shared beyond the fixture, so it is put back right after the command.
  ParameterLowerLimit = 0;
  s.HandleColorBarMenu(ColorBarCommand::LogScale);
  ParameterLowerLimit = lower;
  EXPECT_EQ(s.ScaleMode, 2);
}

TEST_F(ScaleFixture, AskedValuesRepeatUntilValidAndCancelKeeps) {
  s.ScaleMin = 10;
  s.ScaleMax = 1000;
  s.CursorValue = 100;
  messages.InputNext("1000");  // the maximum itself is excluded
  messages.InputNext("50");
  s.HandleColorBarMenu(ColorBarCommand::SetCursorValue);
  EXPECT_EQ(s.CursorValue, 50);
  EXPECT_EQ(messages.Log().size(), 2u);
  EXPECT_EQ(messages.Log()[0].text, "Enter value 10..1000");

  messages.Reset();
  messages.InputNext("5");  // not above the minimum
  // An empty answer stands for cancel and ends the repeated asking.
  messages.InputNext(std::nullopt);
  s.HandleColorBarMenu(ColorBarCommand::SetMaximum);
  EXPECT_EQ(s.ScaleMax, 1000);
  EXPECT_EQ(messages.Log().size(), 2u);

  messages.Reset();
  messages.InputNext("1");  // the default keeps the scale
  s.HandleColorBarMenu(ColorBarCommand::SetIncrementalFactor);
  EXPECT_EQ(s.ScaleMin, 10);
  messages.InputNext("1000");
  messages.InputNext("10");
  s.HandleColorBarMenu(ColorBarCommand::SetIncrementalFactor);
  EXPECT_DOUBLE_EQ(s.ScaleMin, 10);
  EXPECT_DOUBLE_EQ(s.ScaleMax, 1000);

  messages.Reset();
  messages.InputNext("20");
  messages.InputNext("20");  // no width
  s.HandleColorBarMenu(ColorBarCommand::SetRange);
  EXPECT_EQ(s.ScaleMin, 10);
  messages.InputNext("20");
  messages.InputNext("200");
  s.HandleColorBarMenu(ColorBarCommand::SetRange);
  EXPECT_EQ(s.ScaleMin, 20);
  EXPECT_EQ(s.ScaleMax, 200);

  messages.InputNext("30");
  s.HandleColorBarMenu(ColorBarCommand::SetHalfspace);
  EXPECT_EQ(s.HalfspaceValue, 30);
  EXPECT_EQ(s.ValueLayers[0][3][3], 30);
}

}  // namespace
}  // namespace qv
