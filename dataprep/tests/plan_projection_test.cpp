#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "dataprep/line_plan.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

// The "Line settings" window of a user who draws `line` and leaves through "Goto
// Interpretation mode", or closes the window (cancel).
class FakeLineSettingsWindow : public LineSettingsWindow {
 public:
  std::optional<PlanLine> line;
  bool cancel = false;
  int shown = 0;
  int fitted = 0;
  std::string verticalTitle, horizontalTitle;
  double labelFactor = 0;

  LinePlan& Plan() override { return plan_; }
  void SetPlanAxes(double factor, std::string_view vertical, std::string_view horizontal) override {
    labelFactor = factor;
    verticalTitle = vertical;
    horizontalTitle = horizontal;
  }
  void FitPlotToData() override {
    ++fitted;
    ProjectPointsToLines(plan_);
  }
  int ShowModal() override {
    ++shown;
    if (line) plan_.lines.at(0) = *line;
    return cancel ? 2 : GotoInterpretationMode(plan_);
  }

 private:
  LinePlan plan_;
};

// Four electrodes along a line running north-east from (1000, 2000): at 0, 10, 20 and
// 30 m along it, the second 3 m to its left, the third 3 m to its right.
class PlanProjectionTest : public PrepTest {
 protected:
  static constexpr double kAlong[4] = {0, 30, 10, 20};  // C1, C2, P1, P2
  static constexpr double kOff[4] = {0, 0, 3, -3};

  PlanProjectionTest() {
    host.lineSettings = &window;
    Survey();
  }
  void Survey() {
    st.raw.RawDataTable = ararofdoubleM();
    st.raw.HasYCoordinates = true;
    arofdoubleM& row = Add(0, 0, 0, 0, 100);
    for (int slot = 0; slot < 4; ++slot) {
      row[slot] = PlanX(kAlong[slot], kOff[slot]);
      row[rawcol::FirstY + slot] = PlanY(kAlong[slot], kOff[slot]);
    }
    // Ground heights at the first two electrodes and one point away from every electrode.
    st.raw.TopoPoints = arofcomplexM{{PlanX(0, 0), 50}, {PlanX(30, 0) + 100, 60}};
  }
  static double PlanX(double along, double off) { return 1000 + (along - off) / std::sqrt(2.0); }
  static double PlanY(double along, double off) { return 2000 + (along + off) / std::sqrt(2.0); }
  static PlanLine Line(double from, double to) {
    return PlanLine{{PlanX(from, 0), PlanY(from, 0)}, {PlanX(to, 0), PlanY(to, 0)}};
  }
  const arofdoubleM& Row() { return st.raw.RawDataTable[0]; }

  FakeLineSettingsWindow window;
};

TEST_F(PlanProjectionTest, ElectrodesAreProjectedOnTheDrawnLine) {
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "line drawn backwards" : "line drawn forwards");
    Survey();
    window.line = reversed ? Line(30, 0) : Line(0, 30);
    Prepare();
    ASSERT_EQ(window.shown, reversed ? 2 : 1);
    for (int slot = 0; slot < 4; ++slot) {
      const double x = reversed ? 30 - kAlong[slot] : kAlong[slot];
      EXPECT_NEAR(Row()[slot], x, 1e-9) << slot;
      EXPECT_NEAR(Row()[rawcol::FirstY + slot], kOff[slot], 1e-9) << slot;
    }
    EXPECT_EQ(st.raw.GeoCoords.Length(), 2);
    EXPECT_NEAR(st.raw.GeoCoords[0].re, window.line->front().re, 1e-12);
    // Only the topography point at an electrode survives, at its place on the line.
    ASSERT_EQ(st.raw.TopoPoints.Length(), 1);
    EXPECT_NEAR(st.raw.TopoPoints[0].re, reversed ? 30 : 0, 1e-9);
    EXPECT_DOUBLE_EQ(st.raw.TopoPoints[0].im, 50);
  }
  EXPECT_EQ(window.labelFactor, 1.0);
  EXPECT_EQ(window.verticalTitle, "<font name=arial>Y<font name=arial size=-2>m");
  EXPECT_EQ(window.horizontalTitle, "<font name=arial>X<font name=arial size=-2>m");
  EXPECT_EQ(window.Plan().points.size(), 4u);
}

TEST_F(PlanProjectionTest, CancelledOrPlayedBackPlansLeaveTheRawPositions) {
  const double x0 = Row()[rawcol::C2];
  window.cancel = true;
  window.line = Line(0, 30);
  Prepare();
  EXPECT_EQ(window.shown, 1);
  EXPECT_EQ(Row()[rawcol::C2], x0);

  // Script playback goes straight to "Goto Interpretation mode" with the preset line,
  // which has no length: nothing to project on.
  window.cancel = false;
  host.scriptRunMode = 2;
  Prepare();
  EXPECT_EQ(window.shown, 1);
  EXPECT_EQ(Row()[rawcol::C2], x0);
  EXPECT_EQ(window.Plan().lines.size(), 1u);
  EXPECT_EQ(window.Plan().lines[0][0].re, window.Plan().lines[0][1].re);
}

TEST(LinePlan, PointsAreKeptOnceAndFoundWhereTheyWereDelivered) {
  ar3 points;
  EXPECT_EQ(AddUniquePoint("a", points, 0, 1, 2, 0), 0);
  EXPECT_EQ(AddUniquePoint("b", points, 3, 5, 2, 0), 1);
  // 5e-8 away: the listed point, whose kind is set only while it is 0.
  EXPECT_EQ(AddUniquePoint("c", points, 7, 1 + 5e-8, 2, 0), 0);
  EXPECT_EQ(AddUniquePoint("d", points, 9, 5, 2 - 5e-8, 0), 1);
  EXPECT_EQ(points[0].kind, 7);
  EXPECT_EQ(points[1].kind, 3);
  EXPECT_EQ(AddUniquePoint("e", points, 0, 1 + 2e-7, 2, 0), 2);
  EXPECT_EQ(points[2].name, "e");
  // Found by where they were delivered, not where they are now.
  for (p3& p : points) {
    p.x0 = p.x;
    p.y0 = p.y;
    p.x += 1000;
  }
  EXPECT_EQ(FindPointByXY(points, 5, 2), 1);
  EXPECT_EQ(FindPointByXY(points, 1005, 2), 0);  // none: the first index
}

TEST(LinePlan, GotoInterpretationModeNeedsALineWithAPointOnIt) {
  LinePlan plan;
  AddUniquePoint("", plan.points, 0, 50, 10, 0);
  EXPECT_EQ(GotoInterpretationMode(plan), PlanResultNoLine);
  EXPECT_TRUE(MayClosePlan(plan));

  plan.lines.push_back(PlanLine{{0, 0}, {100, 0}});
  EXPECT_EQ(GotoInterpretationMode(plan), PlanResultNoLine);
  EXPECT_FALSE(MayClosePlan(plan));  // a line and no point on it: the window stays open
  EXPECT_EQ(plan.activeLine, 1);

  plan.points[0].attached = true;
  EXPECT_EQ(GotoInterpretationMode(plan), PlanResultOk);
  EXPECT_TRUE(MayClosePlan(plan));
  EXPECT_DOUBLE_EQ(plan.points[0].position, 50);
  EXPECT_DOUBLE_EQ(plan.points[0].offset, 10);

  // A new line detaches every point and drops their projections.
  RemoveLines(plan);
  EXPECT_FALSE(plan.points[0].attached);
  EXPECT_EQ(plan.points[0].footX, NoValue);
  EXPECT_EQ(plan.activeLine, 0);
}

TEST(LinePlan, PointToPointRunsThroughThePointsInTheirOrderAlongTheLine) {
  LinePlan plan;
  // Positions 25, 10, 0, 10 (two points beside each other at 10), off the line by 3.
  for (const double x : {25.0, 10.0, 0.0, 10.0}) {
    const int i = AddUniquePoint("", plan.points, 0, x, plan.points.size() == 3 ? -3 : 3, 0);
    plan.points[static_cast<std::size_t>(i)].attached = true;
  }
  plan.lines.push_back(PlanLine{{-5, 0}, {40, 0}});
  PointToPoint(plan);
  ASSERT_EQ(plan.lines.size(), 1u);
  const PlanLine& line = plan.lines[0];
  ASSERT_EQ(line.size(), 3u);
  EXPECT_EQ(line[0].re, 0);
  EXPECT_EQ(line[1].re, 10);
  EXPECT_EQ(line[1].im, 3);  // the first point at 10 in list order
  EXPECT_EQ(line[2].re, 25);
  // A line of one node is left alone.
  plan.lines.assign(1, PlanLine{{1, 1}});
  PointToPoint(plan);
  EXPECT_EQ(plan.lines[0].size(), 1u);
}

}  // namespace
}  // namespace qv
