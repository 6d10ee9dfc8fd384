/*
 * Checks the 3D view on one small synthetic scene, first as a rendered image and then as a live
 * page with its helper windows. The image tests render the fixture's picture, change one setting
 * and compare counts of pixels, so they hold without reference images. The page tests pass only
 * the fixture's scene to the page, set the extents themselves, and send mouse events or call the
 * handlers directly. Several tests also save a PNG in the build folder for inspection by eye.
 */
#include "platform/tests/test_paths.h"
#include "viewer3d/ui/scene_painter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>

#include "platform/chart/area_series.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "sections/grad_palette.h"
#include "viewer3d/ui/opacity_window.h"
#include "viewer3d/ui/view3d_options.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/ui/view3d_scales.h"
#include "viewer3d/viewer_slice.h"

namespace qv {
namespace {

// A section from (x0, y0) to (x1, y1), 8 columns by 5 layers down to depth 40, the
// resistivity rising from 3 to 1000 along it and with depth.
fdata Section(double x0, double y0, double x1, double y1) {
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  row.Line = {{x0, y0}, {x1, y1}};
  // 9 by 6 nodes give the 8 by 5 cells, so a section has 54 nodes and 40 cells.
  constexpr int nx = 9, nz = 6;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double t = ix / (nx - 1.0), d = iz / (nz - 1.0);
      const double z = 40.0 * d;
      // Interpolates in the logarithm, 60 % along the line and 40 % with depth. The far end at the
      // surface gets 3 * 333.3^0.6, about 98, and only the far bottom corner reaches 1000.
      const double v =
          std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * (0.6 * t + 0.4 * d));
      row.Nodes.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, z, 0.0, z, v});
    }
  for (int iz = 0; iz + 1 < nz; ++iz)
    for (int ix = 0; ix + 1 < nx; ++ix) {
      // Nodes are stored layer by layer, so the one below is nx further on. The corners go round
      // the cell, 0, 1, 10, 9 for the first; swapping the last two would make the outline cross
      // itself.
      const int a = iz * nx + ix;
      row.Cells.push_back({a, a + 1, a + nx + 1, a + nx});
    }
  row.CellVisible.assign(row.Cells.size(), true);
  // The first and last nodes are diagonally opposite: the start at the surface and the end at
  // depth 40.
  row.Corners = {row.Nodes.front(), row.Nodes.back()};
  return row;
}

// A lithological column of three layers at (25, 75) and a logging curve at (75, 25),
// both from the ground down to 40.
DynArray<carotagedata> Boreholes() {
  carotagedata column;
  column.displayKind = 2;
  column.columnWidth = 4;
  column.x = 25;
  column.y = 75;
  column.z = 0;
  // Each layer takes two points, its top and its bottom: 0 to 12, 12 to 25 and 25 to 40. The
  // colours and patterns below therefore come in equal pairs and must keep the same length as the
  // curve.
  column.curve = arofcomplexM::FromVector({{0, 0}, {12, 0}, {12, 0}, {25, 0}, {25, 0}, {40, 0}});
  column.layerColors =
      arofintM::FromVector({0x00C0FF, 0x00C0FF, 0x2080FF, 0x2080FF, 0x30A030, 0x30A030});
  column.layerPatterns = arofintM::FromVector({0, 0, 9, 9, 0, 0});
  carotagedata log;
  log.displayKind = 0;
  log.columnWidth = 5;
  log.x = 75;
  log.y = 25;
  log.z = 0;
  log.ints = {2, 0, 0x800080};  // purple
  std::vector<complex> points;
  // 21 points, 2 apart, reach depth 40, and the sine stays inside the value range of -1 to 1.
  for (int k = 0; k <= 20; ++k) points.push_back({2.0 * k, std::sin(k * 0.7)});
  log.curve = arofcomplexM::FromVector(points);
  log.valueRange = {-1, 1};
  return {column, log};
}

// The picture holds pointers to the scene and the boreholes of this same object, so a copied
// fixture would still point into the one it was copied from.
struct PictureFixture {
  ViewerScene scene;
  ScenePicture picture;
  TGradPalette palette;
  DynArray<carotagedata> holes = Boreholes();

  PictureFixture() {
    scene.Rows.clear();
    // Row 0 is reserved for the slice, which BuildSlice fills in; the sections have to start at
    // row 1.
    scene.Rows.push_back(fdata{});
    scene.Rows.push_back(Section(0, 50, 100, 50));
    // The second section crosses the first at (50, 50), so the view has hidden and overlapping
    // parts.
    scene.Rows.push_back(Section(50, 0, 50, 100));
    SliceSettings slice;
    slice.DepthText = "25";
    EXPECT_TRUE(BuildSlice(scene, slice, 0));
    scene.Rows[0].Visible = true;
    scene.Rows[0].ParamHigh = 0;
    scene.ParamIsLog[0] = true;
    scene.ColorLimits[0] = ColorLimit{3, 1000};
    palette.ApplyDefaultPreset();
    picture.Scene = &scene;
    picture.ColorTable = BuildPaletteTexture(palette);
    picture.OpacityCurve = DefaultOpacityCurve();
    // The lengths keep one scale on all three axes: 300 for a range of 100 and 120 for a range of
    // 40 are both 3 per unit.
    picture.Axes.Bottom = platform::Axis3D{0, 100, false, false, 300};
    picture.Axes.Depth = platform::Axis3D{0, 100, false, false, 300};
    picture.Axes.Left = platform::Axis3D{0, 40, false, true, 120};
    picture.View.Width = 640;
    picture.View.Height = 480;
    picture.View.Rotation = 35;
    picture.View.Elevation = 25;
    picture.View.Zoom = 100;
    picture.Boreholes = &holes;
  }
};

// Greys, black and white have equal channels and score 0, so backgrounds, frames and lettering in
// those tones are not counted. The comparison binds last and adds 0 or 1 for each pixel: purple
// (128, 0, 128) scores 256 and counts.
int CountColoured(const QImage& image, QRect area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 40;
    }
  return n;
}

std::string Png(const char* name) {
  return (std::filesystem::path(QV_BINARY_DIR) / name).string();
}

TEST(ScenePicture, SectionsSliceAndColourBar) {
  PictureFixture f;
  const QImage image = RenderScene(f.picture);
  ASSERT_TRUE(image.save(QString::fromStdString(Png("3d-scene.png"))));
  // The colour bar's column is coloured from top to bottom; the scene fills the middle.
  EXPECT_GT(CountColoured(image, QRect(11, 30, 12, 160)), 12 * 150);
  // The area holds 320 * 280 = 89600 pixels, so somewhat under a quarter of it must be coloured.
  EXPECT_GT(CountColoured(image, QRect(160, 100, 320, 280)), 20000);
}

TEST(ScenePicture, HighValuesSeeThrough) {
  PictureFixture f;
  const QImage opaque = RenderScene(f.picture);
  // Lowers the upper half of the curve to 15. With the points spread logarithmically from 3 to
  // 1000 below, point 10 lies near 64, so the higher resistivities are the ones that thin out.
  for (int i = 10; i < 20; ++i) f.picture.OpacityCurve[i].y = 15;
  for (int i = 0; i < 20; ++i)
    f.picture.OpacityCurve[i].x =
        std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * i / 19.0);
  const QImage clear = RenderScene(f.picture);
  ASSERT_TRUE(clear.save(QString::fromStdString(Png("3d-transparent.png"))));
  int lighter = 0;
  // Samples one pixel in four and starts at x = 80 to stay clear of the colour bar. The margin of
  // 30 grey levels keeps small differences in shade out of the count.
  for (int y = 0; y < opaque.height(); y += 2)
    for (int x = 80; x < opaque.width(); x += 2)
      lighter += qGray(clear.pixel(x, y)) > qGray(opaque.pixel(x, y)) + 30;
  EXPECT_GT(lighter, 500);
}

// The differences of the three channels are added and must stay below 30. For purple (128, 0,
// 128), the pixel (135, 10, 135) differs by 24 and counts, while (140, 12, 140) differs by 36 and
// does not.
int CountNear(const QImage& image, QColor want) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
               std::abs(c.blue() - want.blue()) <
           30;
    }
  return n;
}

TEST(ScenePicture, BoreholesFollowTheirTick) {
  PictureFixture f;
  const QImage with = RenderScene(f.picture);
  f.picture.DrawBoreholes = false;
  const QImage without = RenderScene(f.picture);
  // The purple logging curve and the column's layers are there only with the tick.
  EXPECT_GT(CountNear(with, QColor(128, 0, 128)), CountNear(without, QColor(128, 0, 128)) + 30);
  // Counts any difference at all, which takes in the layer column, whose colours CountNear was not
  // asked for.
  int changed = 0;
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x) changed += with.pixel(x, y) != without.pixel(x, y);
  EXPECT_GT(changed, 400);
}

TEST(ScenePicture, MapLiesUnderTheScene) {
  PictureFixture f;
  f.picture.MapBitmap = QImage(40, 40, QImage::Format_RGB32);
  f.picture.MapBitmap.fill(QColor(255, 0, 255));
  // The corners go round the map from (0, 100), the low X and high Y one, by way of high X.
  f.picture.MapCorners = {PlanPoint{0, 100}, PlanPoint{100, 100}, PlanPoint{100, 0},
                          PlanPoint{0, 0}};
  const QImage image = RenderScene(f.picture);
  ASSERT_TRUE(image.save(QString::fromStdString(Png("3d-map.png"))));
  EXPECT_GT(CountNear(image, QColor(255, 0, 255)), 5000);
  // A null image takes the map away. The count of exactly 0 also shows that nothing else in the
  // scene comes near magenta, so the count above was the map alone.
  f.picture.MapBitmap = QImage();
  EXPECT_EQ(CountNear(RenderScene(f.picture), QColor(255, 0, 255)), 0);
}

TEST(ScenePicture, OneRowDrawsNothing) {
  PictureFixture f;
  // Only the slice row is left. It is still marked visible and the boreholes are still set, yet
  // not one coloured pixel may appear, the colour bar included.
  f.scene.Rows.resize(1);
  const QImage image = RenderScene(f.picture);
  EXPECT_EQ(CountColoured(image, image.rect()), 0);
}

// The Z axis's depth coordinate reads as elevations on a linear axis (the ground of a
// hill line at 105.9 m is drawn at -105.9), as depths on a logarithmic one.
TEST(ScenePicture, ZLabelsAreElevationsOnALinearAxis) {
  const std::array<double, 2> hill = ZRangeLabels(platform::Axis3D{-105.9, -95.9, false, true});
  EXPECT_DOUBLE_EQ(hill[0], 105.9);
  EXPECT_DOUBLE_EQ(hill[1], 95.9);
  const std::array<double, 2> flat = ZRangeLabels(platform::Axis3D{0, 40, false, true});
  // Negating 0.0 gives -0.0, which compares equal to 0, so the sign bit has to be tested by
  // itself.
  EXPECT_FALSE(std::signbit(flat[0]));  // "0", not "-0"
  EXPECT_DOUBLE_EQ(flat[1], -40);
  const std::array<double, 2> log = ZRangeLabels(platform::Axis3D{0.5, 40, true, true});
  EXPECT_DOUBLE_EQ(log[0], 0.5);
  EXPECT_DOUBLE_EQ(log[1], 40);
}

// The page as the user drives it: wheel, right drags in and outside the colour bar,
// the rotation timer.
TEST(View3DPage, MouseWheelAndRotation) {
  PictureFixture f;
  f.scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
  TView3DPage page(f.scene);
  EXPECT_EQ(page.GLHost, nullptr);  // no OpenGL offscreen: the page paints the scene itself
  page.resize(640, 480);
  page.show();
  const QImage shown = page.grab().toImage();
  EXPECT_GT(CountColoured(shown, QRect(150, 100, 340, 300)), 10000);

  const int zoom = page.View.Zoom;
  // An angle of 120 is one notch of an ordinary wheel, and one notch adds 2 to the zoom.
  QWheelEvent up(QPointF(300, 200), page.mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 120),
                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&page, &up);
  EXPECT_EQ(page.View.Zoom, zoom + 2);

  const QRect bar = page.ColorBarRect;
  QTest::mousePress(&page, Qt::RightButton, {}, QPoint(30, 50));
  // A move event names no button of its own; the held right button goes in the next argument,
  // which is what makes this a drag. It runs from (30, 50) to (40, 57), hence the shift by 10 and
  // 7.
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 57), page.mapToGlobal(QPointF(40, 57)),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&page, &move);
  QTest::mouseRelease(&page, Qt::RightButton, {}, QPoint(40, 57));
  EXPECT_EQ(page.ColorBarRect, bar.translated(10, 7));
  EXPECT_EQ(page.View.HorzOffset, 0);

  // This press lies outside the bar, so the same gesture moves the view by 5 and -10 and leaves
  // the bar where it was.
  QTest::mousePress(&page, Qt::RightButton, {}, QPoint(300, 300));
  QMouseEvent pan(QEvent::MouseMove, QPointF(305, 290), page.mapToGlobal(QPointF(305, 290)),
                  Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&page, &pan);
  QTest::mouseRelease(&page, Qt::RightButton, {}, QPoint(305, 290));
  EXPECT_EQ(page.View.HorzOffset, 5);
  EXPECT_EQ(page.View.VertOffset, -10);
  EXPECT_EQ(page.ColorBarRect, bar.translated(10, 7));

  const int rotation = page.View.Rotation;
  // Calls the timer's handler directly instead of waiting. 90 ticks must end on the starting
  // angle, as a step of 4 degrees does after 360.
  for (int i = 0; i < 90; ++i) page.Timer2Timer();
  EXPECT_EQ(page.View.Rotation, rotation);
  page.Rotateplot1Click();
  EXPECT_TRUE(page.Timer2.isActive());
  page.Rotateplot1Click();
  EXPECT_FALSE(page.Timer2.isActive());
}

TEST(View3DPage, TransparencyWindowEditsTheCurve) {
  PictureFixture f;
  f.scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
  TView3DPage page(f.scene);
  const auto window = page.PrepareTransparency();
  ASSERT_EQ(window->Series1->Count(), 20);
  ASSERT_EQ(window->Series2->Count(), 20);
  EXPECT_NEAR(page.OpacityCurve[19].x, 1000, 1e-6);
  int counted = 0;
  for (int i = 0; i < 20; ++i) counted += static_cast<int>(window->Series1->Y(i));
  // The two sections bring 54 nodes each, 108 together; the remainder belongs to the slice in row
  // 0.
  int nodes = 0;
  for (const fdata& r : f.scene.Rows) nodes += static_cast<int>(r.Nodes.size());
  // Every drawn node, the slice's points included but not its placeholder and the
  // enclosing triangle's corners.
  EXPECT_EQ(counted, nodes - 4);

  // The modifiers are read at the press and govern the drags after it. With Ctrl, dragging point
  // 10 to 20 also sets the points after it, up to 19, while point 9 stays at 100. This overrides
  // the earlier drag of point 12.
  window->Chart1MouseDown(Qt::LeftButton, Qt::ControlModifier, 0);
  window->ChartTool1DragPoint(12, 140);
  window->ChartTool1DragPoint(10, 20);
  for (int i = 10; i < 20; ++i) EXPECT_DOUBLE_EQ(page.OpacityCurve[i].y, 20) << i;
  EXPECT_DOUBLE_EQ(window->Series2->Y(15), 20);
  EXPECT_DOUBLE_EQ(page.OpacityCurve[9].y, 100);
  // With Shift held the right button leaves the curve alone; without it, the same press sets the
  // opacity to 50.
  window->Chart1MouseDown(Qt::RightButton, Qt::ShiftModifier, 50);
  EXPECT_DOUBLE_EQ(page.OpacityCurve[0].y, 100);
  window->Chart1MouseDown(Qt::RightButton, Qt::NoModifier, 50);
  EXPECT_DOUBLE_EQ(page.OpacityCurve[0].y, 50);
  EXPECT_DOUBLE_EQ(window->Series2->Y(0), 50);
  window->Chart1MouseDown(Qt::LeftButton, Qt::NoModifier, 0);
  window->ChartTool1DragPoint(0, 90);
  ASSERT_TRUE(platform::SaveChartImage(
      *window->Chart1, QString::fromStdString(Png("3d-opacity-window.png")), QSize(546, 332)));
}

TEST(View3DPage, ScaleControls) {
  PictureFixture f;
  f.scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
  TView3DPage page(f.scene);
  page.View.Width = page.View.Height = 400;
  TView3DScales scales(page);
  // Kept so that the last check can show that switching individual scales off restores the length
  // exactly.
  const int plainLeft = page.CurrentAxes().Left.Length;
  QTest::mouseClick(scales.SpeedButton10, Qt::LeftButton);
  EXPECT_TRUE(page.IndividualScales);
  EXPECT_TRUE(scales.TrackBars[0]->isEnabled());
  // The slider's bottom stands for a factor of 0.1 and its position 50 for 1.
  scales.TrackBars[0]->setValue(0);
  EXPECT_EQ(scales.Edit2->text(), "0.1:1:1");
  // At 1:1:1 one unit of Z is as long as one of X: 40 of 100 on a 200 pixel X axis.
  scales.TrackBars[0]->setValue(50);
  EXPECT_EQ(page.CurrentAxes().Left.Length, 80);
  scales.Edit2->setFocus();
  scales.Edit2->clear();
  QTest::keyClicks(scales.Edit2, "2:1:0");
  EXPECT_DOUBLE_EQ(page.Scales.X, 2);
  EXPECT_DOUBLE_EQ(page.Scales.Y, 1);
  // A typed 0 is raised to 0.01, so the Z axis keeps some length.
  EXPECT_DOUBLE_EQ(page.Scales.Z, 0.01);
  QTest::mouseClick(scales.SpeedButton10, Qt::LeftButton);
  EXPECT_FALSE(page.IndividualScales);
  EXPECT_EQ(page.CurrentAxes().Left.Length, plainLeft);
}

TEST(View3DPage, OptionsDialogSetsTheViewOnOkOnly) {
  platform::View3D view;
  {
    // The rejected dialog is also destroyed before the check, so neither closing nor destroying it
    // may write to the view.
    TView3DOptions options(view);
    options.Rotation->setValue(120);
    options.reject();
  }
  EXPECT_EQ(view.Rotation, 0);
  TView3DOptions options(view);
  options.Rotation->setValue(120);
  options.Elevation->setValue(-30);
  options.Zoom->setValue(0);  // below the range: 1
  options.accept();
  EXPECT_EQ(view.Rotation, 120);
  EXPECT_EQ(view.Elevation, -30);
  EXPECT_EQ(view.Zoom, 1);
}

}  // namespace
}  // namespace qv
