// The main window's "3D fence diagram" drawn through OpenGL, run on a virtual X display
// with Mesa's software renderer.

#include "platform/tests/test_paths.h"
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/tests/view3d_pixels.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "platform/ui/gl_render.h"
#include "viewer3d/ui/scene_gl.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/view3d_page.h"

namespace qv {
namespace {

// The page "3D View" as the user sees it (the OpenGL host's picture), and the same view
// drawn into a framebuffer.
struct SeenThroughOpenGL {
  bool hosted = false;
  QImage shown;
  QImage framebuffer;
  QRect colorBar;
};
SeenThroughOpenGL seenGL;

void LookAtTheViewThroughOpenGL(Tsect3dfrm& viewer) {
  viewer.resize(900, 700);
  viewer.show();
  viewer.PageControl1->setCurrentWidget(viewer.PageControl1->widget(1));
  QTest::qWait(100);
  TView3DPage& page = *viewer.View3DPage;
  seenGL.hosted = page.GLHost != nullptr;
  seenGL.colorBar = page.ColorBarRect;
  if (page.GLHost) seenGL.shown = page.GLHost->grabFramebuffer();
  const ScenePicture picture = page.Picture();
  seenGL.framebuffer = platform::RenderWithOpenGL(QSize(picture.View.Width, picture.View.Height),
                                                  [&](QPainter& p) { DrawSceneGL(p, picture); });
  viewer.hide();
}

class FenceOpenGL : public testing::MainFormTest {
 protected:
  void SetUp() override {
    seenGL = SeenThroughOpenGL{};
    saved_ = TViewer3DMenus::RunViewer;
    TViewer3DMenus::RunViewer = &LookAtTheViewThroughOpenGL;
  }
  void TearDown() override {
    TViewer3DMenus::RunViewer = saved_;
    MainFormTest::TearDown();
  }
  void (*saved_)(Tsect3dfrm&) = nullptr;
};

// The hill line, inverted, stands in the 3D view at its elevations on the OpenGL path too.
TEST_F(FenceOpenGL, TheHillLineIsDrawnThroughOpenGL) {
  if (!platform::OpenGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(20000));
  form->inversion.IterNumb = 2;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  ASSERT_TRUE(messages.Messages().empty());
  form->findChild<QAction*>("N3Dsections1")->trigger();

  ASSERT_TRUE(seenGL.hosted);
  ASSERT_FALSE(seenGL.shown.isNull());
  ASSERT_FALSE(seenGL.framebuffer.isNull());
  EXPECT_TRUE(seenGL.shown.save(QString(QV_BINARY_DIR) + "/mainwindow_viewer3d_hill_gl.png"));
  EXPECT_TRUE(
      seenGL.framebuffer.save(QString(QV_BINARY_DIR) + "/mainwindow_viewer3d_hill_fbo.png"));
  EXPECT_GT(testing::View3DSectionPixels(seenGL.shown, seenGL.colorBar), 5000);
  EXPECT_GT(testing::View3DSectionPixels(seenGL.framebuffer, seenGL.colorBar), 5000);
}

}  // namespace
}  // namespace qv
