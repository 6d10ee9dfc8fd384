/*
 * Builds charts over small hand-made models, changes them as an owner or the mouse would, and
 * compares shapes, series, settings text and rendered pixels with values worked out in advance.
 * Two tests use a bare chart; the others start from a fixture holding a frame and two bodies.
 * Bodies and edits are written straight into chart.Model, and DrawPolygons then carries them into
 * ShapeSeries, so a test redraws before it looks at shapes. The undo history is separate again: it
 * holds the state left by InitModel and whatever PushUndo records afterwards. Pixel checks convert
 * model positions through the chart's own axes.
 */
#include "platform/tests/test_paths.h"
#include "modeltools/ui/polygon_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/chart/chart_export.h"
#include "platform/chart/style_text.h"

namespace qv {
namespace {

// Appends a body of the given corner points (x, z) as a group of its own.
int AddBody(TPolygonChart& chart, std::initializer_list<complex> corners, const aaa& params,
            bool fixed) {
  Polygon p;
  p.params = params;
  for (const complex& c : corners) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    n.fixed = fixed ? 1 : 0;
    chart.Model.nodes.Append(n);
    // The ring holds indices into the chart's shared node list, not coordinates, so the node has
    // to be appended before High() can give its index.
    p.ring.Append(chart.Model.nodes.High());
  }
  SPolygon group;
  group.Append(p);
  chart.Model.polygons.Append(group);
  // InitModel has already put the frame in group 0, so the fixture's two bodies get the indices 1
  // and 2.
  return chart.Model.polygons.High();
}

// The caption type picks the label: with 150 ohm-type input and type 2 the label lists four
// values, "150, 2, 2.50, 0", while type 1 shows the resistivity alone, as in "42.50".
aaa BodyParams(double resistivity, const char* brush, int captionType) {
  aaa p = EditorDefaultPolygonParams();
  p[polyparam::Resistivity] = resistivity;
  p[polyparam::Polarizability] = 2.0;
  p[polyparam::Density] = 2.5;
  p[polyparam::Susceptibility] = 0.0;
  // The parameters are read back with std::get, so the text and the number are stored as exactly
  // std::string and std::int32_t.
  p[polyparam::Brush] = std::string(brush);
  p[polyparam::CaptionType] = std::int32_t{captionType};
  return p;
}

PolygonLabelSurveys AllSurveys() {
  PolygonLabelSurveys s;
  s.hasIP = true;
  s.ipUnitFactor = 1.0;
  s.gravity = true;
  s.magnetics = true;
  return s;
}

// A chart 0..100 by 0..40 on a top sloping from elevation 110 down to 100, with a
// solid and a cross-hatched body.
struct PolygonChartFixture : ::testing::Test {
  // InitModel comes first because it sets up the frame, the axes and the first undo state. AddBody
  // changes the model alone, so DrawPolygons must follow to create the two shapes.
  PolygonChartFixture() {
    chart.resize(480, 320);
    chart.show();
    chart.Surveys = AllSurveys();
    chart.InitModel(arofcomplexM{{0, 110}, {100, 100}}, true, 0, 100, 0, 40);
    solid = AddBody(chart, {{15, 15}, {15, 30}, {40, 30}, {40, 15}},
                    BodyParams(150, "12632256#0", 2), true);
    hatched = AddBody(chart, {{60, 20}, {60, 35}, {85, 35}, {85, 20}}, BodyParams(42.5, "255#6", 1),
                      false);
    chart.DrawPolygons();
    chart.UpdateScales();
  }
  // Rounds to whole pixels of the 480 by 320 widget. The tests render their images at that same
  // size, which lets one position serve for both the widget and the image.
  QPoint PixelOf(double x, double z) const {
    return QPoint(qRound(chart.BottomAxis().ValueToPixel(x)),
                  qRound(chart.LeftAxis().ValueToPixel(z)));
  }
  TPolygonChart chart;
  int solid = -1;
  int hatched = -1;
};

TEST(PolygonChart, NewChartWritesItsSettingsLineAndReadsItBackUnchanged) {
  TPolygonChart chart;
  std::string line;
  chart.WriteSettingsLine(line);
  EXPECT_EQ(line, " 16711680 0 32768 8421504 25 30 1 10 " +
                      platform::FontToText(chart.ShapeSeries->Marks.font));

  TPolygonChart other;
  // Three fields are moved away from their defaults first; otherwise a read that did nothing would
  // still produce the same line.
  other.NodeColor = 5;
  other.MarginLeft = 3;
  other.ShapeSeries->Marks.font.size = 20;
  ASSERT_TRUE(other.ReadSettingsLine(line));
  std::string again;
  other.WriteSettingsLine(again);
  EXPECT_EQ(again, line);

  // A damaged line changes nothing; an empty one is no settings at all.
  for (const char* bad :
       {" abc 0 32768 8421504 25 30 1 10 x", " 1 2 3 4 5 6 7 8", " 1 2 3 4 5 6 7 8.5 font"}) {
    SCOPED_TRACE(bad);
    // The lines fail at different places: a word in the first field, no font after eight numbers,
    // and a fraction in the eighth field. Writing the settings again after each shows that no
    // field was taken over before the failure.
    EXPECT_FALSE(other.ReadSettingsLine(bad));
    std::string unchanged;
    other.WriteSettingsLine(unchanged);
    EXPECT_EQ(unchanged, line);
  }
  EXPECT_TRUE(other.ReadSettingsLine("  "));
}

TEST(PolygonChart, TopographyBecomesDepthsBelowItsHighestPoint) {
  TPolygonChart chart;
  chart.SetTopography(arofcomplexM{{0, 100}, {50, 110}, {100, 100}});
  ASSERT_EQ(chart.Model.topographyDepths.Length(), 3);
  // The highest elevation, 110, is depth 0, so an elevation of 100 becomes 110 - 100 = 10.
  EXPECT_DOUBLE_EQ(chart.Model.topographyDepths[0].im, 10);
  EXPECT_DOUBLE_EQ(chart.Model.topographyDepths[1].im, 0);
  EXPECT_DOUBLE_EQ(chart.Model.topographyDepths[2].im, 10);
  chart.SetTopography(arofcomplexM{{5, 123}});
  // A single point keeps its value: 123 stays 123 and does not become 0 as the highest point of a
  // longer topography would.
  EXPECT_DOUBLE_EQ(chart.Model.topographyDepths[0].im, 123);
}

TEST_F(PolygonChartFixture, ShapesCarryTheirPolygonsLabelsAndTheFrameHasNone) {
  ASSERT_EQ(chart.ShapeSeries->Count(), 2);
  // The frame is a polygon group too, but its identifier is -1 and it gets no shape, hence two
  // shapes for three groups.
  EXPECT_EQ(PolygonParamAsInt(chart.Model.polygons[0][0].params[polyparam::Identifier]), -1);
  const int s = chart.ShapeOfPolygon(solid, 0);
  ASSERT_GE(s, 0);
  EXPECT_EQ(chart.ShapeSeries->Shape(s).text.toStdString(), "150, 2, 2.50, 0");
  EXPECT_EQ(chart.ShapeSeries->Shape(chart.ShapeOfPolygon(hatched, 0)).text.toStdString(), "42.50");
  EXPECT_EQ(chart.ShapeSeries->Shape(chart.ShapeOfPolygon(hatched, 0)).brush.style,
            platform::BrushStyle::Cross);

  // Without parameters shown the caption is the label.
  chart.ShowParameters = false;
  chart.Model.polygons[solid][0].params[polyparam::Caption] = std::string("clay");
  chart.DrawPolygons();
  EXPECT_EQ(chart.ShapeSeries->Shape(chart.ShapeOfPolygon(solid, 0)).text.toStdString(), "clay");

  // The owner's colour fills the body and is kept in its parameters.
  chart.GetPolygonColor = [](TPolygonChart& c) {
    // The callback reads the polygon through EventParams and answers through EventColor. It
    // answers for caption type 1, the hatched body; leaving EventColor alone keeps the solid
    // body's own brush colour.
    if (PolygonParamAsInt(c.EventParams[polyparam::CaptionType]) == 1) c.EventColor = 0x00FF00;
  };
  chart.DrawPolygons();
  const platform::ChartShape& h = chart.ShapeSeries->Shape(chart.ShapeOfPolygon(hatched, 0));
  EXPECT_EQ(h.brush.color, 0x00FF00);
  EXPECT_EQ(PolygonParamAsInt(chart.Model.polygons[hatched][0].params[polyparam::FillColor]),
            0x00FF00);
  EXPECT_EQ(chart.ShapeSeries->Shape(chart.ShapeOfPolygon(solid, 0)).brush.color, 12632256);
}

TEST_F(PolygonChartFixture, AirFollowsTheTopOrLiesAtZeroWithoutTopography) {
  // From the top-right corner along the top to the top-left corner.
  ASSERT_EQ(chart.AirSeries->Count(), 2);
  // With topography the air line runs from right to left, and its depths come from the sloping
  // top: 110 - 100 = 10 at x = 100 and 0 at x = 0.
  EXPECT_DOUBLE_EQ(chart.AirSeries->X(0), 100);
  EXPECT_DOUBLE_EQ(chart.AirSeries->Y(0), 10);
  EXPECT_DOUBLE_EQ(chart.AirSeries->X(1), 0);
  EXPECT_DOUBLE_EQ(chart.AirSeries->Y(1), 0);

  // A new InitModel replaces the whole model: the bodies' shapes disappear, the axes take the new
  // ranges, and the air line now runs from left to right at depth 0.
  chart.InitModel(arofcomplexM{}, false, -10, 120, 0, 50);
  ASSERT_EQ(chart.AirSeries->Count(), 2);
  EXPECT_DOUBLE_EQ(chart.AirSeries->X(0), -10);
  EXPECT_DOUBLE_EQ(chart.AirSeries->X(1), 120);
  EXPECT_DOUBLE_EQ(chart.AirSeries->Y(0), 0);
  EXPECT_EQ(chart.ShapeSeries->Count(), 0);
  EXPECT_DOUBLE_EQ(chart.BottomAxis().Minimum(), -10);
  EXPECT_DOUBLE_EQ(chart.LeftAxis().Maximum(), 50);
}

TEST_F(PolygonChartFixture, StoredShapeStyleReachesTheParametersAndShapeMinusOneChangesNothing) {
  const int s = chart.ShapeOfPolygon(solid, 0);
  platform::ChartShape& shape = chart.ShapeSeries->Shape(s);
  shape.brush.style = platform::BrushStyle::Vertical;
  shape.pen.width = 3;
  // Copies the shape's brush and pen into the polygon's parameters as text. DrawPolygons styles
  // shapes from those parameters, so the pen width of 3 is still there after the redraw below.
  chart.StoreShapeStyle(solid, 0, s);
  const aaa& p = chart.Model.polygons[solid][0].params;
  EXPECT_EQ(std::get<std::string>(p[polyparam::Brush]), platform::BrushToText(shape.brush));
  EXPECT_EQ(std::get<std::string>(p[polyparam::Pen]), platform::PenToText(shape.pen));
  EXPECT_EQ(std::get<std::string>(p[5]), "*");
  chart.DrawPolygons();
  EXPECT_EQ(chart.ShapeSeries->Shape(chart.ShapeOfPolygon(solid, 0)).pen.width, 3);

  // Comparing the text of the whole parameter set catches a change to any entry, not just to the
  // brush and pen.
  const std::string before = PolygonParamsToText(chart.Model.polygons[hatched][0].params);
  chart.StoreShapeStyle(hatched, 0, -1);
  EXPECT_EQ(PolygonParamsToText(chart.Model.polygons[hatched][0].params), before);
}

TEST_F(PolygonChartFixture, ShapesMovedToTheFrontKeepTheirIdentifiers) {
  const int idHatched = chart.ShapeSeries->Shape(chart.ShapeOfPolygon(hatched, 0)).id;
  arofintM shapes{chart.ShapeOfPolygon(hatched, 0)};
  // The index array is updated in place: the hatched body's entry becomes 0, its new position. The
  // solid body's shape is thereby pushed to index 1, which the lookup below relies on.
  chart.MoveShapesToFront(shapes);
  EXPECT_EQ(shapes[0], 0);
  EXPECT_EQ(chart.ShapeSeries->Shape(0).id, idHatched);
  EXPECT_EQ(chart.ShapeOfPolygon(hatched, 0), 0);

  arofintM groups{solid, hatched, 0}, polygons{0, 0, 0}, found;
  const arofintM ids{chart.ShapeSeries->Shape(1).id, idHatched, -1};
  // The three arrays run in parallel. The frame's identifier -1 matches no shape, so its entry is
  // dropped and groups shrinks from three to two; the order of the remaining entries stays that of
  // the identifiers.
  chart.ShapesOfPolygonIds(ids, groups, found, polygons);
  ASSERT_EQ(found.Length(), 2);
  EXPECT_EQ(found[0], 1);
  EXPECT_EQ(found[1], 0);
  EXPECT_EQ(groups.Length(), 2);
}

TEST_F(PolygonChartFixture, UndoAndRedoStepThroughPushedStatesAndStopAtTheEnds) {
  chart.PushUndo();  // the model with its two bodies
  const double oldX = chart.Model.nodes[chart.Model.nodes.High()].x;
  chart.Model.nodes[chart.Model.nodes.High()].x = 90;
  // PushUndo is called after an edit and records the result. The history is now the empty model,
  // the two bodies with the last node at x = 85, and the same bodies with it at 90.
  chart.PushUndo();
  chart.Undo();
  EXPECT_EQ(chart.Model.nodes[chart.Model.nodes.High()].x, oldX);
  EXPECT_EQ(chart.ShapeSeries->Count(), 2);
  chart.Undo();  // the empty model of InitModel
  EXPECT_EQ(chart.Model.polygons.Length(), 1);
  EXPECT_EQ(chart.ShapeSeries->Count(), 0);
  chart.Undo();  // oldest: nothing changes
  EXPECT_EQ(chart.Model.polygons.Length(), 1);
  chart.Redo();
  chart.Redo();
  EXPECT_EQ(chart.Model.nodes[chart.Model.nodes.High()].x, 90);
  chart.Redo();  // newest: nothing changes
  EXPECT_EQ(chart.Model.nodes[chart.Model.nodes.High()].x, 90);
  EXPECT_FALSE(chart.EditPending);
}

TEST_F(PolygonChartFixture, LinesAreRedSeriesOwnedByTheChartAndFreedOnUndo) {
  line l;
  l.points = arofcomplexM{{5, 5}, {95, 12}};
  chart.Model.modelLines.Append(l);
  chart.DrawLines();
  platform::LineSeries* series = chart.LineSeriesOf(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->Count(), 2);
  EXPECT_EQ(series->Color, platform::kRed);
  // The count includes the line's series. Undo takes that series out of the chart, so the pointer
  // above is not used after it.
  const int seriesBefore = chart.SeriesCount();
  chart.PushUndo();
  chart.Undo();  // back to the model without lines
  EXPECT_EQ(chart.SeriesCount(), seriesBefore - 1);
  EXPECT_EQ(chart.Model.modelLines.Length(), 0);
}

TEST_F(PolygonChartFixture, BackupComesBackOnlyWhenOneWasTaken) {
  const double x = chart.Model.nodes[4].x;
  chart.RestoreBackup();  // none taken: nothing happens
  EXPECT_EQ(chart.Model.polygons.Length(), 3);
  chart.SaveBackup();
  chart.Model.nodes[4].x = x + 7;
  // Damages both the nodes and the polygon list, so the restore has to bring back the two
  // together. The expected length of 3 is the frame plus two bodies.
  chart.Model.polygons.SetLength(1);
  chart.RestoreBackup();
  EXPECT_EQ(chart.Model.nodes[4].x, x);
  EXPECT_EQ(chart.Model.polygons.Length(), 3);
}

TEST_F(PolygonChartFixture, PixelScalesFollowTheAxesAndTheMouseIsStoredInModelUnits) {
  const QRect plot = chart.PlotRect();
  EXPECT_NEAR(chart.XPixelsPerUnit, chart.BottomAxis().PixelLength() / 100.0, 1e-9);
  EXPECT_GT(chart.XPixelsPerUnit, 1.0);
  // The absolute value makes the scale positive whichever way the vertical axis runs in pixels.
  EXPECT_NEAR(chart.ZPixelsPerUnit, std::abs(chart.LeftAxis().PixelLength()) / 40.0, 1e-9);
  EXPECT_NEAR(PixelOfX(chart.ScreenAxes(), 50), chart.BottomAxis().ValueToPixel(50), 1e-9);
  EXPECT_NEAR(ZOfPixel(chart.ScreenAxes(), chart.LeftAxis().ValueToPixel(20)), 20, 1e-9);
  ASSERT_TRUE(plot.width() > 0);

  int moves = 0;
  chart.MouseMoveModel = [&] { ++moves; };
  QTest::mouseMove(&chart, PixelOf(25, 10));
  EXPECT_EQ(moves, 1);
  // PixelOf rounds by up to half a pixel. At more than one pixel per unit, as checked above, that
  // is less than 0.5 in x.
  EXPECT_NEAR(chart.MouseX, 25, 0.5);
  EXPECT_NEAR(chart.MouseZ, 10, 0.5);
}

TEST_F(PolygonChartFixture, DrawsAirBodiesLabelsAndNodesButNeverTheFrameCorners) {
  QImage quiet = platform::RenderChartImage(chart, QSize(480, 320));
  // No edit mode: no nodes, the body corner shows the body's own edge.
  const QPoint freeCorner = PixelOf(60, 20);
  EXPECT_NE(quiet.pixelColor(freeCorner), QColor(0, 0, 255));

  // The ground in a colour of its own, as the owner's fill gives it.
  chart.BackWall = {platform::RgbColor(230, 210, 170), platform::BrushStyle::Solid};
  // Setting an edit mode is what makes the nodes appear; the first image was rendered without one
  // and shows none.
  chart.EditMode = 0;
  const QImage image = platform::RenderChartImage(chart, QSize(480, 320));
  image.save(QString(QV_BINARY_DIR) + "/polygon_chart.png", "PNG");
  // Free nodes blue, fixed ones black, as 3 by 3 squares.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      EXPECT_EQ(image.pixelColor(freeCorner + QPoint(dx, dy)), QColor(0, 0, 255));
      EXPECT_EQ(image.pixelColor(PixelOf(15, 30) + QPoint(dx, dy)), QColor(0, 0, 0));
    }
  EXPECT_NE(image.pixelColor(freeCorner + QPoint(3, 3)), QColor(0, 0, 255));
  // The frame corners are not painted in the border colour.
  const QPoint bottomRight = PixelOf(100, 40);
  EXPECT_NE(image.pixelColor(bottomRight + QPoint(-1, -1)), QColor(128, 128, 128));
  // Above the top the air is white; inside the solid body its fill.
  EXPECT_EQ(image.pixelColor(PixelOf(90, 4)), QColor(255, 255, 255));
  // The top drops by 10 over 100, so at x = 90 it lies at depth 9: depth 4 is air and depth 12 is
  // ground. At x = 10 it lies at depth 1, so the same depth 4 is already ground.
  EXPECT_EQ(image.pixelColor(PixelOf(90, 12)), QColor(230, 210, 170));
  EXPECT_EQ(image.pixelColor(PixelOf(10, 4)), QColor(230, 210, 170));
  // The point is near the body's corner, away from the label in its middle. The brush colour
  // 12632256 is 0xC0C0C0, that is 192 in each channel.
  EXPECT_EQ(image.pixelColor(PixelOf(18, 17)), QColor(192, 192, 192));
}

TEST_F(PolygonChartFixture, ABodyWithoutACaptionShowsNoEmptyLabelBox) {
  // A body as the mouse draws it: user caption " " (and caption type "None" alike).
  for (const int captionType : {0, 3}) {
    aaa params = BodyParams(150, "12632256#0", captionType);
    params[polyparam::Caption] = std::string(" ");
    chart.Model.polygons[solid][0].params = params;
    chart.DrawPolygons();
    const QImage image = platform::RenderChartImage(chart, QSize(480, 320));
    // The middle of the body, (15 + 40) / 2 by (15 + 30) / 2, is where a label box would sit. The
    // scan covers 25 by 13 pixels around it and expects nothing but the fill.
    const QPoint centre = PixelOf(27.5, 22.5);
    for (int dx = -12; dx <= 12; ++dx)
      for (int dy = -6; dy <= 6; ++dy)
        ASSERT_EQ(image.pixelColor(centre + QPoint(dx, dy)), QColor(192, 192, 192))
            << "caption type " << captionType << " at " << dx << ", " << dy;
  }
}

}  // namespace
}  // namespace qv
