#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include "mainwindow/ui/resolution_cursor.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/testing/state_fixture.h"

namespace qv {
namespace {

using testing::MainFormTest;
using testing::RecordWithReceivers;

// Two readings shown as two curves in each data chart; point i of curve k belongs to
// reading k.
class DataGraphs : public MainFormTest {
 protected:
  void SetUp() override {
    Create();
    form->resize(900, 700);
    form->show();
    form->flags.HasData = true;
    form->data.Sources = Asource{RecordWithReceivers(2, 2.0)};
    form->data.Sources[0].appObs = arofdoubleM{10.0, 20.0};
    form->data.Sources[0].resObs = arofdoubleM{5.0, 10.0};
    for (int k = 0; k < 2; ++k) {
      auto* observed = new platform::LineSeries(form->PseudoSection2d1);
      auto* calculated = new platform::LineSeries(form->PseudoSection2d2);
      for (int i = 0; i < 3; ++i) {
        observed->AddXY(i, 10.0 * (k + 1) + i);
        calculated->AddXY(i, 11.0 * (k + 1) + i);
      }
      form->ObsGraphs.Series.push_back(observed);
      form->CalcGraphs.Series.push_back(calculated);
    }
    form->FindRecordOfPoint = [this](const platform::ChartSeries& s, int) {
      const int curve = form->ObsGraphs.IndexOf(&s);
      return std::pair{curve < 0 ? -1 : 0, curve};
    };
    // The graphs' legend has no check boxes: the highlight gives the curves back.
    form->PseudoSection2d1->Legend.checkBoxes = false;
    form->PseudoSection2d2->Legend.checkBoxes = false;
    form->PseudoSection2d1->UpdateLayout();
  }
  platform::LineSeries& Observed(int k) { return *form->ObsGraphs.Series[k]; }
  platform::LineSeries& Calculated(int k) { return *form->CalcGraphs.Series[k]; }
};

TEST_F(DataGraphs, ClickedCurveIsShownAloneWhileTheButtonIsHeld) {
  Calculated(0).Active = false;  // hidden by the user before
  form->Chart1ClickSeries(Observed(1), 2, Qt::LeftButton, {});
  EXPECT_TRUE(form->CurveHighlight);
  EXPECT_EQ(form->ClickedReceiver, 1);
  EXPECT_FALSE(Observed(0).Active);
  EXPECT_TRUE(Observed(1).Active);
  EXPECT_FALSE(Calculated(0).Active);
  EXPECT_TRUE(Calculated(1).Active);
  // The calculated curve of the same reading over the observed one.
  ASSERT_EQ(form->OverlaySeries->Count(), 3);
  EXPECT_EQ(form->OverlaySeries->Y(2), 24.0);
  EXPECT_FALSE(form->PseudoSection2d1->LeftAxis().Automatic());

  form->Chart1MouseUp();
  EXPECT_FALSE(form->CurveHighlight);
  EXPECT_TRUE(Observed(0).Active);
  EXPECT_FALSE(Calculated(0).Active);  // as the user left it
  EXPECT_EQ(form->OverlaySeries->Count(), 0);
  EXPECT_TRUE(form->PseudoSection2d1->LeftAxis().Automatic());

  // A series that is no curve of the graphs changes nothing.
  form->Chart1ClickSeries(*form->PseudoSection2d1->PointSeries, 0, Qt::LeftButton, {});
  EXPECT_FALSE(form->CurveHighlight);
}

TEST_F(DataGraphs, RightClickThenCtrlDragsTheReading) {
  form->Chart1ClickSeries(Observed(1), 0, Qt::RightButton, {});
  EXPECT_TRUE(form->ValueDragArmed);
  const int y = static_cast<int>(Observed(1).YToPixel(30.0));
  // Without Ctrl the move only reads out the position.
  form->Chart1MouseMove(QPoint(50, y), {});
  EXPECT_EQ(form->data.Sources[0].appObs[1], 20.0);
  form->Chart1MouseMove(QPoint(50, y), Qt::ControlModifier);
  const double value = Observed(1).Y(0);
  EXPECT_NEAR(value, 30.0, 0.5);
  EXPECT_EQ(form->data.Sources[0].appObs[1], value);
  EXPECT_DOUBLE_EQ(form->data.Sources[0].resObs[1], value / 2.0);  // R = rho_a / K
  form->Chart1MouseUp();
  EXPECT_FALSE(form->ValueDragArmed);

  // A reading without a geometric factor cannot follow: the point stays.
  form->data.Sources[0].receivers[1].geomFactor = 0.0;
  form->Chart1ClickSeries(Observed(1), 1, Qt::RightButton, {});
  const double before = Observed(1).Y(1);
  form->Chart1MouseMove(QPoint(50, y), Qt::ControlModifier);
  EXPECT_EQ(Observed(1).Y(1), before);
  EXPECT_EQ(form->data.Sources[0].appObs[1], value);
  // A move over the calculated chart disarms the drag.
  form->Chart2MouseMove(QPoint(10, 10));
  EXPECT_FALSE(form->ValueDragArmed);
}

TEST_F(MainFormTest, PolarizabilityModeAfterAModelEditRunsTheForwardFirst) {
  Create();
  form->flags.HasModel = true;
  form->flags.HasData = true;
  form->raw.HasIP = true;
  source s = RecordWithReceivers(1, 2.0);
  s.appObs[0] = 100.0;   // rho_a
  s.appObsAlt[0] = 3.0;  // eta
  form->data.Sources = Asource{s};
  form->TModelSection2d1->HasOtherParameter = true;
  form->TModelSection2d1->SetMesh({0, 1, 2}, {0, 1}, {}, 100.0);
  form->TModelSection2d1->OtherValues[0][0] = 4.0;
  form->TModelSection2d1->ValueLayers[0][0][0] = 150.0;
  form->TModelSection2d1ChangingGrid();  // the user edited the mesh
  ASSERT_TRUE(form->flags.ResistivityChanged);

  int forwardRuns = 0;
  int modeAtForward = -1;
  QObject::connect(form->Forwardproblem1, &QAction::triggered, [&] {
    ++forwardRuns;
    modeAtForward = form->view.ParamMode;
  });
  form->SpeedButton7Click();
  EXPECT_EQ(forwardRuns, 1);
  EXPECT_EQ(modeAtForward, 0);
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_EQ(form->data.Sources[0].appObs[0], 3.0);
  EXPECT_EQ(form->data.Sources[0].appObsAlt[0], 100.0);
  EXPECT_EQ(form->TModelSection2d1->ValueLayers[0][0][0], 4.0);
  EXPECT_TRUE(form->SpeedButton7->isChecked());
  EXPECT_TRUE(form->isEnabled());

  // Back to resistivity; a second press of the same button does nothing.
  form->SpeedButton3Click();
  EXPECT_EQ(form->view.ParamMode, 0);
  EXPECT_EQ(form->data.Sources[0].appObs[0], 100.0);
  EXPECT_EQ(form->TModelSection2d1->ValueLayers[0][0][0], 150.0);
  form->SpeedButton3Click();
  EXPECT_EQ(form->data.Sources[0].appObs[0], 100.0);
  // Without a model the buttons do nothing.
  form->flags.HasModel = false;
  form->SpeedButton7Click();
  EXPECT_EQ(form->view.ParamMode, 0);
}

// A section of 2 x 2 cells, 10 m each, with its cumulative sensitivities.
class ResolutionCursor : public ::testing::Test {
 protected:
  ResolutionCursor() {
    section.resize(600, 400);
    section.SetMesh({0, 10, 20}, {0, 10, 20}, {}, 100.0);
    section.UpdateLayout();
    tool = new ResolutionCursorTool(
        section, [this]() -> const ararofdoubleM& { return grid; }, &section);
  }
  QRectF Draw() {
    QImage image(600, 400, QImage::Format_ARGB32);
    QPainter painter(&image);
    tool->DrawOverSeries(painter);
    return tool->LastSquare();
  }
  TTModelSection2d section;
  ararofdoubleM grid;
  ResolutionCursorTool* tool;
};

TEST_F(ResolutionCursor, SquareOfHalfSizeOneAndAHalfOverRootS) {
  double half = 0;
  const std::pair<double, bool> cases[] = {
      {2.25, true}, {0.0, false}, {-1.0, false}, {NoValue, false}};
  for (auto [s, drawn] : cases) EXPECT_EQ(ResolutionCursorTool::HalfSize(s, half), drawn) << s;
  ASSERT_TRUE(ResolutionCursorTool::HalfSize(2.25, half));
  EXPECT_DOUBLE_EQ(half, 1.0);

  grid = ararofdoubleM{arofdoubleM{2.25, 0.0}, arofdoubleM{0.09, 1.0}};
  tool->Active = true;
  tool->SetPosition(15.0, 5.0);  // cell (1, 0): S = 0.09, half-size 5 m
  QRectF square = Draw();
  ASSERT_FALSE(square.isEmpty());
  const double metre =
      std::abs(section.BottomAxis().ValueToPixel(1.0) - section.BottomAxis().ValueToPixel(0.0));
  EXPECT_NEAR(square.width(), 10.0 * metre, 1.0);
  // A cell without sensitivity has no square (and no division by zero).
  tool->SetPosition(5.0, 15.0);  // cell (0, 1): S = 0
  EXPECT_TRUE(Draw().isEmpty());
  EXPECT_TRUE(tool->Active);
  // Keep draws the last square again.
  tool->SetPosition(15.0, 5.0);
  square = Draw();
  tool->Keep = true;
  tool->SetPosition(5.0, 15.0);
  EXPECT_EQ(Draw(), square);
  // A grid that no longer fits the section switches the cursor off.
  grid = ararofdoubleM{arofdoubleM{1.0}};
  Draw();
  EXPECT_FALSE(tool->Active);
}

}  // namespace
}  // namespace qv
