/*
 * Tests once whether an OpenGL context works, then paints pictures through a short-lived context
 * of their own or widgets through theirs. Each offscreen picture makes its surface, context and
 * framebuffer anew and drops them before returning.
 */
#include "platform/ui/gl_render.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QSurfaceFormat>
#include <algorithm>
#include <memory>

namespace qv::platform {

namespace {

// A context current on an offscreen surface, released and destroyed with it.
struct OffscreenContext {
  // Declared before the context, so it is destroyed after it.
  QOffscreenSurface surface;
  QOpenGLContext context;

  bool Make() {
    surface.create();
    if (!surface.isValid() || !context.create()) return false;
    return context.makeCurrent(&surface);
  }
  ~OffscreenContext() {
    if (QOpenGLContext::currentContext() == &context) context.doneCurrent();
  }
};

bool PlatformMayHaveOpenGL() {
  // The name is checked first, so that on these platforms no surface or context is tried at all.
  const QString name = QGuiApplication::platformName();
  return !name.isEmpty() && name != "offscreen" && name != "minimal";
}

}  // namespace

bool OpenGLAvailable() {
  static const bool available = [] {
    if (!PlatformMayHaveOpenGL()) return false;
    OffscreenContext gl;
    return gl.Make();
  }();
  return available;
}

QImage RenderWithOpenGL(const QSize& size, const std::function<void(QPainter&)>& paint) {
  if (!OpenGLAvailable() || size.isEmpty()) return {};
  OffscreenContext gl;
  if (!gl.Make()) return {};
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setSamples(4);
  // Created after `gl`, so on an early return it is also freed while the context is current.
  auto fbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
  if (!fbo->isValid() || !fbo->bind()) return {};
  {
    // The painter must end before the read-back, so that its drawing has reached the framebuffer.
    QOpenGLPaintDevice device(size);
    QPainter painter(&device);
    paint(painter);
  }
  QImage picture = fbo->toImage();
  fbo->release();
  fbo.reset();  // while the context is still current
  return picture;
}

GLSceneHost::GLSceneHost(QWidget* parent) : QOpenGLWidget(parent) {
  // The scene's faces are drawn with a depth buffer.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  // Raises a smaller or unset depth to 24 bits and keeps a larger one: -1 gives 24, 32 stays 32.
  format.setDepthBufferSize(std::max(format.depthBufferSize(), 24));
  setFormat(format);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void GLSceneHost::paintGL() {
  QPainter painter(this);
  // Without a `Paint` function the scene is simply left undrawn.
  if (Paint) Paint(painter, size());
}

}  // namespace qv::platform
