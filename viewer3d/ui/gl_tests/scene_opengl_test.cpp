// The 3D view through OpenGL, run on a virtual X display with Mesa's software renderer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "platform/ui/gl_render.h"
#include "sections/grad_palette.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/viewer_slice.h"

namespace qv {
namespace {

fdata Section(double x0, double y0, double x1, double y1) {
  fdata row;
  row.Visible = true;
  row.ParamHigh = 0;
  row.Line = {{x0, y0}, {x1, y1}};
  constexpr int nx = 9, nz = 6;
  for (int iz = 0; iz < nz; ++iz)
    for (int ix = 0; ix < nx; ++ix) {
      const double t = ix / (nx - 1.0), d = iz / (nz - 1.0);
      const double v =
          std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * (0.6 * t + 0.4 * d));
      row.Nodes.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 40 * d, 0.0, 40 * d, v});
    }
  for (int iz = 0; iz + 1 < nz; ++iz)
    for (int ix = 0; ix + 1 < nx; ++ix) {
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
    scene.Rows = {fdata{}, Section(0, 50, 100, 50), Section(50, 0, 50, 100)};
    SliceSettings slice;
    slice.DepthText = "25";
    EXPECT_TRUE(BuildSlice(scene, slice, 0));
    scene.Rows[0].Visible = true;
    scene.Rows[0].ParamHigh = 0;
    scene.ParamIsLog[0] = true;
    scene.ColorLimits[0] = ColorLimit{3, 1000};
    scene.Extents = SceneExtents{0, 100, 0, 100, 0, 40};
    carotagedata column;
    column.displayKind = 2;
    column.columnWidth = 4;
    column.x = 25;
    column.y = 75;
    column.z = 0;
    column.curve = arofcomplexM::FromVector({{0, 0}, {15, 0}, {15, 0}, {40, 0}});
    column.layerColors = arofintM::FromVector({0x00C0FF, 0x00C0FF, 0x30A030, 0x30A030});
    holes = DynArray<carotagedata>{column};
  }
};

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
  const QImage opaque =
      platform::RenderWithOpenGL(QSize(640, 480), [&](QPainter& p) { DrawScene(p, picture); });
  ASSERT_FALSE(opaque.isNull());
  ASSERT_TRUE(opaque.save(Png("3d-scene-gl.png")));
  EXPECT_GT(Coloured(opaque), 3000);
  // High values see-through: the sections' far parts lighten where they are.
  for (int i = 10; i < 20; ++i) picture.OpacityCurve[i].y = 15;
  for (int i = 0; i < 20; ++i)
    picture.OpacityCurve[i].x =
        std::exp(std::log(3.0) + (std::log(1000.0) - std::log(3.0)) * i / 19.0);
  const QImage clear =
      platform::RenderWithOpenGL(QSize(640, 480), [&](QPainter& p) { DrawScene(p, picture); });
  ASSERT_TRUE(clear.save(Png("3d-transparent-gl.png")));
  int lighter = 0;
  for (int y = 0; y < 480; y += 2)
    for (int x = 80; x < 640; x += 2)
      lighter += qGray(clear.pixel(x, y)) > qGray(opaque.pixel(x, y)) + 30;
  EXPECT_GT(lighter, 500);
}

TEST(SceneOpenGL, PageShowsTheSceneThroughItsHost) {
  if (!platform::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  GLScene g;
  TView3DPage page(g.scene);
  ASSERT_NE(page.GLHost, nullptr);
  page.resize(640, 480);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  QTest::qWait(50);
  EXPECT_EQ(page.GLHost->size(), QSize(640, 480));
  const QImage first = page.GLHost->grabFramebuffer();
  EXPECT_GT(Coloured(first), 3000);
  // A turn of the view through the page reaches the host's picture.
  page.View.Rotate(90);
  page.update();
  QTest::qWait(50);
  EXPECT_NE(page.GLHost->grabFramebuffer(), first);
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
