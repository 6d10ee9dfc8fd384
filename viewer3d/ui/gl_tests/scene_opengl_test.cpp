// The 3D view through OpenGL, run on a virtual X display with Mesa's software renderer.

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "platform/ui/gl_render.h"
#include "sections/grad_palette.h"
#include "viewer3d/scene_draw_lists.h"
#include "viewer3d/ui/scene_gl.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/viewer_slice.h"

namespace qv {
namespace {

// Builds a vertical mesh of 9 x 6 nodes from the surface down to 40, stored row by row from the
// top. Its values run evenly on a log scale from 3 at the first node to 1000 at the last.
fdata Section(double x0, double y0, double x1, double y1) {
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  row.Line = {{x0, y0}, {x1, y1}};
  constexpr int nx = 9, nz = 6;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double t = ix / (nx - 1.0), d = iz / (nz - 1.0);
      // The weights 0.6 along the line and 0.4 down add up to 1, so t = d = 0 gives 3 and t = d =
      // 1 gives 1000; the middle, t = d = 0.5, gives the geometric mean of about 55.
      const double v =
          std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * (0.6 * t + 0.4 * d));
      row.Nodes.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 40 * d, 0.0, 40 * d, v});
    }
  for (int iz = 0; iz + 1 < nz; ++iz)
    for (int ix = 0; ix + 1 < nx; ++ix) {
      // Node (ix, iz) has index iz * 9 + ix, so the first cell is 0, 1, 10, 9 around its edge and
      // the last starts at 43.
      const int a = iz * nx + ix;
      row.Cells.push_back({a, a + 1, a + nx + 1, a + nx});
    }
  row.CellVisible.assign(row.Cells.size(), true);
  row.Corners = {row.Nodes.front(), row.Nodes.back()};
  return row;
}

// Two crossing sections, the slice at 25 and a lithological column.
struct GLScene {
  ViewerScene scene;
  DynArray<carotagedata> holes;
  GLScene() {
    // Row 0 is left empty for BuildSlice to fill from the two sections after it.
    scene.Rows = {fdata{}, Section(0, 50, 100, 50), Section(50, 0, 50, 100)};
    SliceSettings slice;
    slice.DepthText = "25";
    // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(BuildSlice(scene, slice, 0));
    scene.Rows[0].Visible = true;
    scene.Rows[0].ParamHigh = 0;
    scene.ParamIsLog[0] = true;
    // The limits match the value range that Section produces, so the sections use the whole
    // palette.
    scene.ColorLimits[0] = ColorLimit{3, 1000};
    scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
    carotagedata column;
    column.displayKind = 2;
    column.columnWidth = 4;
    column.x = 25;
    column.y = 75;
    column.z = 0;
    // A layer takes two entries, its top and its bottom: 0 to 15 and 15 to 40. The colours have
    // one entry per curve point, so a layer's colour stands twice.
    column.curve = arofcomplexM::FromVector({{0, 0}, {15, 0}, {15, 0}, {40, 0}});
    column.layerColors = arofintM::FromVector({0x00C0FF, 0x00C0FF, 0x30A030, 0x30A030});
    holes = DynArray<carotagedata>{column};
  }
};

// Counts samples that are clearly not grey, looking at every second pixel both ways. A 640 x 480
// picture has 76800 samples, so the 3000 the tests ask for is about 4 percent.
int Coloured(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 40;
    }
  return n;
}

QString Png(const char* name) {
  return QString::fromStdString((std::filesystem::path(QV_BINARY_DIR) / name).string());
}

TEST(SceneOpenGL, FramebufferPicturesOfTheScene) {
  if (!platform::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  GLScene g;
  TView3DPage page(g.scene);
  page.Boreholes = &g.holes;
  page.View.Width = 640;
  page.View.Height = 480;
  ScenePicture picture = page.Picture();
  // DrawScene is the painter's own way of drawing, here on an OpenGL framebuffer; DrawSceneGL is
  // tested further down.
  const QImage opaque =
      platform::RenderWithOpenGL(QSize(640, 480), [&](QPainter& p) { DrawScene(p, picture); });
  ASSERT_FALSE(opaque.isNull());
  ASSERT_TRUE(opaque.save(Png("3d-scene-gl.png")));
  EXPECT_GT(Coloured(opaque), 3000);
  // High values see-through: the sections' far parts lighten where they are.
  for (int i = 10; i < 20; ++i) picture.OpacityCurve[i].y = 15;
  // Spreads the 20 curve points evenly on a log scale, from 3 at i = 0 to 1000 at i = 19. The
  // points lowered to 15 begin at i = 10, a value of about 64.
  for (int i = 0; i < 20; ++i)
    picture.OpacityCurve[i].x =
        std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * i / 19.0);
  const QImage clear =
      platform::RenderWithOpenGL(QSize(640, 480), [&](QPainter& p) { DrawScene(p, picture); });
  ASSERT_TRUE(clear.save(Png("3d-transparent-gl.png")));
  // Counts samples that became more than 30 grey levels lighter than in the opaque picture. It
  // starts at x = 80 to leave out the colour bar.
  int lighter = 0;
  for (int y = 0; y < 480; y += 2)
    for (int x = 80; x < 640; x += 2)
      lighter += qGray(clear.pixel(x, y)) > qGray(opaque.pixel(x, y)) + 30;
  EXPECT_GT(lighter, 500);
}

// A vertical section of `nx` - 1 big cells (one by default: the two sections' faces cross
// each other) along the plan line (x0, y0) .. (x1, y1), down
// to 40, every node of value `value`.
fdata FlatSection(double x0, double y0, double x1, double y1, double value, int nx = 2) {
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  row.Line = {{x0, y0}, {x1, y1}};
  // The top row of nodes comes first, then the bottom row at 40. `nx` has to be at least 2,
  // because the position along the line divides by nx - 1.
  for (int iz = 0; iz < 2; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double t = ix / (nx - 1.0);
      row.Nodes.push_back(
          {x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 40.0 * iz, 0.0, 40.0 * iz, value});
    }
  // With nx = 2 this gives the single face 0, 1, 3, 2; the node below ix has the index ix + nx.
  for (int ix = 0; ix + 1 < nx; ++ix) row.Cells.push_back({ix, ix + 1, ix + 1 + nx, ix + nx});
  row.CellVisible.assign(row.Cells.size(), true);
  row.Corners = {row.Nodes.front(), row.Nodes.back()};
  return row;
}

// Where each of two sections covers the view and how near it is there (1 / w, larger is
// nearer; 0 where it does not cover), by a depth test of its own on the view's projection.
struct Coverage {
  // One value per pixel, stored row by row as y * width + x; index 0 is the first section and 1
  // the second.
  std::vector<double> near[2];
};

// Projects the scene's faces with the picture's own view, splits them into fans of triangles and
// fills those pixel by pixel. This gives the expected visibility without using the depth buffer
// under test.
Coverage Rasterise(const ScenePicture& picture, size_t facesOfFirst) {
  const SceneDrawLists lists = BuildDrawLists(*picture.Scene, picture.Axes);
  const platform::Frame3D frame = SceneFrame(picture.Axes);
  const int w = picture.View.Width, h = picture.View.Height;
  Coverage c;
  for (auto& n : c.near) n.assign(static_cast<size_t>(w * h), 0.0);
  for (size_t f = 0; f < lists.SceneFaces.size(); ++f) {
    std::vector<platform::ScreenPoint> q;
    for (int k : lists.SceneFaces[f].Vertices) {
      const SceneVertex& v = lists.SceneVertices[static_cast<size_t>(k)];
      q.push_back(platform::Project(picture.View, frame, v.x, v.y, v.z));
    }
    // Faces before `facesOfFirst` are counted as the first section's, so the draw lists have to
    // hold that section's faces first.
    std::vector<double>& near = c.near[f < facesOfFirst ? 0 : 1];
    for (size_t t = 1; t + 1 < q.size(); ++t) {
      const platform::ScreenPoint& a = q[0];
      const platform::ScreenPoint& b = q[t];
      const platform::ScreenPoint& d = q[t + 1];
      // Twice the signed area. The weights below are divided by it with its sign, so both turning
      // directions work; a triangle seen edge-on has none and is skipped.
      const double area = (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y);
      if (std::fabs(area) < 1e-9) continue;
      // The triangle's bounding box, cut to the picture so that the index y * w + x stays inside
      // the arrays.
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
      const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
      const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const double px = x + 0.5, py = y + 0.5;
          // l1, l2 and l0 are the weights of b, d and a at the pixel's centre; a negative one
          // means that the centre is outside the triangle.
          const double l1 = ((px - a.x) * (d.y - a.y) - (d.x - a.x) * (py - a.y)) / area;
          const double l2 = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
          const double l0 = 1.0 - l1 - l2;
          if (l0 < 0 || l1 < 0 || l2 < 0) continue;
          // 1 / w changes linearly across the screen, w itself does not. Midway between w = 100
          // and w = 200 it is 0.0075, which means a w of about 133 and not 150.
          const double inverse = l0 / a.w + l1 / b.w + l2 / d.w;
          double& cell = near[static_cast<size_t>(y * w + x)];
          cell = std::max(cell, inverse);
        }
    }
  }
  return c;
}

double Distance(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

// Two sections crossing at (50, 50), each one big face of one value: at every pixel
// where both lie behind each other, the nearer one shows, seen from either side.
TEST(SceneOpenGL, AtTheCrossingTheNearerFaceShowsFromBothSides) {
  if (!platform::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  ViewerScene scene;
  // The values 10 and 90 on a linear scale from 0 to 100 lie far apart in the palette, so a
  // pixel's colour tells which section it shows.
  scene.Rows = {fdata{}, FlatSection(0, 50, 100, 50, 10), FlatSection(50, 0, 50, 100, 90)};
  scene.ParamIsLog[0] = false;
  scene.ColorLimits[0] = ColorLimit{0, 100};
  scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
  TView3DPage page(scene);
  // The two angles are half a turn apart, so the section that is nearer on one side of the
  // crossing is the farther one in the second view.
  for (const int rotation : {35, 215}) {
    SCOPED_TRACE(rotation);
    page.View.Width = 640;
    page.View.Height = 480;
    page.View.Rotation = rotation;
    const ScenePicture picture = page.Picture();
    const QImage image =
        platform::RenderWithOpenGL(QSize(640, 480), [&](QPainter& p) { DrawSceneGL(p, picture); });
    ASSERT_FALSE(image.isNull());
    ASSERT_TRUE(image.save(Png(rotation == 35 ? "3d-crossing-gl.png" : "3d-crossing-gl-back.png")));
    const Coverage c = Rasterise(picture, scene.Rows[1].Cells.size());
    const int w = 640, h = 480;
    auto at = [&](int k, int x, int y) { return c.near[k][static_cast<size_t>(y * w + x)]; };
    // A pixel well inside a section's cover, and whether the other covers it as well.
    auto inside = [&](int k, int x, int y) {
      // The 5 x 5 block around the pixel must be covered, which keeps blended edge pixels out.
      // Callers stay 2 pixels away from the border so that the block lies within the picture.
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (at(k, x + dx, y + dy) == 0) return false;
      return true;
    };
    // The two sections' colours as drawn where only one of them lies.
    double sum[2][3] = {}, count[2] = {};
    for (int y = 2; y < h - 2; ++y)
      for (int x = 2; x < w - 2; ++x)
        for (int k = 0; k < 2; ++k)
          if (inside(k, x, y) && at(1 - k, x, y) == 0 && x > 80) {  // clear of the colour bar
            const QColor q = image.pixelColor(x, y);
            sum[k][0] += q.red(), sum[k][1] += q.green(), sum[k][2] += q.blue();
            ++count[k];
          }
    // Enough samples for a meaningful average, and no division by zero below.
    ASSERT_GT(count[0], 100);
    ASSERT_GT(count[1], 100);
    QColor colour[2];
    for (int k = 0; k < 2; ++k)
      colour[k] =
          QColor(static_cast<int>(sum[k][0] / count[k]), static_cast<int>(sum[k][1] / count[k]),
                 static_cast<int>(sum[k][2] / count[k]));
    // The check below assigns a pixel to the closer of the two colours, which needs them well
    // apart.
    ASSERT_GT(Distance(colour[0], colour[1]), 60);
    int checked[2] = {0, 0}, wrong = 0;
    for (int y = 2; y < h - 2; ++y)
      for (int x = 82; x < w - 2; ++x) {
        if (!inside(0, x, y) || !inside(1, x, y)) continue;
        const double a = at(0, x, y), b = at(1, x, y);
        // Where the two distances differ by less than 0.2 percent, rounding could decide which
        // face shows.
        if (std::fabs(a - b) < 0.002 * std::max(a, b)) continue;  // on the crossing line
        const int nearer = a > b ? 0 : 1;
        ++checked[nearer];
        const QColor q = image.pixelColor(x, y);
        // Adds one when the pixel is closer to the farther section's colour. Comparing the two
        // distances tolerates small shifts in colour that an exact match would not.
        wrong += Distance(q, colour[nearer]) > Distance(q, colour[1 - nearer]);
      }
    // Both sections have to be the nearer one somewhere; otherwise drawing one of them entirely
    // over the other could pass.
    EXPECT_GT(checked[0], 100);
    EXPECT_GT(checked[1], 100);
    EXPECT_EQ(wrong, 0) << "of " << checked[0] + checked[1];
  }
}

TEST(SceneOpenGL, PageShowsTheSceneThroughItsHost) {
  if (!platform::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  GLScene g;
  TView3DPage page(g.scene);
  ASSERT_NE(page.GLHost, nullptr);
  page.resize(640, 480);
  page.show();
  // The host can only be expected to have painted once the window is exposed; the wait after it
  // lets the event loop deliver the paint.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTest::qWait(50);
  EXPECT_EQ(page.GLHost->size(), QSize(640, 480));
  const QImage first = page.GLHost->grabFramebuffer();
  EXPECT_GT(Coloured(first), 3000);
  // A turn of the view through the page reaches the host's picture.
  page.View.Rotate(90);
  // update() only queues a repaint, so the event loop has to run before the second grab.
  page.update();
  QTest::qWait(50);
  EXPECT_NE(page.GLHost->grabFramebuffer(), first);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Widgets need an application object, so it is made before the tests run and after Google Test
  // has taken its own options out of argv.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
