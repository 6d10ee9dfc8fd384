/*
 * Edits a polygon chart with simulated mouse events and checks the model, the undo stamp, the
 * change notices and the red outline under the mouse. Positions are given in model coordinates and
 * turned into pixels through the chart's axes, so the scales have to be set before a click. A body
 * drawn with left clicks is finished by a right click, which also adds the last corner. Group 0 of
 * the polygons exists from the start, so the first drawn body is group 1.
 */
#include "platform/tests/test_paths.h"
#include "modeltools/ui/polygon_chart_editing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/chart/chart_export.h"

namespace qv {
namespace {

// A chart 0..100 by 0..50 without topography, edited with the mouse offscreen.
struct EditingFixture : ::testing::Test {
  // The scales are updated before a test asks for pixels. The change callback is set last, so the
  // setup itself is not counted.
  EditingFixture() {
    chart.resize(520, 320);
    chart.show();
    chart.InitModel(arofcomplexM{}, false, 0, 100, 0, 50);
    chart.DrawPolygons();
    chart.UpdateScales();
    chart.onchangemodel = [this] { ++changes; };
  }
  QPoint PixelOf(double x, double z) const {
    return QPoint(qRound(chart.BottomAxis().ValueToPixel(x)),
                  qRound(chart.LeftAxis().ValueToPixel(z)));
  }
  // The move comes before the press because the editor tracks what lies under the mouse. A press
  // alone would meet the hover state of the previous position.
  void Click(double x, double z, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers keys = {}) {
    QTest::mouseMove(&chart, PixelOf(x, z));
    QTest::mousePress(&chart, button, keys, PixelOf(x, z));
    QTest::mouseRelease(&chart, button, keys, PixelOf(x, z));
  }
  // Declared before editing, which keeps working on it: the chart is built first and destroyed
  // last.
  TPolygonChart chart;
  PolygonChartEditing editing{chart};
  int changes = 0;
};

TEST_F(EditingFixture, MouseDrawnBodyIsOneUndoStateAndOneChange) {
  const int stampBefore = chart.UndoRing.CurrentStamp();
  editing.SetMode(editmode::AddPolygon);
  Click(10, 10);
  Click(30, 10);
  Click(30, 30);
  // Three corners are down and nothing is finished yet: the edit is pending and the rubber band
  // follows. The right click then closes the ring with its fourth corner.
  EXPECT_TRUE(chart.EditPending);
  EXPECT_GT(chart.RubberBandSeries->Count(), 1);
  Click(10, 30, Qt::RightButton);
  ASSERT_EQ(chart.Model.polygons.Length(), 2);
  EXPECT_EQ(chart.Model.polygons[1][0].ring.Length(), 4);
  EXPECT_EQ(changes, 1);
  EXPECT_NE(chart.UndoRing.CurrentStamp(), stampBefore);
  EXPECT_FALSE(chart.EditPending);
  EXPECT_EQ(chart.RubberBandSeries->Count(), 0);

  // Divide it from corner to corner, draw a line over it, and look at the result.
  editing.SetMode(editmode::DividePolygon);
  Click(10, 10);
  Click(30, 30, Qt::RightButton);
  EXPECT_EQ(chart.Model.polygons[1].Length(), 2);
  editing.SetMode(editmode::AddLine);
  Click(5, 40);
  Click(50, 42);
  Click(95, 38, Qt::RightButton);
  ASSERT_EQ(chart.Model.modelLines.Length(), 1);
  ASSERT_NE(chart.LineSeriesOf(0), nullptr);
  EXPECT_EQ(chart.LineSeriesOf(0)->Count(), 3);
  // One change each for the body, the division and the line, however many clicks they took.
  EXPECT_EQ(changes, 3);
  editing.SetMode(editmode::MoveNode);
  const QImage image = platform::RenderChartImage(chart, QSize(520, 320));
  image.save(QString(QV_BINARY_DIR) + "/edited_polygon_model.png", "PNG");
}

TEST_F(EditingFixture, CtrlRightOpensTheNodeDialogWithoutAnUndoState) {
  editing.SetMode(editmode::AddPolygon);
  Click(10, 15);
  Click(30, 15);
  Click(30, 30);
  Click(10, 30, Qt::RightButton);
  // Taken after the body is drawn, so the comparison at the end covers the dialog alone.
  const int stamp = chart.UndoRing.CurrentStamp();
  const int changesBefore = changes;
  // In the node modes the hovered node is shown, and then no dialog opens.
  editing.SetMode(editmode::MoveNode);
  int opened = 0;
  // The comma expression counts the call and returns false, so even an unexpected opening would be
  // turned down.
  editing.NodeDialogHost = [&](Tnode&, double, double) { return ++opened, false; };
  Click(10, 15, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(opened, 0);
  editing.SetMode(editmode::AddPolygon);
  editing.NodeDialogHost = [&](Tnode& node, double, double) {
    ++opened;
    EXPECT_NEAR(node.x, 10, 0.5);  // where the mouse put it
    node.x = 12;
    return true;
  };
  Click(10, 15, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(opened, 1);
  bool moved = false;
  // x is compared exactly because the dialog host assigned 12 itself. z still comes from a click
  // rounded to a pixel, hence the tolerance of 0.5.
  for (const Tnode& n : chart.Model.nodes) moved |= n.x == 12 && std::abs(n.z - 15) < 0.5;
  EXPECT_TRUE(moved);
  EXPECT_EQ(chart.UndoRing.CurrentStamp(), stamp);
  EXPECT_EQ(changes, changesBefore);
}

TEST_F(EditingFixture, PolygonModesOutlineTheBodyUnderTheMouseInRed) {
  const aaa params = chart.DefaultParams;
  arofcomplexM left{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  arofcomplexM right{{60, 10}, {80, 10}, {80, 30}, {60, 30}};
  // The bodies go straight into the model, past the mouse editing, so changes is still 0 at the
  // end. They become groups 1 and 2, and DrawPolygons has to run before their shapes can be looked
  // up.
  AddPolygonFromRing(left, chart.Model.polygons, chart.Model.nodes, params);
  AddPolygonFromRing(right, chart.Model.polygons, chart.Model.nodes, params);
  chart.DrawPolygons();
  auto penOf = [&](int group) {
    return chart.ShapeSeries->Shape(chart.ShapeOfPolygon(group, 0)).pen.color;
  };
  const platform::ChartColor own = penOf(1);
  // If the body were red by itself, the outline checks below would prove nothing.
  ASSERT_NE(own, platform::kRed);
  for (const int mode : {editmode::DeleteSubPolygon, editmode::DetachSubPolygon,
                         editmode::MovePolygon, editmode::MoveSubPolygon}) {
    editing.SetMode(mode);
    QTest::mouseMove(&chart, PixelOf(20, 20));
    EXPECT_EQ(penOf(1), platform::kRed) << mode;
    QTest::mouseMove(&chart, PixelOf(70, 20));  // to the other body
    EXPECT_EQ(penOf(1), own) << mode;
    EXPECT_EQ(penOf(2), platform::kRed) << mode;
    QTest::mouseMove(&chart, PixelOf(45, 40));  // over no body
    EXPECT_EQ(penOf(2), own) << mode;
    QTest::mouseMove(&chart, PixelOf(20, 20));
    editing.SetMode(editmode::None);  // the button comes up
    EXPECT_EQ(penOf(1), own) << mode;
    QTest::mouseMove(&chart, PixelOf(45, 45));  // the next mode starts from outside
  }
  // A right press over no body does nothing and leaves no outline behind.
  editing.SetMode(editmode::DeleteSubPolygon);
  QTest::mouseMove(&chart, PixelOf(20, 20));
  // Click moves the mouse off the left body before it presses, so the outline has to be gone and
  // there is nothing to delete: group 0 and the two bodies make 3.
  Click(45, 40, Qt::RightButton);
  EXPECT_EQ(chart.Model.polygons.Length(), 3);
  EXPECT_EQ(penOf(1), own);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace qv
