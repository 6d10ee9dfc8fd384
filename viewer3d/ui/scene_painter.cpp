#include "viewer3d/ui/scene_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

namespace {

QColor TableColor(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

platform::Frame3D FrameOf(const SceneAxes& a) {
  return platform::Frame3D{static_cast<double>(a.Bottom.Length), static_cast<double>(a.Left.Length),
                           static_cast<double>(a.Depth.Length)};
}

void DrawAxesFrame(QPainter& p, const ScenePicture& pic) {
  const platform::Frame3D f = FrameOf(pic.Axes);
  auto at = [&](double x, double y, double z) {
    const platform::ScreenPoint s = platform::Project(pic.View, f, x, y, z);
    return QPointF(s.x, s.y);
  };
  const double xs[2] = {0, f.Width}, ys[2] = {-f.Height, 0}, zs[2] = {-f.Depth, 0};
  p.setPen(QPen(QColor(128, 128, 128), 1));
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
  label(at(0, -f.Height, 0) - QPointF(30, 10), "Z " + value(bz.Inverted ? bz.Min : bz.Max));
  label(at(0, 0, 0) - QPointF(30, 10), value(bz.Inverted ? bz.Max : bz.Min));
}

}  // namespace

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
  const int s = std::max(2, bottom - y + 1);
  for (int c = 0; c < s; ++c) {
    const int i = len - static_cast<int>(std::lround(c * static_cast<double>(len) / (s - 1)));
    p.setPen(TableColor(pic.ColorTable[std::clamp(i, 0, len)]));
    p.drawLine(x, y + h + c, x + 15, y + h + c);
  }
  const int n = std::clamp(static_cast<int>(std::lround(s / (2.0 * h))), 2, 15);
  const bool log = scene.ParamIsLog[std::clamp(scene.ActiveParam, 0, 3)];
  std::vector<double> levels(n);
  for (int i = 0; i < n; ++i) {
    const double v = lo + (hi - lo) * i / (n - 1);
    levels[i] = log ? std::exp(v) : v;
  }
  RoundContourLevels(levels, 0.1, log);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(x, y + h, 16, s);
  arofdoubleM values = arofdoubleM::FromVector(levels);
  for (int i = 0; i < n; ++i) {
    const double a = std::clamp(ColorFraction(scene, levels[i]), 0.0, 1.0);
    const int yv = static_cast<int>(std::lround(s - 1 + h - a * (s - 1)));
    p.drawLine(x + 15, y + yv, x + 18, y + yv);
    const QString text =
        QString::fromStdString(FormatValueByNeighbours(values, i, pic.LabelFactor));
    const QRect box(x + 20, y + yv - h / 2, fm.horizontalAdvance(text) + 2, h);
    p.fillRect(box, Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

void DrawScene(QPainter& p, const ScenePicture& pic) {
  p.fillRect(QRect(0, 0, pic.View.Width, pic.View.Height), Qt::white);
  if (pic.Scene == nullptr || pic.Scene->Rows.size() < 2) return;
  const ViewerScene& scene = *pic.Scene;
  p.setRenderHint(QPainter::Antialiasing, false);
  DrawAxesFrame(p, pic);

  const SceneDrawLists lists = BuildDrawLists(scene, pic.Axes);
  const platform::Frame3D frame = FrameOf(pic.Axes);
  std::vector<platform::ScreenPoint> screen;
  screen.reserve(lists.SceneVertices.size());
  for (const SceneVertex& v : lists.SceneVertices)
    screen.push_back(platform::Project(pic.View, frame, v.x, v.y, v.z));
  std::vector<double> keys;
  keys.reserve(lists.SceneFaceCentres.size());
  for (const FaceCentre& c : lists.SceneFaceCentres)
    keys.push_back(platform::Project(pic.View, frame, c.x, c.y, c.z).depth);
  const std::vector<int> order = SortFacesByDistance(keys);
  const bool transparent = CurveNeedsTransparency(pic.OpacityCurve);

  // Farthest first, so nearer faces cover farther ones (the painter's depth buffer).
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const ele& face = lists.SceneFaces[*it];
    double value = 0.0;
    QPolygonF polygon;
    for (int k : face.Vertices) {
      polygon << QPointF(screen[k].x, screen[k].y);
      value += lists.SceneVertices[k].value;
    }
    value /= static_cast<double>(face.Vertices.size());
    QColor colour = TableColor(ValueColor(scene, pic.ColorTable, value));
    // Light from the viewer and above: ambient 35 %, the rest by the turned normal.
    const double a = pic.View.Rotation * M_PI / 180.0;
    const double nz = -face.Normal[0] * std::sin(a) + face.Normal[2] * std::cos(a);
    const double light =
        0.35 + 0.65 * std::min(1.0, std::fabs(nz) + 0.5 * std::fabs(face.Normal[1]));
    colour =
        QColor::fromRgbF(colour.redF() * light, colour.greenF() * light, colour.blueF() * light);
    if (transparent)
      colour.setAlphaF(std::clamp(InterpolatePairs(pic.OpacityCurve, value) / 100.0, 0.0, 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(polygon);
  }
  p.setBrush(Qt::NoBrush);
  DrawColorBar(p, pic, pic.ColorBar.left(), pic.ColorBar.top(), pic.ColorBar.bottom());
}

QImage RenderScene(const ScenePicture& picture) {
  QImage image(std::max(1, picture.View.Width), std::max(1, picture.View.Height),
               QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  DrawScene(painter, picture);
  painter.end();
  return image;
}

}  // namespace qv
