#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "platform/dxf/dxf_writer.h"

// Paints what went into a DXF drawing into a picture for a look: hatches filled, the
// other entities in their colours (the cut line magenta), texts at their baselines. The
// drawing is fitted into `width` pixels with a margin; the layers in `hidden` are left
// out of the picture (not of the fitting).
namespace qv::testing {

inline QColor DxfColorOf(std::int32_t rgb) {
  return rgb == platform::dxf::kByLayer ? QColor(Qt::black)
                                        : QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

inline QImage PaintDxfDrawing(const platform::dxf::Drawing& drawing, int width = 1000,
                              const std::set<std::string>& hidden = {}) {
  double left = std::numeric_limits<double>::max(), right = -left, bottom = left, top = -left;
  for (const auto& e : drawing.Entities())
    for (const auto& p : e.points) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
  if (!(right > left) || !(top > bottom)) return {};
  const double margin = 0.05 * (right - left);
  left -= margin;
  right += 3 * margin;  // room for the labels right of the colour bar
  top += margin;
  bottom -= 2 * margin;
  const double scale = width / (right - left);
  QImage image(width, static_cast<int>((top - bottom) * scale), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  auto px = [&](const platform::dxf::Point& p) {
    return QPointF((p.x - left) * scale, (top - p.y) * scale);
  };
  using Kind = platform::dxf::Drawing::Entity::Kind;
  for (const auto& e : drawing.Entities()) {
    if (hidden.count(e.layer)) continue;
    QPolygonF polygon;
    for (const auto& p : e.points) polygon << px(p);
    switch (e.kind) {
      case Kind::Hatch:
        if (!e.lineAngles.empty()) {
          // Line hatches as the brush of their lines.
          const bool flat = e.lineAngles[0] == 0.0, steep = e.lineAngles[0] == 90.0;
          Qt::BrushStyle style = e.lineAngles[0] == 135.0 ? Qt::FDiagPattern : Qt::BDiagPattern;
          if (flat) style = Qt::HorPattern;
          if (steep) style = Qt::VerPattern;
          if (e.lineAngles.size() > 1) style = flat ? Qt::CrossPattern : Qt::DiagCrossPattern;
          painter.setPen(Qt::NoPen);
          painter.setBrush(QBrush(DxfColorOf(e.color), style));
          painter.drawPolygon(polygon);
          break;
        }
        // An outline in the fill colour: neighbouring hatches leave no seam.
        painter.setPen(QPen(DxfColorOf(e.color), 0.8));
        painter.setBrush(DxfColorOf(e.color));
        painter.drawPolygon(polygon);
        break;
      case Kind::Polyline:
        painter.setPen(QPen(e.layer == "cutting" ? QColor(Qt::magenta) : DxfColorOf(e.color), 1.2));
        painter.setBrush(Qt::NoBrush);
        if (e.closed)
          painter.drawPolygon(polygon);
        else
          painter.drawPolyline(polygon);
        break;
      case Kind::Line:
        painter.setPen(QPen(DxfColorOf(e.color), 1.2));
        painter.drawPolyline(polygon);
        break;
      case Kind::Text: {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, static_cast<int>(e.height * scale)));
        painter.setFont(font);
        painter.setPen(DxfColorOf(e.color));
        painter.drawText(polygon[0], QString::fromStdString(e.text));
        break;
      }
    }
  }
  return image;
}

}  // namespace qv::testing
