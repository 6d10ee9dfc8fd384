/*
 * Drives the main window through its view commands and checks what reaches the screen. A fixture
 * fills a small survey and model by hand, redraws the panes, and grabs the window as a picture, so
 * a test can ask both for a pane's state (title, scale, point count) and for the colours drawn in
 * it. Clicks are made by calling the form's handlers directly, and typed answers are queued in
 * `messages` before the command that asks for them. A last test runs on a form without a survey,
 * where switching to the contour view must be refused.
 */
#include "platform/tests/test_paths.h"
#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "presentation/ui/summary_plots.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/markup_text_drawer.h"

namespace qv {
namespace {

// The main window over the small survey with its model, calculated data and IP values,
// drawn as after an inversion.
class ViewsTest : public testing::MainFormTest {
 protected:
  // The survey and the model go in first, then the flags that say they exist, and `Redraw` comes
  // last because the panes are drawn from all of it.
  void SetUp() override {
    Create();
    form->resize(1100, 900);
    form->show();
    testing::FillSurvey(*form);
    testing::FillModel(*form->TModelSection2d1);
    form->flags.HasModel = true;
    form->raw.HasIP = true;
    for (source& s : form->data.Sources)
      for (int r = 0; r < 3; ++r) {
        // The calculated IP value lies 0.2 above the observed one at every receiver (2.0 against
        // 2.2 at r = 0), so the two sets are never equal.
        s.appObsAlt[r] = 2.0 + r;
        s.resObsAlt[r] = s.resObs[r];
        s.appCalcAlt[r] = 2.2 + r;
        s.dvCalcAlt[r] = s.dvCalc[r];
        s.receivers[r].activeIP = true;
      }
    Redraw();
  }
  void Redraw() {
    form->DrawData(true);
    form->DrawData(false);
    form->RefreshModelView();
  }
  // A picture of the window, kept in the build folder; how many colours a widget's
  // part of it holds.
  QImage Grab(const char* name) {
    QTest::qWait(20);
    const QImage picture = form->grab().toImage();
    picture.save(QString(QV_BINARY_DIR) + "/" + name);
    return picture;
  }
  // Counts the distinct colours in the widget's part of the picture, sampling every third pixel
  // both ways. Greys, where red, green and blue are equal, are passed over, so black text, axes
  // and a white background add nothing and an empty pane cannot pass by its frame. The widget must
  // lie inside the form, since `mapTo` needs a parent.
  int Colours(const QImage& picture, QWidget* widget) {
    const QRect area(widget->mapTo(form.get(), QPoint(0, 0)), widget->size());
    std::set<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 3)
      for (int x = area.left(); x < area.right(); x += 3) {
        const QColor c = picture.pixelColor(x, y);
        if (c.red() != c.green() || c.green() != c.blue()) colours.insert(c.rgb());
      }
    return static_cast<int>(colours.size());
  }

  MarkupTextDrawer markup;
  // Installs the markup drawer while the fixture is being constructed, before `SetUp` draws
  // anything, and keeps the previous one. It must stay declared after `markup`, whose address it
  // hands out, and `TearDown` must put the old drawer back before `markup` is destroyed with the
  // fixture.
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  void TearDown() override {
    platform::SetChartTextDrawer(plain);
    MainFormTest::TearDown();
  }
};

TEST_F(ViewsTest, EveryPaneShowsItsSection) {
  // The new mesh is a new model for the calculation object.
  EXPECT_TRUE(form->flags.ModelChanged);
  const QImage block = Grab("mainwindow_views_block.png");
  EXPECT_GT(Colours(block, form->PseudoSection2d1), 10);
  EXPECT_GT(Colours(block, form->PseudoSection2d2), 10);
  EXPECT_GT(Colours(block, form->TModelSection2d1), 10);

  // The contour view has a widget of its own, so the test checks that the pane switched pages as
  // well as that the model type changed.
  form->Contoursection1Click();
  EXPECT_EQ(form->display.ModelType, 0);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->PseudoSection2d3);
  form->Graphicsplot1Click();
  EXPECT_EQ(form->view.DataPlotType, 1);
  EXPECT_EQ(form->ObsGraphs.Series.size(), 5u);
  const QImage contour = Grab("mainwindow_views_contour_graphs.png");
  EXPECT_GT(Colours(contour, form->PseudoSection2d3), 10);
  EXPECT_GT(Colours(contour, form->PseudoSection2d1), 4);  // the curves

  // Leaves the graphs and the contour view again, so the misfit picture is taken with
  // pseudosections and the block model on screen.
  form->Datamisfit1Click();
  form->Pseudosection1Click();
  form->Blocksection1Click();
  EXPECT_EQ(form->display.ModelType, 1);
  const QImage misfit = Grab("mainwindow_views_misfit.png");
  EXPECT_EQ(form->PseudoSection2d2->Title.text, "Relative difference data");
  EXPECT_GT(Colours(misfit, form->PseudoSection2d2), 5);
}

// The scales are compared as strings taken before the switch, which catches a change in any part
// of the scale that the string holds.
TEST_F(ViewsTest, TheResistivityScaleComesBackAfterIP) {
  const std::string resistivity = form->PseudoSection2d1->ColorScaleToString();
  const std::string model = form->TModelSection2d1->ColorScaleToString();
  form->SpeedButton7Click();
  ASSERT_EQ(form->view.ParamMode, 1);
  EXPECT_EQ(form->PseudoSection2d1->Title.text, "Observed apparent polarizability data");
  EXPECT_NE(form->PseudoSection2d1->ColorScaleToString(), resistivity);
  // The IP scale edited, then back to resistivity.
  form->PseudoSection2d1->LevelCount = 6;
  // These two colours are a marker: finding 0xFF00FF at index 1 after two more switches shows that
  // the edit was stored on leaving IP and loaded on coming back.
  form->PseudoSection2d1->ImagePalette.TickColors = arofintM{0x00FF00, 0xFF00FF};
  form->SpeedButton3Click();
  ASSERT_EQ(form->view.ParamMode, 0);
  EXPECT_EQ(form->PseudoSection2d1->ColorScaleToString(), resistivity);
  EXPECT_EQ(form->TModelSection2d1->ColorScaleToString(), model);
  // The edited IP scale is kept for the next switch.
  form->SpeedButton7Click();
  EXPECT_EQ(form->PseudoSection2d1->ImagePalette.TickColors[1], 0xFF00FF);
}

TEST_F(ViewsTest, ASecondClickOnTheShownViewChangesNothing) {
  const std::string stored = form->scales.GraphColorBar[0][0];
  // The level count is changed on screen only. A second click that stored the scale would alter
  // the stored string, and one that reloaded it would lose the 9, so the two checks together rule
  // out both.
  form->PseudoSection2d1->LevelCount = 9;
  form->Pseudosection1Click();
  EXPECT_EQ(form->scales.GraphColorBar[0][0], stored);
  EXPECT_EQ(form->PseudoSection2d1->LevelCount, 9);
  form->Graphicsplot1Click();
  const size_t curves = form->ObsGraphs.Series.size();
  const std::string axis = form->scales.GraphAxis[0][0];
  form->Graphicsplot1Click();
  EXPECT_EQ(form->ObsGraphs.Series.size(), curves);
  EXPECT_EQ(form->scales.GraphAxis[0][0], axis);
  // The menus follow the view.
  form->UpdateDataMenuChecks();
  EXPECT_TRUE(form->Graphicsplot1->isChecked());
  EXPECT_FALSE(form->Pseudo1->menuAction()->isEnabled());
  EXPECT_TRUE(form->Graphs1->menuAction()->isEnabled());
}

TEST_F(ViewsTest, DisplayEveryThinsThePseudosectionsAndCancelLeavesThem) {
  const int points = form->ObservedPointCount();
  ASSERT_EQ(points, 15);
  // No value stands for a cancelled dialog, which must leave the step at 1 and all 15 points
  // shown.
  messages.InputNext(std::nullopt);
  form->Displayevery1Click();
  EXPECT_EQ(form->view.DisplayEveryN, 1);
  EXPECT_EQ(form->ObservedPointCount(), points);
  messages.InputNext("2");
  form->Displayevery1Click();
  EXPECT_EQ(form->view.DisplayEveryN, 2);
  // Every second of 15 points, beginning with the first, leaves 8.
  EXPECT_EQ(form->ObservedPointCount(), 8);
  // `PointCount` is one more than the number of points: 9 for these 8, and 1 for the empty pane in
  // the last test.
  EXPECT_EQ(form->PseudoSection2d2->PointCount - 1, 8);
  form->Display1Click();
  EXPECT_EQ(form->Displayevery1->text(), "Display every 2 point");
}

TEST_F(ViewsTest, SummaryPlotsOpenTheirWindow) {
  form->TModelSection2d1->OtherValues = CopyDoubleMatrix(form->TModelSection2d1->ValueLayers[0]);
  form->ResistivityIP1Click();
  Tripifrm& window = form->SummaryWindow();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Resistivity and IP sections");
  EXPECT_TRUE(window.PseudoSection2d1->GridMode);
  // "Open in surfer" grids 5 columns per cell column and 100 rows per layer, and finds
  // the runner where the other exports keep it.
  ASSERT_TRUE(window.Surfer.GridSize);
  const TTModelSection2d& model = *form->TModelSection2d1;
  EXPECT_EQ(window.Surfer.GridSize(),
            (std::pair<int, int>(5 * model.LastColumn, 100 * model.LastRow)));
  // Addresses are compared, not texts: the window points at the form's own setting, so a path
  // changed there later is the one it uses.
  EXPECT_EQ(window.Surfer.ScripterPath, &form->services.ScripterPath);
  EXPECT_TRUE(window.PrintPreview);
  window.hide();
}

using ViewsBeforeASurvey = testing::MainFormTest;

TEST_F(ViewsBeforeASurvey, TheContourViewWaitsForASurvey) {
  Create();
  form->Contoursection1Click();
  // The model type stays at 1, the block section, because the click is turned down while there is
  // no survey.
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->TModelSection2d1);
  // Nothing to draw in either data pane.
  form->DrawData(true);
  form->DrawData(false);
  EXPECT_EQ(form->ObservedPointCount(), 0);
  EXPECT_EQ(form->PseudoSection2d2->PointCount, 1);
}

}  // namespace
}  // namespace qv
