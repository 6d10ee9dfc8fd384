/*
 * Paints one 3D scene with a QPainter and no depth buffer: what lies nearer is simply painted
 * later. DrawScene clears the view, lays the axes' frame and the map, then turns row faces,
 * borehole bands and curve segments into flat polygons with one depth key each and paints them in
 * the order of those keys, with the colour bar last. Scene points reach the screen through
 * platform::Project with the same View and Frame3D, so the parts line up with each other. The
 * ScenePicture is only read, and RenderScene runs the same path into an image.
 */
#include "viewer3d/ui/scene_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "sections/ui/layer_brush.h"
#include "viewer3d/scene_boreholes.h"

namespace qv {

namespace {

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. The top byte is
// dropped, so the colour comes out opaque.
QColor TableColor(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

platform::Frame3D FrameOf(const SceneAxes& a) {
  return SceneFrame(a);
}

void DrawAxesFrame(QPainter& p, const ScenePicture& pic) {
  const platform::Frame3D f = FrameOf(pic.Axes);
  auto at = [&](double x, double y, double z) {
    const platform::ScreenPoint s = platform::Project(pic.View, f, x, y, z);
    return QPointF(s.x, s.y);
  };
  // The box runs from 0 up to Width in x, but from minus Height and minus Depth up to 0 in y and
  // z. Anything placed in the frame has to use the same signs, as DrawMapPicture does by negating
  // its positions.
  const double xs[2] = {0, f.Width}, ys[2] = {-f.Height, 0}, zs[2] = {-f.Depth, 0};
  p.setPen(QPen(QColor(128, 128, 128), 1));
  // Each of the four (i, j) pairs draws one edge along each of the three directions, which makes
  // the 4 x 3 = 12 edges of the box.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      p.drawLine(at(0, ys[i], zs[j]), at(f.Width, ys[i], zs[j]));
      p.drawLine(at(xs[i], -f.Height, zs[j]), at(xs[i], 0, zs[j]));
      p.drawLine(at(xs[i], ys[j], -f.Depth), at(xs[i], ys[j], 0));
    }
  // Range labels at the axes' ends: bottom (X) and depth (Y) on the lower front edges,
  // left (Z, depth downwards) on the front left edge.
  p.setPen(Qt::black);
  const QFontMetrics fm(p.font());
  // Centres the text on q and hangs it below: drawText takes the baseline, so adding the ascent
  // puts the top of the letters about 4 pixels under the point.
  auto label = [&](QPointF q, const QString& text) {
    p.drawText(q + QPointF(-fm.horizontalAdvance(text) / 2.0, fm.ascent() + 4), text);
  };
  auto value = [](double v) { return QString::fromStdString(ValueToText(v, 4)); };
  const platform::Axis3D& bx = pic.Axes.Bottom;
  const platform::Axis3D& by = pic.Axes.Depth;
  const platform::Axis3D& bz = pic.Axes.Left;
  label(at(0, -0.0, 0), value(bx.Min));
  label(at(f.Width, 0, 0), "X " + value(bx.Max));
  label(at(f.Width, 0, -f.Depth), "Y " + value(by.Max));
  // z[0] is the value for the top and goes to y = -Height; z[1] is the one for the bottom and goes
  // to y = 0.
  const std::array<double, 2> z = ZRangeLabels(bz);
  label(at(0, -f.Height, 0) - QPointF(30, 10), "Z " + value(z[0]));
  label(at(0, 0, 0) - QPointF(30, 10), value(z[1]));
}

}  // namespace

// An inverted axis has its minimum on top. An inverted linear axis from -120 to 30 gives {120,
// -30}. Subtracting from 0.0 instead of negating keeps a limit of 0 from becoming a negative zero.
std::array<double, 2> ZRangeLabels(const platform::Axis3D& z) {
  const double top = z.Inverted ? z.Min : z.Max, bottom = z.Inverted ? z.Max : z.Min;
  if (z.Logarithmic) return {top, bottom};
  return {0.0 - top, 0.0 - bottom};
}

// Reads pic.Scene without a test, so it may be called only after DrawSceneBackground has returned
// true. An empty reason draws nothing.
void DrawEmptySceneReason(QPainter& p, const ScenePicture& pic, const SceneDrawLists& lists) {
  const QString reason = QString::fromStdString(EmptySceneReason(*pic.Scene, lists));
  if (reason.isEmpty()) return;
  // Above the frame, clear of the colour bar at the left.
  const int left = pic.View.Width / 5;
  // A fifth of the width stays free on each side: a view 1000 wide gives the text 600 pixels from
  // x = 200. The minimum of 20 keeps a rectangle to wrap in when the view is tiny.
  const QRect room(left, 10, std::max(20, pic.View.Width - 2 * left), pic.View.Height / 3);
  constexpr int kFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  p.save();
  // Measured with the same rectangle and flags as the drawText below, so the white patch fits the
  // text as it is really wrapped.
  const QRect box = p.boundingRect(room, kFlags, reason).adjusted(-4, -2, 4, 2);
  p.fillRect(box, Qt::white);
  p.setPen(Qt::black);
  p.drawText(room, kFlags, reason);
  p.restore();
}

platform::Frame3D SceneFrame(const SceneAxes& a) {
  return platform::Frame3D{static_cast<double>(a.Bottom.Length), static_cast<double>(a.Left.Length),
                           static_cast<double>(a.Depth.Length)};
}

// Turns the normal about the vertical axis and takes the part along the line of sight. The
// absolute values light both sides of a face alike, so the sign of the normal does not matter. At
// rotation 0 a normal {0, 0, 1} gives 1.0, {1, 0, 0} gives 0.35 and {0, 1, 0} gives 0.35 + 0.65 *
// 0.5 = 0.675.
double FaceLight(const std::array<double, 3>& normal, int rotationDegrees) {
  const double turn = rotationDegrees * M_PI / 180.0;
  const double nz = -normal[0] * std::sin(turn) + normal[2] * std::cos(turn);
  return 0.35 + 0.65 * std::min(1.0, std::fabs(nz) + 0.5 * std::fabs(normal[1]));
}

// The white fill comes before the test, so a view without a scene is still cleared. A true result
// also means that pic.Scene is not null, which callers rely on. Antialiasing stays off in the
// painter afterwards.
bool DrawSceneBackground(QPainter& p, const ScenePicture& pic) {
  p.fillRect(QRect(0, 0, pic.View.Width, pic.View.Height), Qt::white);
  if (pic.Scene == nullptr || pic.Scene->Rows.size() < 2) return false;
  p.setRenderHint(QPainter::Antialiasing, false);
  DrawAxesFrame(p, pic);
  DrawMapPicture(p, pic);
  return true;
}

// The bar begins one text height h below y, which leaves room for half a label above its top tick.
// Changes the painter's font, pen and brush without restoring them.
void DrawColorBar(QPainter& p, const ScenePicture& pic, int x, int y, int bottom) {
  const ViewerScene& scene = *pic.Scene;
  const int len = pic.ColorTable.Length() - 1;
  double lo = 0.0, hi = 0.0;
  if (scene.Rows.size() < 2 || len < 1 || !DrawnColorRange(scene, lo, hi)) return;
  QFont font = p.font();
  font.setPointSize(8);
  p.setFont(font);
  const QFontMetrics fm(font);
  const int h = std::abs(fm.height());
  // At least two rows, because the colour rows are spaced by a division by s - 1.
  const int s = std::max(2, bottom - y + 1);
  for (int c = 0; c < s; ++c) {
    // Runs through the table backwards so that the highest value is on top: with 511 entries and s
    // = 190, row 0 takes entry 510 and row 189 takes entry 0.
    const int i = len - static_cast<int>(std::lround(c * static_cast<double>(len) / (s - 1)));
    p.setPen(TableColor(pic.ColorTable[std::clamp(i, 0, len)]));
    p.drawLine(x, y + h + c, x + 15, y + h + c);
  }
  // About one label for every two text heights: s = 190 and h = 13 give 190 / 26 = 7.3, so 7
  // labels. The lower limit of 2 also keeps n - 1 from being zero below.
  const int n = std::clamp(static_cast<int>(std::lround(s / (2.0 * h))), 2, 15);
  const bool log = scene.ParamIsLog[std::clamp(scene.ActiveParam, 0, 3)];
  std::vector<double> levels(n);
  for (int i = 0; i < n; ++i) {
    // For a logarithmic parameter lo and hi are natural logarithms, so the levels are evenly
    // spaced in the logarithm and exp turns them back into values.
    const double v = lo + (hi - lo) * i / (n - 1);
    levels[i] = log ? std::exp(v) : v;
  }
  RoundContourLevels(levels, 0.1, log);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(x, y + h, 16, s);
  arofdoubleM values = arofdoubleM::FromVector(levels);
  for (int i = 0; i < n; ++i) {
    // The levels were rounded after they were spaced, so each tick's place is worked out again
    // from its rounded value. The clamp keeps a level rounded past the range on the bar.
    const double a = std::clamp(ColorFraction(scene, levels[i]), 0.0, 1.0);
    // Matches the colour rows above: a = 1 gives h, the top row, and a = 0 gives h + s - 1, the
    // bottom one.
    const int yv = static_cast<int>(std::lround(s - 1 + h - a * (s - 1)));
    p.drawLine(x + 15, y + yv, x + 18, y + yv);
    const QString text =
        QString::fromStdString(FormatValueByNeighbours(values, i, pic.LabelFactor));
    const QRect box(x + 20, y + yv - h / 2, fm.horizontalAdvance(text) + 2, h);
    p.fillRect(box, Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

void DrawMapPicture(QPainter& p, const ScenePicture& pic) {
  if (pic.MapBitmap.isNull()) return;
  const platform::Frame3D frame = FrameOf(pic.Axes);
  const double bottom = -pic.Axes.Left.Position(pic.Axes.Left.Max);
  QPolygonF target;
  for (const PlanPoint& c : pic.MapCorners) {
    const platform::ScreenPoint q = platform::Project(
        pic.View, frame, pic.Axes.Bottom.Position(c.x), bottom, -pic.Axes.Depth.Position(c.y));
    target << QPointF(q.x, q.y);
  }
  const QRectF r(pic.MapBitmap.rect());
  // The picture's corners must run in the same order as MapCorners (top left, top right, bottom
  // right, bottom left), or the map would be mirrored or twisted.
  const QPolygonF source{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
  QTransform transform;
  // There is no such transform when the projected corners collapse, for instance with the map seen
  // edge-on; the map is then left out.
  if (!QTransform::quadToQuad(source, target, transform)) return;
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Combined with the painter's own transform rather than replacing it, so a scaled or shifted
  // painter still puts the map in its place.
  p.setTransform(transform, true);
  p.drawImage(QPointF(0, 0), pic.MapBitmap);
  p.restore();
}

void DrawScene(QPainter& p, const ScenePicture& pic) {
  if (!DrawSceneBackground(p, pic)) return;
  const ViewerScene& scene = *pic.Scene;

  const SceneDrawLists lists = BuildDrawLists(scene, pic.Axes);
  DrawEmptySceneReason(p, pic, lists);
  const platform::Frame3D frame = FrameOf(pic.Axes);
  auto project = [&](double x, double y, double z) {
    return platform::Project(pic.View, frame, x, y, z);
  };
  // Vertices are projected once and faces share them by index, so screen must keep the order of
  // lists.SceneVertices.
  std::vector<platform::ScreenPoint> screen;
  screen.reserve(lists.SceneVertices.size());
  for (const SceneVertex& v : lists.SceneVertices) screen.push_back(project(v.x, v.y, v.z));
  const bool transparent = CurveNeedsTransparency(pic.OpacityCurve);
  auto lit = [&](QColor colour, const std::array<double, 3>& normal) {
    const double light = FaceLight(normal, pic.View.Rotation);
    return QColor::fromRgbF(colour.redF() * light, colour.greenF() * light, colour.blueF() * light,
                            colour.alphaF());
  };

  // Faces, borehole sides and curve segments are painted together farthest first, so
  // that nearer ones cover farther ones (the painter's depth buffer).
  struct Primitive {
    QPolygonF polygon;  // two points: a curve segment
    QBrush brush;
    // Left invalid for faces and bands; a valid colour is what marks a curve segment when the
    // primitives are painted.
    QColor pen;
  };
  std::vector<Primitive> primitives;
  // Runs parallel to primitives: every primitive pushed needs exactly one key, or the sorted
  // indices would point to the wrong shapes.
  std::vector<double> keys;
  for (size_t f = 0; f < lists.SceneFaces.size(); ++f) {
    const ele& face = lists.SceneFaces[f];
    double value = 0.0;
    Primitive prim;
    for (int k : face.Vertices) {
      prim.polygon << QPointF(screen[k].x, screen[k].y);
      value += lists.SceneVertices[k].value;
    }
    // A face gets one flat colour from the mean of its vertices: 10, 20 and 30 colour it as 20.
    // The same mean picks the opacity, which the curve gives in percent.
    value /= static_cast<double>(face.Vertices.size());
    QColor colour = lit(TableColor(ValueColor(scene, pic.ColorTable, value)), face.Normal);
    if (transparent)
      colour.setAlphaF(std::clamp(InterpolatePairs(pic.OpacityCurve, value) / 100.0, 0.0, 1.0));
    prim.brush = colour;
    primitives.push_back(std::move(prim));
    const FaceCentre& c = lists.SceneFaceCentres[f];
    keys.push_back(project(c.x, c.y, c.z).depth);
  }
  if (pic.DrawBoreholes && pic.Boreholes != nullptr && !pic.Boreholes->IsEmpty()) {
    const BoreholeScene3D holes =
        BuildBoreholeScene(*pic.Boreholes, scene, pic.Axes, pic.ColorTable);
    for (const BoreholeBand3D& band : holes.Bands) {
      Primitive prim;
      double depth = 0.0;
      for (const CanvasPoint& c : band.Corners) {
        const platform::ScreenPoint q = project(c[0], c[1], c[2]);
        prim.polygon << QPointF(q.x, q.y);
        // Adds up to the mean depth of the band's four corners.
        depth += q.depth / 4.0;
      }
      QBrush brush = LayerBrush(band.Pattern, band.Colour, true);
      // Only a plain fill is shaded by the light; a patterned brush keeps the colour it came with.
      if (brush.style() == Qt::SolidPattern) brush.setColor(lit(brush.color(), band.Normal));
      prim.brush = brush;
      primitives.push_back(std::move(prim));
      keys.push_back(depth);
    }
    // A curve is cut into single segments so that each is sorted by its own depth and can pass
    // behind one face and in front of another. Writing k + 1 < size also copes with an empty
    // curve, where size - 1 would wrap around.
    for (const BoreholeCurve3D& curve : holes.Curves)
      for (size_t k = 0; k + 1 < curve.Points.size(); ++k) {
        const CanvasPoint& a = curve.Points[k];
        const CanvasPoint& b = curve.Points[k + 1];
        const platform::ScreenPoint qa = project(a[0], a[1], a[2]);
        const platform::ScreenPoint qb = project(b[0], b[1], b[2]);
        Primitive prim;
        prim.polygon << QPointF(qa.x, qa.y) << QPointF(qb.x, qb.y);
        prim.pen = TableColor(curve.Colour);
        primitives.push_back(std::move(prim));
        keys.push_back((qa.depth + qb.depth) / 2.0);
      }
  }
  const std::vector<int> order = SortFacesByDistance(keys);
  // The sorted indices are walked from the end, which brings the farthest primitive first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Primitive& prim = primitives[*it];
    if (prim.pen.isValid()) {
      p.setPen(QPen(prim.pen, 2));
      p.drawLine(prim.polygon[0], prim.polygon[1]);
      continue;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(prim.brush);
    p.drawPolygon(prim.polygon);
  }
  p.setBrush(Qt::NoBrush);
  DrawColorBar(p, pic, pic.ColorBar.left(), pic.ColorBar.top(), pic.ColorBar.bottom());
}

QImage RenderScene(const ScenePicture& picture) {
  // A QImage of zero width or height is null and cannot be painted on, hence at least one pixel
  // each way.
  QImage image(std::max(1, picture.View.Width), std::max(1, picture.View.Height),
               QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  DrawScene(painter, picture);
  painter.end();
  return image;
}

}  // namespace qv
