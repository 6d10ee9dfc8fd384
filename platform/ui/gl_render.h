#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <QSize>
#include <functional>

class QPainter;

// OpenGL for the 3D view where the display has it: a check that a context can be made,
// pictures painted into a framebuffer object on an offscreen surface, and a widget that
// paints its scene through OpenGL. On the offscreen and minimal platforms, and wherever no
// driver answers, there is no OpenGL and callers paint with QPainter on plain widgets.

namespace qv::platform {

// Whether an OpenGL context can be made and made current here (tested once per run).
bool OpenGLAvailable();

// `paint` drawn with a painter on an OpenGL framebuffer of `size` (with a depth buffer)
// and read back; a null picture when there is no OpenGL.
QImage RenderWithOpenGL(const QSize& size, const std::function<void(QPainter&)>& paint);

// The OpenGL host of a scene: every repaint calls `Paint` with a painter on the OpenGL
// paint engine over the whole widget, whose framebuffer has a depth buffer for the
// scene's native drawing. Mouse events pass to the parent, which drives the
// view.
class GLSceneHost : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit GLSceneHost(QWidget* parent = nullptr);

  std::function<void(QPainter& painter, const QSize& size)> Paint;

 protected:
  void paintGL() override;
};

}  // namespace qv::platform
