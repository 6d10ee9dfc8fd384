/*
 * Drives the element toolbox with simulated mouse clicks over real charts and checks both the
 * stored elements and the pixels drawn. A test calls StartAdding with a kind; left clicks add
 * points and a right click ends a line or polygon, while a text takes one left click. Callbacks
 * set on the toolbox stand in for its dialogs and menu, so no test waits for a user. A chart has
 * to be sized, shown and scaled before the first click, since model coordinates become pixels
 * through its axes.
 */
#include "platform/tests/test_paths.h"
#include "modeltools/ui/element_toolbox_form.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "modeltools/polygon_topology.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/chart/shape_series.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// Binds the toolbox to a polygon chart of 0..100 by 0..50 with one body at x 60..90, and leaves
// the toolbox itself hidden. The body keeps clear of x 10..40, where the tests draw their polygon.
struct ToolboxFixture : ::testing::Test {
  ToolboxFixture() {
    chart.resize(520, 320);
    chart.show();
    chart.InitModel(arofcomplexM{}, false, 0, 100, 0, 50);
    arofcomplexM ring{{60, 20}, {90, 20}, {90, 45}, {60, 45}};
    AddPolygonFromRing(ring, chart.Model.polygons, chart.Model.nodes, chart.DefaultParams);
    chart.DrawPolygons();
    chart.UpdateScales();
    // Reads `answer` at the moment of the click, so a test can change it between clicks. Returning
    // true counts as an accepted dialog even when the text is empty.
    toolbox.Toolbox.AskText = [this](std::string& text) {
      text = answer;
      return true;
    };
    toolbox.AttachToChart(&chart);
  }
  QPoint PixelOf(const platform::Chart& c, double x, double z) const {
    return QPoint(qRound(c.BottomAxis().ValueToPixel(x)), qRound(c.LeftAxis().ValueToPixel(z)));
  }
  void Click(double x, double z, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint p = PixelOf(chart, x, z);
    QTest::mouseMove(&chart, p);
    QTest::mousePress(&chart, button, {}, p);
    QTest::mouseRelease(&chart, button, {}, p);
  }
  // Declared before the toolbox, so the toolbox, which is still bound to this chart when a test
  // ends, is destroyed first.
  TPolygonChart chart;
  Tmrkfrm toolbox;
  std::string answer = "Clay lens";
};

TEST_F(ToolboxFixture, DrawsAPolygonALineAndATextOverTheSection) {
  toolbox.StartAdding(elementkind::Polygon);
  Click(10, 10);
  Click(30, 10, Qt::RightButton);  // two clicks: nothing, no drawing left
  EXPECT_TRUE(toolbox.Toolbox.Elements.IsEmpty());
  EXPECT_FALSE(toolbox.Toolbox.Drawing);
  // StartAdding is not called again: dropping the two-point polygon left the toolbox in adding
  // mode, so this click begins a fresh one.
  Click(10, 10);
  Click(40, 12);
  Click(35, 35);
  // The right click contributes its own point: three left clicks plus this one make the four
  // points checked below.
  Click(12, 30, Qt::RightButton);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 1);
  EXPECT_EQ(toolbox.Toolbox.Elements[0].points.Length(), 4);

  toolbox.StartAdding(elementkind::Line);
  Click(5, 40);
  Click(50, 48);
  Click(95, 15, Qt::RightButton);
  toolbox.StartAdding(elementkind::Text);
  // An empty answer adds no element, so the count of 3 below is the polygon, the line and the
  // second text click.
  answer = "";
  Click(70, 10);
  answer = "Clay lens";
  toolbox.StartAdding(elementkind::Text);
  Click(65, 8);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 3);
  // The third row reads "Text 1": the number is not the row's position, and the refused text did
  // not use one up.
  EXPECT_EQ(toolbox.ElementList->item(2)->text(), "Text 1");
  toolbox.NoActions();

  const QImage image = platform::RenderChartImage(chart, QSize(520, 320));
  image.save(QString(QV_BINARY_DIR) + "/element_toolbox_polygon_chart.png", "PNG");
  // Black hatching inside the polygon, and the body's own fill outside it.
  int black = 0;
  for (int dx = 0; dx < 20; ++dx)
    for (int dy = 0; dy < 20; ++dy) {
      const QColor c = image.pixelColor(PixelOf(chart, 20, 18) + QPoint(dx, dy));
      black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
    }
  // Of the 400 pixels sampled, more than 10 dark ones show that the hatching is there, and fewer
  // than 300 that it is no solid fill.
  EXPECT_GT(black, 10);
  EXPECT_LT(black, 300);
}

TEST_F(ToolboxFixture, RebindingMovesElementsAndGivesTheFirstChartItsMouseBack) {
  int moves = 0;
  chart.MouseMoveModel = [&] { ++moves; };
  toolbox.StartAdding(elementkind::Line);
  Click(5, 40);
  Click(95, 15, Qt::RightButton);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 1);
  EXPECT_EQ(moves, 0);  // the toolbox has the chart's mouse

  platform::Chart other;
  other.resize(300, 200);
  other.show();
  toolbox.AttachToChart(&other);
  EXPECT_EQ(toolbox.BoundChart(), &other);
  ASSERT_NE(toolbox.Toolbox.Elements[0].series, nullptr);
  EXPECT_EQ(static_cast<QObject*>(toolbox.Toolbox.Elements[0].series)->parent(), &other);
  QTest::mouseMove(&chart, PixelOf(chart, 50, 25));
  EXPECT_EQ(moves, 1);
  // A QObject parent deletes its children, so the series has to leave `other` before that local
  // chart is destroyed.
  toolbox.AttachToChart(&chart);  // back again before `other` goes
}

TEST_F(ToolboxFixture, NoActionsAppliedActsOnlyWhileTheToolboxShows) {
  toolbox.StartAdding(elementkind::Line);
  ASSERT_FALSE(toolbox.isVisible());
  // click() works on a button whose form is hidden, so the unchanged mode shows that the toolbox
  // ignores the click while it is not visible.
  toolbox.NoActionButton->click();
  EXPECT_EQ(toolbox.Toolbox.ToolMode, toolmode::Adding);
  toolbox.show();
  toolbox.NoActionButton->click();
  EXPECT_EQ(toolbox.Toolbox.ToolMode, toolmode::None);
}

TEST_F(ToolboxFixture, RightPressOnTheAddButtonChoosesTheKindAndStartsAdding) {
  bool checkedPolygon = false;
  // Stands in for the open menu: it notes whether Polygon is checked before the choice, then
  // triggers Line as a user would. The actions are indexed by kind, so their order has to match
  // the elementkind values.
  toolbox.RunKindMenu = [&](const QPoint&) {
    checkedPolygon = toolbox.KindMenu->actions()[elementkind::Polygon]->isChecked();
    toolbox.KindMenu->actions()[elementkind::Line]->trigger();
  };
  QTest::mousePress(toolbox.AddButton, Qt::RightButton);
  EXPECT_TRUE(checkedPolygon);
  EXPECT_EQ(toolbox.Toolbox.NewElementKind, elementkind::Line);
  EXPECT_EQ(toolbox.Toolbox.ToolMode, toolmode::Adding);
  Click(5, 40);
  Click(95, 15, Qt::RightButton);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 1);
  EXPECT_EQ(toolbox.Toolbox.Elements[0].kind, elementkind::Line);
}

TEST_F(ToolboxFixture, StyleControlsFollowTheActiveElementAndItsLookIsKept) {
  // The toolbox is not shown in this test, so isVisible would be false for every control;
  // isVisibleTo tells whether a control would appear along with its form.
  EXPECT_FALSE(toolbox.LineButton->isVisibleTo(&toolbox));  // no elements: none of them
  toolbox.StartAdding(elementkind::Polygon);
  Click(10, 10);
  Click(40, 12);
  Click(35, 35);
  Click(12, 30, Qt::RightButton);
  toolbox.StartAdding(elementkind::Line);
  Click(5, 40);
  Click(95, 15, Qt::RightButton);
  toolbox.StartAdding(elementkind::Text);
  Click(65, 8);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 3);

  // The text: "Format" and its text to edit, which reaches the label.
  EXPECT_EQ(toolbox.LineButton->text(), "Format");
  EXPECT_FALSE(toolbox.PatternButton->isVisibleTo(&toolbox));
  ASSERT_TRUE(toolbox.Edit1->isVisibleTo(&toolbox));
  EXPECT_EQ(toolbox.Edit1->text(), "Clay lens");
  toolbox.Edit1->selectAll();
  QTest::keyClicks(toolbox.Edit1, "Sand");
  EXPECT_EQ(toolbox.Toolbox.Elements[2].text, "Sand");
  auto* label = static_cast<platform::LineSeries*>(toolbox.Toolbox.Elements[2].series);
  EXPECT_EQ(label->Label(0), "Sand");

  // The line: "Line" only; its colour follows the pen.
  toolbox.ElementList->setCurrentRow(1);
  EXPECT_EQ(toolbox.LineButton->text(), "Line");
  EXPECT_FALSE(toolbox.PatternButton->isVisibleTo(&toolbox));
  EXPECT_FALSE(toolbox.Edit1->isVisibleTo(&toolbox));
  toolbox.EditPen = [](platform::ChartPen& pen, platform::ChartColor) {
    pen.color = platform::kBlue;
    pen.width = 3;
    return true;
  };
  QTest::mouseClick(toolbox.LineButton, Qt::LeftButton);
  EXPECT_EQ(static_cast<platform::LineSeries*>(toolbox.Toolbox.Elements[1].series)->Color,
            platform::kBlue);

  // The polygon: "Line" and "Pattern"; a cancelled editor changes nothing.
  toolbox.ElementList->setCurrentRow(0);
  ASSERT_TRUE(toolbox.PatternButton->isVisibleTo(&toolbox));
  const std::string before = toolbox.Toolbox.Elements[0].style;
  // The brush is changed before false is returned, so a handler that kept the edited value
  // whatever the result would fail the comparison below.
  toolbox.EditBrush = [](platform::ChartBrush& brush) {
    brush = {platform::kRed, platform::BrushStyle::Horizontal};
    return false;
  };
  QTest::mouseClick(toolbox.PatternButton, Qt::LeftButton);
  EXPECT_EQ(toolbox.Toolbox.Elements[0].style, before);
  toolbox.EditBrush = [](platform::ChartBrush& brush) {
    brush = {platform::kRed, platform::BrushStyle::Horizontal};
    return true;
  };
  QTest::mouseClick(toolbox.PatternButton, Qt::LeftButton);

  // Rebuilt on another chart and back, every element keeps its look and text.
  platform::Chart other;
  toolbox.AttachToChart(&other);
  toolbox.AttachToChart(&chart);
  // The series are looked up again because the changes of chart have rebuilt them. The casts rest
  // on the kind: the polygon has a ShapeSeries with one shape, the line and the text have a
  // LineSeries.
  auto* shapes = static_cast<platform::ShapeSeries*>(toolbox.Toolbox.Elements[0].series);
  ASSERT_EQ(shapes->Count(), 1);
  EXPECT_EQ(shapes->Shape(0).brush.style, platform::BrushStyle::Horizontal);
  EXPECT_EQ(shapes->Shape(0).brush.color, platform::kRed);
  auto* line = static_cast<platform::LineSeries*>(toolbox.Toolbox.Elements[1].series);
  EXPECT_EQ(line->Color, platform::kBlue);
  EXPECT_EQ(line->LinePen.width, 3);
  EXPECT_EQ(static_cast<platform::LineSeries*>(toolbox.Toolbox.Elements[2].series)->Label(0),
            "Sand");
}

TEST(ElementToolboxOnAModelSection, DrawsAHatchedPolygonALineAndALabel) {
  TTModelSection2d section;
  section.SetMesh(arofdoubleM{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
                  arofdoubleM{0, 5, 10, 20, 30, 40}, arofcomplexM{}, 0.0);
  // Values start at 20 and rise by 8 a column and 40 a row: column 3, row 2 gets 20 + 24 + 80 =
  // 124. They stay within the ScaleMin and ScaleMax set below.
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r)
      section.ValueLayers[0][c][r] = 20.0 + 8.0 * c + 40.0 * r;
  section.ScaleMin = 10.0;
  section.ScaleMax = 400.0;
  section.resize(620, 360);
  section.show();
  section.UpdateLayout();
  Tmrkfrm toolbox;
  toolbox.Toolbox.AskText = [](std::string& text) {
    text = "Clay lens";
    return true;
  };
  toolbox.AttachToChart(&section);
  auto click = [&](double x, double z, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint p(qRound(section.BottomAxis().ValueToPixel(x)),
                   qRound(section.LeftAxis().ValueToPixel(z)));
    QTest::mouseMove(&section, p);
    QTest::mousePress(&section, button, {}, p);
    QTest::mouseRelease(&section, button, {}, p);
  };
  toolbox.StartAdding(elementkind::Polygon);
  click(15, 8);
  click(45, 10);
  click(40, 30);
  click(12, 26, Qt::RightButton);
  toolbox.StartAdding(elementkind::Line);
  click(55, 5);
  click(75, 25);
  click(95, 20, Qt::RightButton);
  toolbox.StartAdding(elementkind::Text);
  click(60, 33);
  ASSERT_EQ(toolbox.Toolbox.Elements.Length(), 3);
  toolbox.NoActions();

  const QImage image = platform::RenderChartImage(section, QSize(620, 360));
  image.save(QString(QV_BINARY_DIR) + "/element_toolbox.png", "PNG");
  // Inside the polygon black hatching over the model's colours.
  int black = 0, other = 0;
  const QPoint inside(qRound(section.BottomAxis().ValueToPixel(25)),
                      qRound(section.LeftAxis().ValueToPixel(18)));
  for (int dx = 0; dx < 20; ++dx)
    for (int dy = 0; dy < 20; ++dy) {
      // A pixel goes to exactly one of the two counters, which add up to 400, so more than 100
      // others also means fewer than 300 black ones.
      const QColor c = image.pixelColor(inside + QPoint(dx, dy));
      (c.red() < 60 && c.green() < 60 && c.blue() < 60 ? black : other)++;
    }
  EXPECT_GT(black, 10);
  EXPECT_GT(other, 100);
}

}  // namespace
}  // namespace qv
