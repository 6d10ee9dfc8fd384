/*
 * Exercises the body and node dialogs without opening a modal window: callbacks stand in for the
 * nested editors and type into them or alter their arguments. The fixture puts one square body on
 * a shown chart and binds the form to it. Most tests then click the form's real buttons and read
 * the result from the chart's model, so they cover the way from widget to stored parameter.
 * Cancelled runs come before confirmed ones to show that only the latter store anything.
 */
#include "modeltools/ui/body_parameters_form.h"

#include <gtest/gtest.h>

#include <QTest>

#include "modeltools/ui/polygon_chart.h"
#include "modeltools/ui/polygon_chart_editing.h"
#include "platform/chart/style_text.h"

namespace qv {
namespace {

// Group 0 holds the frame, so the square from 10 to 30 added here becomes polygon 0 of group 1.
// ShowPolygon comes last because it reads the chart, indexes and unit factor set before it.
struct BodyFormFixture : ::testing::Test {
  BodyFormFixture() {
    chart.resize(480, 320);
    chart.show();
    chart.InitModel(arofcomplexM{}, false, 0, 100, 0, 50);
    arofcomplexM ring{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    AddPolygonFromRing(ring, chart.Model.polygons, chart.Model.nodes, chart.DefaultParams);
    chart.DrawPolygons();
    chart.UpdateScales();
    form.Chart = &chart;
    form.Group = 1;
    form.Polygon = 0;
    form.IPUnitFactor = 10;
    form.ShowPolygon();
  }
  // Looked up afresh on each call, so a check after Apply reads the model as it is then.
  const aaa& Params() const { return chart.Model.polygons[1][0].params; }
  // Declared before the form so that it is destroyed after it; the form holds a pointer to the
  // chart.
  TPolygonChart chart;
  TBsetup111 form;
};

TEST_F(BodyFormFixture, ShowsAndAppliesInTheChosenUnit) {
  EXPECT_EQ(form.Edit2->text(), "10");
  EXPECT_EQ(form.PolarizabilityUnit->text(), "mV/V");
  int changes = 0;
  chart.onchangemodel = [&] { ++changes; };
  form.Edit2->setText("20");
  form.Edit5->clear();
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  // The field is in the chosen unit, ten times the stored one: 20 typed is stored as 20 / 10 = 2.
  EXPECT_EQ(std::get<double>(Params()[polyparam::Polarizability]), 2.0);
  // An emptied caption is stored as a single blank.
  EXPECT_EQ(std::get<std::string>(Params()[polyparam::Caption]), " ");
  // Two changed fields still make one notification.
  EXPECT_EQ(changes, 1);
}

TEST_F(BodyFormFixture, RightClickOnAValueEditsItsBoundsAndOnlyOkStores) {
  bool accept = false;
  // Captures `accept` by reference, so the same callback first cancels and later confirms. Finding
  // "*" again on the second run shows that the cancelled 10 was not kept.
  form.RunBoundsDialog = [&](Tmmfrm& f) {
    EXPECT_EQ(f.Edit1->text(), "*");
    f.Edit1->setText("10");
    f.Edit2->setText("*");
    return accept;
  };
  QTest::mouseClick(form.Edit1, Qt::RightButton);
  // An unset bound is held as an integer marker and a set one as a double; std::get throws if the
  // parameter holds the other type, so the type is checked too.
  EXPECT_EQ(std::get<std::int32_t>(Params()[polyparam::ResistivityLow]), kUnsetPolygonParam);
  accept = true;
  QTest::mouseClick(form.Edit1, Qt::RightButton);
  EXPECT_EQ(std::get<double>(Params()[polyparam::ResistivityLow]), 10.0);
  EXPECT_EQ(std::get<std::int32_t>(Params()[polyparam::ResistivityLow + 1]), kUnsetPolygonParam);
}

TEST_F(BodyFormFixture, DoubleClickOutsideAllPolygonsOpensTheFrame) {
  // Constructing it binds the chart's mouse hooks, without which the double click would go
  // nowhere.
  PolygonChartEditing editing(chart);
  int group = -1, polygon = -1;
  chart.BodyParametersHost = [&](int, int g, int i) {
    group = g;
    polygon = i;
  };
  // The point (80, 40) lies outside the square, so the frame, polygon 0 of group 0, is expected.
  const QPoint outside(qRound(chart.BottomAxis().ValueToPixel(80)),
                       qRound(chart.LeftAxis().ValueToPixel(40)));
  // The move comes first so that the edit machine has seen the position before the double click.
  QTest::mouseMove(&chart, outside);
  QTest::mouseDClick(&chart, Qt::LeftButton, {}, outside);
  EXPECT_EQ(group, 0);
  EXPECT_EQ(polygon, 0);
  const QPoint inside(qRound(chart.BottomAxis().ValueToPixel(20)),
                      qRound(chart.LeftAxis().ValueToPixel(20)));
  QTest::mouseMove(&chart, inside);
  QTest::mouseDClick(&chart, Qt::LeftButton, {}, inside);
  EXPECT_EQ(group, 1);
}

TEST_F(BodyFormFixture, StyleButtonsLookAtTheShapeAndApplyKeepsAndCopiesThePattern) {
  // Becomes group 2 and serves as the other body that the pattern is copied to.
  arofcomplexM other{{50, 10}, {70, 10}, {70, 30}, {50, 30}};
  AddPolygonFromRing(other, chart.Model.polygons, chart.Model.nodes, chart.DefaultParams);
  chart.DrawPolygons();
  const aaa frameBefore = chart.Model.polygons[0][0].params;
  form.Shape = chart.ShapeOfPolygon(1, 0);
  // The editors below alter their argument even when they report a cancel, so the first round
  // proves that the form drops such changes.
  bool confirm = false;
  platform::ChartColor startColour = platform::kColorNone;
  form.EditBrush = [&](platform::ChartBrush& b, platform::ChartColor colour) {
    startColour = colour;
    b = {platform::kRed, platform::BrushStyle::DiagonalCross};
    return confirm;
  };
  form.EditPen = [&](platform::ChartPen& pen) {
    pen.width = 3;
    return confirm;
  };
  form.EditGradient = [&](platform::ChartGradient& g) {
    g.visible = true;
    return confirm;
  };
  for (QPushButton* b : {form.Button1, form.Button5, form.Button2}) QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(startColour, 12632257);  // the table opens in the brush colour
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  EXPECT_EQ(std::get<std::string>(Params()[polyparam::Brush]), kDefaultPolygonBrushText)
      << "cancelled editors change nothing";

  confirm = true;
  for (QPushButton* b : {form.Button1, form.Button5, form.Button2}) QTest::mouseClick(b, Qt::LeftButton);
  form.CheckBox3->setChecked(true);
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  // Built with the same conversion the form's text is compared to, so the test does not depend on
  // how a brush is spelled.
  const std::string hatched =
      platform::BrushToText({platform::kRed, platform::BrushStyle::DiagonalCross});
  EXPECT_EQ(std::get<std::string>(Params()[polyparam::Brush]), hatched);
  platform::ChartPen pen;
  ASSERT_TRUE(platform::PenFromText(std::get<std::string>(Params()[polyparam::Pen]), pen));
  EXPECT_EQ(pen.width, 3);
  platform::ChartGradient gradient;
  ASSERT_TRUE(platform::GradientFromText(std::get<std::string>(Params()[polyparam::Gradient]),
                                         gradient));
  EXPECT_TRUE(gradient.visible);
  // Rebuilt from the parameters, the shape keeps the look; the pattern went to the other
  // body, not to the frame, and the pen stayed where it was set.
  EXPECT_EQ(chart.ShapeSeries->Shape(form.Shape).brush.style, platform::BrushStyle::DiagonalCross);
  const aaa& second = chart.Model.polygons[2][0].params;
  EXPECT_EQ(std::get<std::string>(second[polyparam::Brush]), hatched);
  EXPECT_EQ(std::get<std::string>(second[polyparam::Pen]), kDefaultPolygonPenText);
  EXPECT_EQ(chart.Model.polygons[0][0].params[polyparam::Brush], frameBefore[polyparam::Brush]);

  // The frame has no shape: the style buttons do nothing.
  form.Group = form.Polygon = 0;
  // The colour is reset first, so finding it unchanged after the click shows that the brush editor
  // was not called.
  form.Shape = -1;
  startColour = platform::kColorNone;
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(startColour, platform::kColorNone);
}

TEST(NodeForm, ShowsLabelledDepthAndKeepsACoordinateThatIsNoNumber) {
  Tnode node;
  node.x = 10;
  node.z = 15;
  auto type = [](const char* x, const char* z) {
    return [=](Tndset& d) {
      EXPECT_EQ(d.windowTitle(), "Node");
      d.Edit1->setText(x);
      d.Edit2->setText(z);
      return true;
    };
  };
  bool shown = false;
  // With offset 0 and factor -1 the depth 15 is shown as -15, and -25 typed in comes back as 25.
  // The shown texts are compared before the new ones replace them.
  ASSERT_TRUE(RunNodeDialog(node, 0, -1, nullptr, [&](Tndset& d) {
    shown = d.Edit1->text() == "10" && d.Edit2->text() == "-15";
    return type("20", "-25")(d);
  }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(node.x, 20);
  EXPECT_EQ(node.z, 25);
  // The dialog still reports success; x stays at the 20 set by the first run.
  ASSERT_TRUE(RunNodeDialog(node, 0, -1, nullptr, type("abc", "-25")));
  EXPECT_EQ(node.x, 20);
}

}  // namespace
}  // namespace qv
