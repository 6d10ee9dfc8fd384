#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

#include "platform/chart/chart_color.h"
#include "sections/ui/pseudo_section.h"

// The vector image of a pseudosection on the chart: the colour bands and isolines of
// BuildVectorImage recorded once into a picture in picture units, and replayed over the
// image rectangle through a transform, so that every zoom, picture file and print draws
// sharp shapes at its own resolution.
namespace qv {

const QPicture& TPseudoSection2d::VectorPicture() {
  if (vectorRevision_ == VectorImage.Revision) return vectorPicture_;
  vectorPicture_ = QPicture();
  QPainter painter(&vectorPicture_);
  QPolygonF polygon;
  for (const VectorShape& shape : VectorImage.Shapes) {
    polygon.resize(0);
    for (const IntPoint& p : shape.Points) polygon << QPointF(p.x, p.y);
    const QColor color = platform::ToQColor(shape.Color);
    // Hairline pens: one device pixel wide at any scale.
    QPen pen(color, 0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    if (shape.Filled) {
      // Brush and pen in the band colour: neighbouring bands leave no seam.
      painter.setBrush(color);
      painter.drawPolygon(polygon);
    } else {
      painter.setBrush(Qt::NoBrush);
      if (shape.Closed) {
        QPainterPath path;
        path.addPolygon(polygon);
        path.closeSubpath();
        painter.drawPath(path);
      } else {
        painter.drawPolyline(polygon);
      }
    }
  }
  painter.end();
  vectorRevision_ = VectorImage.Revision;
  return vectorPicture_;
}

QTransform TPseudoSection2d::PictureTransform() const {
  // Picture unit (0, 0) is the corner of the smallest x and depth, whichever way the
  // axes run.
  if (CornerSeries->Count() < 2) return {};
  const QPointF p0 = ImageTool->ValueToPixel(QPointF(CornerSeries->X(0), CornerSeries->Y(0)));
  const QPointF p1 = ImageTool->ValueToPixel(QPointF(CornerSeries->X(1), CornerSeries->Y(1)));
  const double sx = (p1.x() - p0.x()) / VectorImageSize;
  const double sz = (p1.y() - p0.y()) / VectorImageSize;
  if (!std::isfinite(sx) || !std::isfinite(sz)) return {};
  return QTransform(sx, 0, 0, sz, p0.x(), p0.y());
}

void TPseudoSection2d::DrawVectorImage(QPainter& canvas, bool antialiased) {
  if (VectorImage.Shapes.empty() || CornerSeries->Count() < 2) return;
  const QPicture& picture = VectorPicture();
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, antialiased);
  canvas.setTransform(PictureTransform(), true);
  canvas.drawPicture(QPointF(0, 0), picture);
  canvas.restore();
}

QImage TPseudoSection2d::RenderVectorImage(QSize size, const QPointF& origin, double scale) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.scale(scale, scale);
  painter.translate(-origin);
  DrawVectorImage(painter, true);
  return image;
}

void TPseudoSection2d::DrawLabelsAfterImage(QPainter& canvas) {
  if (!SmoothMode && AntiAliasVector && !Printing() && !antiAliasedImage_.isNull()) {
    // The smoothed bitmap on screen; pictures and prints draw the vectors.
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(ImageTool->ImageRect(), antiAliasedImage_);
    canvas.restore();
  } else {
    DrawVectorImage(canvas, AntiAliasVector && !SmoothMode);
  }
  if (PointCount > 2 && LabelsVisible && IsolinesVisible) PaintIsolineLabels(canvas);
}

}  // namespace qv
