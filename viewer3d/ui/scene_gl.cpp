/*
 * Draws the 3D scene with shaders inside a running QPainter, and leaves the whole scene to
 * DrawScene where no context or program is available. Rows and boreholes are first projected on
 * the CPU with the view's own projection, which also collects the depth range. The points then
 * become clip coordinates in three vertex lists: opaque triangles, lines and see-through
 * triangles. These are drawn in that order between beginNativePainting and endNativePainting, with
 * a depth buffer deciding what is in front. The painter adds the background before and the colour
 * bar after.
 */
#include "viewer3d/ui/scene_gl.h"

#include <QColor>
#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QOpenGLVertexArrayObject>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "viewer3d/scene_boreholes.h"
#include "viewer3d/ui/scene_painter.h"

namespace qv {

namespace {

// Every vertex carries its place in clip coordinates (the view's own projection), a
// colour and, for the faces of the rows, its coordinate in the palette (-1: the colour
// alone).
const char* const kVertexShader = R"(
attribute vec4 position;
attribute vec4 colour;
attribute float coordinate;
varying vec4 shade;
varying float along;
void main() {
  gl_Position = position;
  shade = colour;
  along = coordinate;
}
)";

// A negative coordinate selects the vertex colour alone. Otherwise the palette colour is
// multiplied by it, which brings in the light and the opacity. The palette is one pixel high, so
// 0.5 reads the middle of its row. OpenGL ES has no default float precision in fragment shaders,
// hence the first lines.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D palette;
varying vec4 shade;
varying float along;
void main() {
  if (along < 0.0)
    gl_FragColor = shade;
  else
    gl_FragColor = texture2D(palette, vec2(along, 0.5)) * shade;
}
)";

// Nine floats in a row, uploaded as they are; Draw tells OpenGL the offsets of the three fields,
// so a new field needs an attribute there.
struct GLVertex {
  float position[4];
  float colour[4];
  float coordinate;
};

// The linked program of a context, made once and freed with the context; none where the
// shaders do not build.
QOpenGLShaderProgram* ProgramOf(QOpenGLContext* context) {
  static std::map<QOpenGLContext*, std::unique_ptr<QOpenGLShaderProgram>> programs;
  // A failed build is stored as a null pointer, so it is found here and not tried again at every
  // repaint.
  if (const auto it = programs.find(context); it != programs.end()) return it->second.get();
  auto program = std::make_unique<QOpenGLShaderProgram>();
  const bool built = program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) &&
                     program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) &&
                     program->link();
  if (!built) program.reset();
  // The signal comes while the context still exists, so its program can be freed properly.
  // Removing the entry also matters because a later context may get the same address.
  QObject::connect(context, &QOpenGLContext::aboutToBeDestroyed,
                   [context] { programs.erase(context); });
  return programs.emplace(context, std::move(program)).first->second.get();
}

// How the view's depth of a point becomes the depth buffer's: for a perspective an
// affine function of 1 / w (which the rasteriser interpolates exactly across a face),
// else of the depth itself; nearer is smaller.
class DepthMap {
 public:
  // All points have to be added before Finish, and Finish has to run before Clip; a point left out
  // could fall outside the depth range and be cut off.
  void Add(const platform::ScreenPoint& s) {
    wMin_ = std::min(wMin_, s.w);
    wMax_ = std::max(wMax_, s.w);
    dMin_ = std::min(dMin_, s.depth);
    dMax_ = std::max(dMax_, s.depth);
  }
  void Finish() {
    // In a parallel view w is the same everywhere. With no points added the test is false too, so
    // the division below is not reached.
    perspective_ = wMax_ - wMin_ > 1e-9 * wMax_;
    if (perspective_) {
      // Maps the nearest point to -0.99 and the farthest to 0.99. For w from 100 to 200, b is 1.98
      // / 0.005 = 396 and a is 0.99 + 1.98 = 2.97; w = 100 then gives 2.97 - 3.96 = -0.99.
      b_ = kSpan / (1.0 / wMin_ - 1.0 / wMax_);
      a_ = kEdge + b_ / wMax_;
    }
  }
  // The clip coordinates of `s` on a view of `width` x `height` pixels.
  void Clip(const platform::ScreenPoint& s, double width, double height, float out[4]) const {
    // Pixels become the range -1 to 1: on a width of 640, x = 320 gives 0. y is turned over, since
    // pixel rows grow downwards and clip coordinates upwards.
    const double x = 2.0 * s.x / width - 1.0;
    const double y = 1.0 - 2.0 * s.y / height;
    double z = 0.0, w = 1.0;
    if (perspective_) {
      w = s.w;
      z = a_ - b_ / w;
    } else if (dMax_ > dMin_) {
      z = -kEdge + kSpan * (s.depth - dMin_) / (dMax_ - dMin_);
    }
    // OpenGL divides by w again, so x, y and z are multiplied by it here. The real w also makes
    // colours and palette coordinates interpolate correctly in perspective.
    out[0] = static_cast<float>(x * w);
    out[1] = static_cast<float>(y * w);
    out[2] = static_cast<float>(z * w);
    out[3] = static_cast<float>(w);
  }

 private:
  static constexpr double kEdge = 0.99;  // the scene stays inside the depth range
  static constexpr double kSpan = 2 * kEdge;
  // The starting values are reversed extremes, so the first point sets both ends.
  double wMin_ = 1e300, wMax_ = -1e300, dMin_ = 1e300, dMax_ = -1e300;
  bool perspective_ = false;
  double a_ = 0.0, b_ = 0.0;
};

void SetColour(GLVertex& v, double r, double g, double b, double a) {
  v.colour[0] = static_cast<float>(r);
  v.colour[1] = static_cast<float>(g);
  v.colour[2] = static_cast<float>(b);
  v.colour[3] = static_cast<float>(a);
}

void SetRgb(GLVertex& v, std::int32_t rgb, double light) {
  // Red is in the lowest byte: 0x00C0FF gives red 255, green 192 and blue 0.
  SetColour(v, (rgb & 0xFF) / 255.0 * light, ((rgb >> 8) & 0xFF) / 255.0 * light,
            ((rgb >> 16) & 0xFF) / 255.0 * light, 1.0);
}

// A polygon as a fan of triangles.
void AddFan(std::vector<GLVertex>& out, const std::vector<GLVertex>& corners) {
  // Four corners give the triangles 0, 1, 2 and 0, 2, 3; fewer than three corners give nothing. A
  // fan from corner 0 is right for convex polygons.
  for (size_t k = 1; k + 1 < corners.size(); ++k) {
    out.push_back(corners[0]);
    out.push_back(corners[k]);
    out.push_back(corners[k + 1]);
  }
}

QImage PaletteImage(const arofintM& table) {
  // An empty table still gives one white pixel, which leaves the light unchanged when multiplied.
  QImage image(std::max(1, table.Length()), 1, QImage::Format_RGBA8888);
  image.fill(Qt::white);
  for (int i = 0; i < table.Length(); ++i) {
    const std::int32_t c = table[i];
    image.setPixelColor(i, 0, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
  return image;
}

void Draw(QOpenGLShaderProgram& program, const std::vector<GLVertex>& vertices, GLenum mode,
          QOpenGLFunctions& gl) {
  if (vertices.empty()) return;
  QOpenGLBuffer buffer(QOpenGLBuffer::VertexBuffer);
  if (!buffer.create()) return;
  // The buffer has to stay bound while the attributes are set, because they refer to the buffer
  // bound at that moment.
  buffer.bind();
  buffer.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(GLVertex)));
  const int stride = sizeof(GLVertex);
  const int position = program.attributeLocation("position");
  const int colour = program.attributeLocation("colour");
  const int coordinate = program.attributeLocation("coordinate");
  program.enableAttributeArray(position);
  program.enableAttributeArray(colour);
  program.enableAttributeArray(coordinate);
  program.setAttributeBuffer(position, GL_FLOAT, offsetof(GLVertex, position), 4, stride);
  program.setAttributeBuffer(colour, GL_FLOAT, offsetof(GLVertex, colour), 4, stride);
  program.setAttributeBuffer(coordinate, GL_FLOAT, offsetof(GLVertex, coordinate), 1, stride);
  gl.glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
  program.disableAttributeArray(position);
  program.disableAttributeArray(colour);
  program.disableAttributeArray(coordinate);
  buffer.release();
  buffer.destroy();
}

}  // namespace

void DrawSceneGL(QPainter& p, const ScenePicture& pic) {
  if (!DrawSceneBackground(p, pic)) return;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  QOpenGLShaderProgram* program = context ? ProgramOf(context) : nullptr;
  if (!program) {
    // No shaders here: the painter draws the scene as on a plain widget.
    DrawScene(p, pic);
    return;
  }
  const ViewerScene& scene = *pic.Scene;
  const SceneDrawLists lists = BuildDrawLists(scene, pic.Axes);
  DrawEmptySceneReason(p, pic, lists);
  const platform::Frame3D frame = SceneFrame(pic.Axes);
  auto project = [&](double x, double y, double z) {
    return platform::Project(pic.View, frame, x, y, z);
  };
  DepthMap depth;
  std::vector<platform::ScreenPoint> screen;
  screen.reserve(lists.SceneVertices.size());
  // First pass: projects the points and widens the depth range. No clip coordinates can be made
  // yet, as the boreholes below share the same range.
  for (const SceneVertex& v : lists.SceneVertices) {
    screen.push_back(project(v.x, v.y, v.z));
    depth.Add(screen.back());
  }
  BoreholeScene3D holes;
  if (pic.DrawBoreholes && pic.Boreholes != nullptr && !pic.Boreholes->IsEmpty())
    holes = BuildBoreholeScene(*pic.Boreholes, scene, pic.Axes, pic.ColorTable);
  std::vector<std::array<platform::ScreenPoint, 4>> bandCorners;
  for (const BoreholeBand3D& band : holes.Bands) {
    std::array<platform::ScreenPoint, 4> corners;
    for (size_t k = 0; k < 4; ++k) {
      corners[k] = project(band.Corners[k][0], band.Corners[k][1], band.Corners[k][2]);
      depth.Add(corners[k]);
    }
    bandCorners.push_back(corners);
  }
  std::vector<std::vector<platform::ScreenPoint>> curvePoints;
  for (const BoreholeCurve3D& curve : holes.Curves) {
    std::vector<platform::ScreenPoint> points;
    for (const CanvasPoint& c : curve.Points) {
      points.push_back(project(c[0], c[1], c[2]));
      depth.Add(points.back());
    }
    curvePoints.push_back(std::move(points));
  }
  // The last point has been added, so the mapping can be fixed; all Clip calls come after this
  // line.
  depth.Finish();
  // At least 1, because Clip divides by both.
  const double width = std::max(1, pic.View.Width), height = std::max(1, pic.View.Height);

  // The rows' faces, through the palette.
  const bool transparent = CurveNeedsTransparency(pic.OpacityCurve);
  std::vector<std::vector<GLVertex>> faces(lists.SceneFaces.size());
  for (size_t f = 0; f < lists.SceneFaces.size(); ++f) {
    const ele& face = lists.SceneFaces[f];
    const double light = FaceLight(face.Normal, pic.View.Rotation);
    for (int k : face.Vertices) {
      GLVertex v{};
      depth.Clip(screen[static_cast<size_t>(k)], width, height, v.position);
      const double value = lists.SceneVertices[static_cast<size_t>(k)].value;
      // The curve holds percent, so 15 becomes an alpha of 0.15; values outside 0 to 100 are
      // clamped. It is taken per vertex and blends across the face.
      const double alpha =
          transparent ? std::clamp(InterpolatePairs(pic.OpacityCurve, value) / 100.0, 0.0, 1.0)
                      : 1.0;
      // Only the light goes into the colour; the shader multiplies it with the palette colour.
      SetColour(v, light, light, light, alpha);
      v.coordinate = static_cast<float>(TextureCoordinate(scene, value));
      faces[f].push_back(v);
    }
  }
  std::vector<GLVertex> opaque, lines, seeThrough;
  if (transparent) {
    std::vector<double> keys;
    // A face is sorted as a whole by the depth of its centre.
    for (const FaceCentre& c : lists.SceneFaceCentres) keys.push_back(project(c.x, c.y, c.z).depth);
    const std::vector<int> order = SortFacesByDistance(keys);
    // Blending mixes a face with what is already drawn, so the order matters here and the sorted
    // list is walked from its end. Opaque faces need no sorting, as the depth test settles them.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      AddFan(seeThrough, faces[static_cast<size_t>(*it)]);
  } else {
    for (const std::vector<GLVertex>& face : faces) AddFan(opaque, face);
  }
  // The columns' sides in their layers' colours, the curves as lines.
  for (size_t b = 0; b < holes.Bands.size(); ++b) {
    const double light = FaceLight(holes.Bands[b].Normal, pic.View.Rotation);
    std::vector<GLVertex> corners(4);
    for (size_t k = 0; k < 4; ++k) {
      depth.Clip(bandCorners[b][k], width, height, corners[k].position);
      SetRgb(corners[k], holes.Bands[b].Colour, light);
      corners[k].coordinate = -1.0f;
    }
    // The columns go into the opaque list even when the rows are see-through, so they are drawn
    // first and shine through.
    AddFan(opaque, corners);
  }
  // GL_LINES takes separate pairs, so a curve of n points gives n - 1 segments and its inner
  // points are stored twice.
  for (size_t c = 0; c < holes.Curves.size(); ++c)
    for (size_t k = 0; k + 1 < curvePoints[c].size(); ++k)
      for (size_t e : {k, k + 1}) {
        GLVertex v{};
        depth.Clip(curvePoints[c][e], width, height, v.position);
        SetRgb(v, holes.Curves[c].Colour, 1.0);
        v.coordinate = -1.0f;
        lines.push_back(v);
      }

  p.beginNativePainting();
  QOpenGLFunctions& gl = *context->functions();
  QOpenGLVertexArrayObject arrays;
  // Some contexts need a bound vertex array object before attributes can be set; where none can be
  // created, drawing goes on without it.
  if (arrays.create()) arrays.bind();
  QOpenGLTexture palette(PaletteImage(pic.ColorTable), QOpenGLTexture::DontGenerateMipMaps);
  // Nearest filtering keeps neighbouring palette colours from mixing, and clamping keeps a
  // coordinate at the end of the range from wrapping round to the other end.
  palette.setMinificationFilter(QOpenGLTexture::Nearest);
  palette.setMagnificationFilter(QOpenGLTexture::Nearest);
  palette.setWrapMode(QOpenGLTexture::ClampToEdge);
  // The painter may have left these tests switched on, and they would cut parts of the scene away.
  gl.glDisable(GL_SCISSOR_TEST);
  gl.glDisable(GL_STENCIL_TEST);
  gl.glDisable(GL_CULL_FACE);
  gl.glClearDepthf(1.0f);
  // Clearing the depth buffer obeys the depth mask, so writing has to be on before glClear.
  gl.glDepthMask(GL_TRUE);
  gl.glClear(GL_DEPTH_BUFFER_BIT);
  gl.glEnable(GL_DEPTH_TEST);
  gl.glDepthFunc(GL_LEQUAL);
  gl.glDisable(GL_BLEND);
  program->bind();
  palette.bind(0);
  program->setUniformValue("palette", 0);
  Draw(*program, opaque, GL_TRIANGLES, gl);
  gl.glLineWidth(2.0f);
  Draw(*program, lines, GL_LINES, gl);
  gl.glLineWidth(1.0f);
  if (!seeThrough.empty()) {
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through faces are still hidden by the opaque ones drawn before, but write no depth, so
    // they do not hide one another.
    gl.glDepthMask(GL_FALSE);
    Draw(*program, seeThrough, GL_TRIANGLES, gl);
  }
  // Puts the state back before the painter goes on drawing.
  gl.glDepthMask(GL_TRUE);
  gl.glDisable(GL_BLEND);
  gl.glDisable(GL_DEPTH_TEST);
  palette.release(0);
  program->release();
  if (arrays.isCreated()) arrays.release();
  // Freed here while the context is still current, which deleting a texture needs.
  palette.destroy();
  p.endNativePainting();

  // Drawn by the painter after the native part has ended, so the bar lies on top of the scene.
  DrawColorBar(p, pic, pic.ColorBar.left(), pic.ColorBar.top(), pic.ColorBar.bottom());
}

}  // namespace qv
