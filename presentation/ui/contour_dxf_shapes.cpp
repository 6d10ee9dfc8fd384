/*
 * Turns the contour chart's vector picture into DXF shapes by drawing it through a painter scaled
 * to plotted coordinates and collecting the recorded primitives. Logarithmic axes are undone point
 * by point afterwards, since a linear transform cannot do it.
 */
#include "presentation/ui/contour_dxf_shapes.h"

#include <QPainter>
#include <cmath>

#include "platform/chart/recording_device.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Drops the alpha byte and keeps red highest: (255, 128, 0) becomes 0xFF8000.
std::int32_t RgbOf(const QColor& color) {
  return static_cast<std::int32_t>(color.rgb() & 0xFFFFFF);
}

}  // namespace

RecordedContourShapes RecordContourShapes(TPseudoSection2d& chart) {
  RecordedContourShapes shapes;
  if (chart.VectorImage.Shapes.empty() || chart.CornerSeries->Count() < 2) return shapes;
  // Picture unit (0, 0) is the corner of the smallest x and depth, VectorImageSize the
  // largest, both in plotted values (logarithms on a logarithmic axis).
  const bool logX = chart.BottomAxis().Logarithmic, logZ = chart.LeftAxis().Logarithmic;
  auto plotted = [](double v, bool log) { return log ? std::log10(v) : v; };
  const double x0 = plotted(chart.CornerSeries->X(0), logX),
               x1 = plotted(chart.CornerSeries->X(1), logX),
               z0 = plotted(chart.CornerSeries->Y(0), logZ),
               z1 = plotted(chart.CornerSeries->Y(1), logZ);
  // A zero or negative corner on a logarithmic axis has no finite logarithm, and then no shapes
  // are returned.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(z0) || !std::isfinite(z1))
    return shapes;
  platform::RecordingPaintDevice device(chart.size().isEmpty() ? QSize(100, 100) : chart.size());
  {
    QPainter painter(&device);
    // Maps picture unit 0 to the first corner and VectorImageSize to the second.
    painter.setTransform(
        QTransform((x1 - x0) / VectorImageSize, 0, 0, (z1 - z0) / VectorImageSize, x0, z0));
    painter.drawPicture(QPointF(0, 0), chart.VectorPicture());
  }
  // On a logarithmic axis a plotted 2 becomes 100.
  auto model = [&](const QPointF& p) {
    return complex{logX ? std::pow(10.0, p.x()) : p.x(), logZ ? std::pow(10.0, p.y()) : p.y()};
  };
  using Kind = platform::RecordedPrimitive::Kind;
  for (const platform::RecordedPrimitive& p : device.Primitives()) {
    if (p.kind != Kind::Polygon && p.kind != Kind::Polyline) continue;
    DxfShape shape;
    for (const QPointF& point : p.points) shape.points.push_back(model(point));
    if (shape.points.empty()) continue;
    // A filled polygon counts as an area even when it also has an outline.
    if (p.kind == Kind::Polygon && p.filled) {
      shape.color = RgbOf(p.fillColor);
      shapes.Areas.push_back(std::move(shape));
    } else if (p.stroked) {
      // A polygon's closing edge is implied, so a line needs its first point repeated.
      if (p.kind == Kind::Polygon) shape.points.push_back(shape.points.front());
      shape.color = RgbOf(p.penColor);
      shapes.Lines.push_back(std::move(shape));
    }
  }
  return shapes;
}

}  // namespace qv
