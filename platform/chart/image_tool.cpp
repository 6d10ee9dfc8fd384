/*
 * Paints a picture over the pixel rectangle that a series' data extent covers, optionally turned
 * about a point given in axis values. ImageRect derives that rectangle afresh on each call, so
 * painting and the Covers test follow the axes without stored geometry. Paint runs in one of the
 * two draw passes, chosen by DrawOverSeriesFlag, and takes its pixels from DrawnPicture, which
 * keeps a masked copy while a transparent colour is set.
 */
#include "platform/chart/image_tool.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace qv::platform {

ChartImageTool::ChartImageTool(Chart* chart, ChartSeries* series) : ChartTool(chart) {
  series_ = series;
}

void ChartImageTool::SetSeries(ChartSeries* series) {
  series_ = series;
  Changed();
}

void ChartImageTool::SetPicture(const QImage& picture) {
  picture_ = picture;
  Changed();
}

QRectF ChartImageTool::ImageRect() const {
  if (!series_ || !series_->ParentChart()) return {};
  double x0, x1, y0, y1;
  const ChartAxis* h = series_->HorizontalAxis();
  const ChartAxis* v = series_->VerticalAxis();
  // On a logarithmic axis the extent is asked for positive values only, since others have no
  // position there; a series without usable values gives an empty rectangle.
  if (!series_->Extent(true, h->Logarithmic, x0, x1)) return {};
  if (!series_->Extent(false, v->Logarithmic, y0, y1)) return {};
  // The pixel of the higher value can lie above or left of the pixel of the lower one;
  // normalized() swaps the edges so that width and height are not negative.
  return QRectF(QPointF(h->ValueToPixel(x0), v->ValueToPixel(y0)),
                QPointF(h->ValueToPixel(x1), v->ValueToPixel(y1)))
      .normalized();
}

QPointF ChartImageTool::PixelToValue(const QPointF& pixel) const {
  if (!series_) return pixel;
  return {series_->PixelToX(pixel.x()), series_->PixelToY(pixel.y())};
}

QPointF ChartImageTool::ValueToPixel(const QPointF& value) const {
  if (!series_) return value;
  return series_->ToPixel(value.x(), value.y());
}

bool ChartImageTool::Rotated() const {
  if (RotationAngle == 0.0 || !std::isfinite(RotationAngle) || !series_) return false;
  const ChartAxis* h = series_->HorizontalAxis();
  const ChartAxis* v = series_->VerticalAxis();
  // On a logarithmic axis a turn in axis values would bend the picture's edges, which the affine
  // map in Paint cannot draw.
  return h && v && !h->Logarithmic && !v->Logarithmic;
}

namespace {

// (x, y) turned by `degrees` about `centre`, in axis values.
QPointF Turn(const QPointF& p, const QPointF& centre, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
  return {centre.x() + dx * std::cos(a) - dy * std::sin(a),
          centre.y() + dx * std::sin(a) + dy * std::cos(a)};
}

}  // namespace

QPointF ChartImageTool::UnrotatedPixel(const QPointF& pixel) const {
  if (!Rotated()) return pixel;
  return ValueToPixel(Turn(PixelToValue(pixel), RotationCentre, -RotationAngle));
}

std::array<QPointF, 4> ChartImageTool::DrawnCorners() const {
  const QRectF r = ImageRect();
  std::array<QPointF, 4> corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
  if (Rotated())
    for (QPointF& c : corners)
      c = ValueToPixel(Turn(PixelToValue(c), RotationCentre, RotationAngle));
  return corners;
}

bool ChartImageTool::Covers(const QPointF& pixel) const {
  return ImageRect().contains(UnrotatedPixel(pixel));
}

const QImage& ChartImageTool::DrawnPicture() {
  if (TransparentColor == kColorNone || picture_.isNull()) return picture_;
  // The masked copy is rebuilt only when the picture or the colour changed; QImage gives a new
  // cacheKey when its pixels are altered.
  if (maskedKey_ != picture_.cacheKey() || maskedColor_ != TransparentColor) {
    masked_ = picture_.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear =
        qRgb(RedOf(TransparentColor), GreenOf(TransparentColor), BlueOf(TransparentColor));
    for (int y = 0; y < masked_.height(); ++y) {
      QRgb* line = reinterpret_cast<QRgb*>(masked_.scanLine(y));
      // Alpha is left out of the comparison, so a matching pixel is cleared whatever its opacity;
      // 0 is fully transparent.
      for (int x = 0; x < masked_.width(); ++x)
        if ((line[x] & 0x00FFFFFF) == (clear & 0x00FFFFFF)) line[x] = 0;
    }
    maskedKey_ = picture_.cacheKey();
    maskedColor_ = TransparentColor;
  }
  return masked_;
}

void ChartImageTool::DrawBehindSeries(QPainter& painter) {
  if (!DrawOverSeriesFlag) Paint(painter);
}

void ChartImageTool::DrawOverSeries(QPainter& painter) {
  if (DrawOverSeriesFlag) Paint(painter);
}

void ChartImageTool::Paint(QPainter& painter) {
  const QRectF rect = ImageRect();
  const QSize size(static_cast<int>(std::lround(rect.width())),
                   static_cast<int>(std::lround(rect.height())));
  if (size != lastSize_) {
    lastSize_ = size;
    if (OnResize) OnResize(*this);
  }
  if (OnBeforeDraw) OnBeforeDraw(*this, painter);
  // Tested after OnBeforeDraw because that callback may replace the picture; rect keeps the value
  // from before it.
  if (!picture_.isNull() && !rect.isEmpty()) {
    painter.save();
    painter.setOpacity(std::clamp(100 - Transparency, 0, 100) / 100.0);
    // Pixels are stretched, not smoothed: section images keep sharp cell borders.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QImage& picture = DrawnPicture();
    if (Rotated()) {
      // The rectangle's corners where the turn puts them: an affine map of the picture.
      const std::array<QPointF, 4> c = DrawnCorners();
      const QSizeF size = Stretch ? rect.size() : QSizeF(picture.size());
      // The chart steps for one pixel of the unturned rectangle: if a top edge 200 wide is turned
      // to run from (50, 10) to (50, 210), across is (0, 1).
      const QPointF across = (c[1] - c[0]) / rect.width(), down = (c[3] - c[0]) / rect.height();
      painter.setTransform(
          QTransform(across.x(), across.y(), down.x(), down.y(), c[0].x(), c[0].y()), true);
      painter.drawImage(QRectF(QPointF(0, 0), size), picture);
    } else if (Stretch) {
      painter.drawImage(rect, picture);
    } else {
      painter.drawImage(rect.topLeft(), picture);
    }
    painter.restore();
  }
  if (OnAfterDraw) OnAfterDraw(*this, painter);
}

}  // namespace qv::platform
