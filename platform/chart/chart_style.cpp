/*
 * Turns the chart layer's stored pen, brush, gradient and font settings into Qt objects on
 * request. Each conversion reads only its own struct and its arguments, so a changed setting takes
 * effect at the next call. Style codes without a case of their own fall back to a plain form, such
 * as a solid line.
 */
#include "platform/chart/chart_style.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace qv::platform {

QPen ChartPen::ToQPen(ChartColor fallback) const {
  if (!Draws()) return QPen(Qt::NoPen);
  QPen pen(ToQColor(color, fallback));
  // Qt takes width 0 as a cosmetic pen that ignores scaling, so the width is at least 1.
  pen.setWidth(std::max(width, 1));
  switch (style) {
    case PenStyle::Dash:
      pen.setStyle(Qt::DashLine);
      break;
    case PenStyle::Dot:
      pen.setStyle(Qt::DotLine);
      break;
    case PenStyle::DashDot:
      pen.setStyle(Qt::DashDotLine);
      break;
    case PenStyle::DashDotDot:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    default:
      pen.setStyle(Qt::SolidLine);
      break;
  }
  // Small dots apply only to a solid pen; a dash or dot style chosen explicitly wins.
  if (smallDots && style == PenStyle::Solid) pen.setStyle(Qt::DotLine);
  switch (end) {
    case PenEnd::Square:
      pen.setCapStyle(Qt::SquareCap);
      break;
    case PenEnd::Flat:
      pen.setCapStyle(Qt::FlatCap);
      break;
    default:
      pen.setCapStyle(Qt::RoundCap);
      break;
  }
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QBrush ChartBrush::ToQBrush(ChartColor fallback) const {
  if (!Fills()) return QBrush(Qt::NoBrush);
  const QColor c = ToQColor(color, fallback);
  switch (style) {
    case BrushStyle::Horizontal:
      return QBrush(c, Qt::HorPattern);
    case BrushStyle::Vertical:
      return QBrush(c, Qt::VerPattern);
    case BrushStyle::ForwardDiagonal:
      return QBrush(c, Qt::FDiagPattern);
    case BrushStyle::BackwardDiagonal:
      return QBrush(c, Qt::BDiagPattern);
    case BrushStyle::Cross:
      return QBrush(c, Qt::CrossPattern);
    case BrushStyle::DiagonalCross:
      return QBrush(c, Qt::DiagCrossPattern);
    default:
      return QBrush(c, Qt::SolidPattern);
  }
}

QBrush ChartGradient::ToQBrush(const QRectF& r) const {
  auto fill = [this](QGradient& g) {
    g.setColorAt(0.0, ToQColor(startColor));
    // The middle stop stays between 0.01 and 0.99, because a stop at 0 or 1 would share its
    // position with an end colour and one would replace the other.
    if (midColor != kColorNone)
      g.setColorAt(std::clamp(balance, 1, 99) / 100.0, ToQColor(midColor));
    g.setColorAt(1.0, ToQColor(endColor));
  };
  const QPointF centre = r.center() + QPointF(radialX, radialY);
  if (direction == GradientDirection::Radial || direction == GradientDirection::FromCenter) {
    // The radius is half the longer side: a 200 by 100 rectangle gets 100. Beyond it Qt continues
    // with the end colour.
    QRadialGradient g(centre, std::max(r.width(), r.height()) / 2.0);
    fill(g);
    return QBrush(g);
  }
  QPointF a, b;
  switch (direction) {
    case GradientDirection::BottomTop:
      a = r.bottomLeft(), b = r.topLeft();
      break;
    case GradientDirection::LeftRight:
      a = r.topLeft(), b = r.topRight();
      break;
    case GradientDirection::RightLeft:
      a = r.topRight(), b = r.topLeft();
      break;
    case GradientDirection::FromTopLeft:
      a = r.topLeft(), b = r.bottomRight();
      break;
    case GradientDirection::FromBottomLeft:
      a = r.bottomLeft(), b = r.topRight();
      break;
    // TopBottom lands here, as does a code outside the enumeration.
    default:
      a = r.topLeft(), b = r.bottomLeft();
      break;
  }
  QLinearGradient g(a, b);
  fill(g);
  return QBrush(g);
}

int ChartFont::PixelHeight() const {
  // In doubles: std::abs of the most negative int does not exist.
  const double points = std::min(std::abs(double(size)), double(kLargestFontSize));
  // Converts points to 96 dpi pixels, rounded: size 8 gives 10.67, so 11, and size -8 gives the
  // same. The cap of 1000 points gives 1333.
  return static_cast<int>(std::nearbyint(points * kChartDpi / 72.0));
}

QFont ChartFont::ToQFont() const {
  QFont f(name);
  // Qt accepts only pixel sizes above zero, so font size 0 becomes one pixel.
  f.setPixelSize(std::max(PixelHeight(), 1));
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeOut);
  return f;
}

}  // namespace qv::platform
