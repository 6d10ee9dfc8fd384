#include "platform/tests/test_paths.h"
#include "methods/ui/srt_plot_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "methods/first_arrival_time.h"
#include "platform/chart/chart_text.h"
#include "presentation/cutting_host.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Marks a missing time. The window leaves such picks out of its curves, which the point counts in
// the first test rely on.
constexpr double kNoValue = 123456789.0;

// The observed list must be at least as long as the receiver list, since it is indexed without a
// check. Calculated times may be fewer or absent; the rest are filled with kNoValue.
aasource Shot(double x, const std::vector<double>& receivers, const std::vector<double>& observed,
              const std::vector<double>& calculated = {}) {
  aasource s;
  s.X = x;
  for (std::size_t k = 0; k < receivers.size(); ++k) {
    s.RecX.Append(receivers[k]);
    s.RecDepth.Append(0.0);
    s.Observed.Append(observed[k]);
    s.Calculated.Append(k < calculated.size() ? calculated[k] : kNoValue);
  }
  return s;
}

struct Host : SeismicWindowHost {
  adatasurv survey;
  bool layered = true, borehole = false;
  double top = 0.5, bottom = 3.0;
  int rayPoints = 2;
  bool rayClipping = false;
  std::string savedBln;
  bool savedRays = false;
  // Both callbacks are empty unless a test sets them: then a calculation request does nothing and
  // Drawsect reports false, meaning no section was drawn.
  std::function<void()> calc;
  std::function<void(int, TPseudoSection2d&)> draw;
  adatasurv* Survey() override { return &survey; }
  bool HasSRT() const override { return !survey.IsEmpty(); }
  bool LayeredMode() const override { return layered; }
  bool BoreholeSurvey() const override { return borehole; }
  void CalcLayeredTraveltimes() override {
    if (calc) calc();
  }
  double StartVelocityTop() const override { return top; }
  double StartVelocityBottom() const override { return bottom; }
  void SetStartVelocities(double t, double b) override {
    top = t;
    bottom = b;
  }
  int RayCuttingPointCount() const override { return rayPoints; }
  bool Drawsect(int kind, TPseudoSection2d& section) override {
    if (draw) draw(kind, section);
    return static_cast<bool>(draw);
  }
  void SetRayClipping(TPseudoSection2d&, bool byRays) override { rayClipping = byRays; }
  void SaveCuttingBln(const std::string& name, bool rays) override {
    savedBln = name;
    savedRays = rays;
  }
  bool gradientAuto = true;
  void GradientAutoChanged(bool on) override { gradientAuto = on; }
  std::string status;
  void ShowStatus(const std::string& text) override { status = text; }
};

class SRTPlotTest : public ::testing::Test {
 protected:
  SRTPlotTest() : w(host) { w.resize(800, 700); }
  // Declared before the window, which is constructed with a reference to it and is destroyed
  // first.
  Host host;
  Tseisfrm w;
};

TEST_F(SRTPlotTest, PicksSitAtTheMidpointAndTheCaptionShowsTheMisfit) {
  host.survey.Append(Shot(0.0, {40.0}, {10.0}, {12.0}));
  host.survey.Append(Shot(10.0, {30.0, 50.0}, {8.0, kNoValue}));  // no calculated times
  w.DrawSRTData();
  ASSERT_EQ(w.ObsCurves.Series.size(), 2u);
  ASSERT_EQ(w.ObsCurves.Series[0]->Count(), 1);
  // The midpoint of a shot at 0 m and a receiver at 40 m.
  EXPECT_DOUBLE_EQ(w.ObsCurves.Series[0]->X(0), 20.0);
  EXPECT_EQ(w.ObsCurves.Series[1]->Count(), 1);
  EXPECT_EQ(w.CalcCurves.Series[1]->Count(), 0);
  // One pair has both times, so the misfit is |10 - 12| / 12 = 16.7 %, relative to the calculated
  // time.
  EXPECT_EQ(w.windowTitle(), "SRT plot 16.7 %");
  EXPECT_EQ(w.ObsCurves.Series[1]->Title, "s2");
  EXPECT_FALSE(w.CalcCurves.Series[0]->ShowInLegend);
}

TEST_F(SRTPlotTest, GradientBoxTakesOnlyTwoRisingNumbers) {
  // The three refused answers come first, falling numbers, a single number and a word, so each
  // must leave the starting 0.5 and 3 in place. The accepted one has to be last.
  const struct {
    const char* answer;
    double top, bottom;
  } cases[] = {{"1.5 0.3", 0.5, 3.0}, {"2", 0.5, 3.0}, {"x 4", 0.5, 3.0}, {"0.3 1.5", 0.3, 1.5}};
  std::string offered;
  for (const auto& c : cases) {
    w.AskGradient = [&](const std::string& text) -> std::optional<std::string> {
      offered = text;
      return std::string(c.answer);
    };
    w.StartvelgradientClick();
    EXPECT_EQ(host.top, c.top) << c.answer;
    EXPECT_EQ(host.bottom, c.bottom) << c.answer;
  }
  // The text offered in the last round was made before its answer was taken, so it still shows the
  // old velocities.
  EXPECT_EQ(offered, "0.5 3");
}

TEST_F(SRTPlotTest, CutByRaysNeedsARayLineOfThreePoints) {
  w.FormShow();
  // The box is ticked by hand before the handler runs, as a menu click would do it. With a ray
  // line of two points the handler takes the tick away again.
  w.Cutbyrays1->setChecked(true);
  w.CutbyraysClick();
  EXPECT_FALSE(w.Cutbyrays1->isChecked());
  EXPECT_EQ(w.CutByRaysOn, 0);
  host.rayPoints = 3;
  w.Cutbyrays1->setChecked(true);
  w.CutbyraysClick();
  EXPECT_EQ(w.CutByRaysOn, 1);
  EXPECT_TRUE(host.rayClipping);
  w.AskBlnFile = [] { return std::optional<std::string>("/tmp/cut.txt"); };
  w.SavecuttingtoblnClick();
  // The window replaces the extension the user chose with .bln before it passes the name on.
  EXPECT_EQ(host.savedBln, "/tmp/cut.bln");
  EXPECT_TRUE(host.savedRays);
  host.borehole = true;
  // Showing the window again for a borehole survey switches the cutting off and disables its menu
  // item, although it was on before.
  w.FormShow();
  EXPECT_FALSE(w.Cutbyrays1->isEnabled());
  EXPECT_EQ(w.CutByRaysOn, 0);
}

TEST_F(SRTPlotTest, ClickIsolatesAShotAndTheWheelMovesTheShownBlock) {
  for (int s = 0; s < 3; ++s) host.survey.Append(Shot(10.0 * s, {50.0}, {5.0 + s}, {6.0}));
  w.DrawSRTData();
  // Clicking a calculated curve isolates the whole shot, so its observed curve stays visible and
  // both curves of the other shots are hidden.
  w.IsolateCurve(*w.CalcCurves.Series[1]);
  EXPECT_FALSE(w.ObsCurves.Series[0]->Active);
  EXPECT_TRUE(w.ObsCurves.Series[1]->Active);
  EXPECT_FALSE(w.CalcCurves.Series[2]->Active);
  w.Chart1MouseUp();
  for (int s = 0; s < 3; ++s) EXPECT_TRUE(w.ObsCurves.Series[s]->Active) << s;
  w.ObsCurves.Series[2]->Active = w.CalcCurves.Series[2]->Active = false;
  w.LegendWheel(false);  // shots 0, 1 shown -> 1, 2
  EXPECT_FALSE(w.ObsCurves.Series[0]->Active);
  EXPECT_TRUE(w.ObsCurves.Series[2]->Active);
  EXPECT_TRUE(w.CalcCurves.Series[2]->Active);
  w.LegendWheel(true);  // back to 0, 1
  EXPECT_TRUE(w.ObsCurves.Series[0]->Active);
  EXPECT_FALSE(w.ObsCurves.Series[2]->Active);
}

// Two shots over two layers (1 and 2 m/ms, boundary at 10 m); the double click computes
// times over a slightly deeper boundary, and the velocity section is drawn below.
TEST_F(SRTPlotTest, DoubleClickComputesTimesAndThePictureShowsCurvesAndSection) {
  std::vector<double> rec;
  for (int x = 0; x <= 100; x += 5) rec.push_back(x);
  for (double sx : {0.0, 100.0}) {
    std::vector<double> obs;
    // The first argument holds slownesses in ms/m, so 1.0 and 0.5 stand for velocities of 1 and 2
    // m/ms; the second holds the thickness of the upper layer.
    for (double r : rec) obs.push_back(FirstArrivalTime({1.0, 0.5}, {10.0}, std::abs(r - sx)));
    host.survey.Append(Shot(sx, rec, obs));
  }
  host.calc = [&] {
    for (auto& shot : host.survey)
      for (int k = 0; k < shot.RecX.Length(); ++k)
        shot.Calculated[k] = FirstArrivalTime({1.0, 0.5}, {12.0}, std::abs(shot.RecX[k] - shot.X));
  };
  MainState st;
  TTModelSection2d model;
  arofdoubleM xs;
  for (int i = 0; i <= 20; ++i) xs.Append(5.0 * i);
  model.SetMesh(xs, arofdoubleM{0, 2, 4, 7, 10, 14, 19, 25}, {}, 100.0);
  ararofdoubleM velocity(model.LastColumn + 1);
  for (int c = 0; c <= model.LastColumn; ++c) {
    velocity[c] = arofdoubleM(model.LastRow + 1);
    // A cell takes its velocity from the depth of its centre: the cell from 7 to 10 m has its
    // centre at 8.5 m and gets 1, the next one, from 10 to 14 m, gets 2.
    for (int r = 0; r <= model.LastRow; ++r)
      velocity[c][r] = (model.ZNodes[r] + model.ZNodes[r + 1]) / 2 < 10 ? 1.0 : 2.0;
  }
  struct NoCut : HeadlessCuttingHost {
  } cutting;
  host.draw = [&](int kind, TPseudoSection2d& section) {
    Drawsect(velocity, kind, section, st, model, cutting);
  };
  MarkupTextDrawer markup;
  platform::SetChartTextDrawer(&markup);
  w.show();
  w.Chart1DblClick();
  // The receiver at 100 m is reached first by the refracted wave: 100 * 0.5 + 2 * 12 * sqrt(1 -
  // 0.25) is about 70.8 ms, against 100 ms for the direct wave.
  EXPECT_NEAR(host.survey[0].Calculated[20], 50 + 2 * 12 * std::sqrt(0.75), 1e-9);
  EXPECT_TRUE(w.windowTitle().startsWith("SRT plot "));
  EXPECT_EQ(w.CalcCurves.Series[1]->Count(), 21);
  w.Velocity1->trigger();
  host.layered = false;  // outside layered mode a double click computes nothing
  // A value the calculation would overwrite, so finding it unchanged proves that no calculation
  // ran.
  host.survey[0].Calculated[0] = 7.0;
  w.Chart1DblClick();
  EXPECT_EQ(host.survey[0].Calculated[0], 7.0);
  const bool saved = w.grab().toImage().save(QString(QV_BINARY_DIR) + "/srt_plot.png");
  // The window belongs to the fixture and outlives the local drawer, so the global pointer is
  // cleared before the test returns.
  platform::SetChartTextDrawer(nullptr);
  EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace qv
