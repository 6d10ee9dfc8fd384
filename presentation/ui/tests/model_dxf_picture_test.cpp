// What goes into the model section's DXF drawing, painted into model-dxf.png (build
// folder) for a look: coloured cells, mesh lines, isolines, the cut line, the colour bar
// with its labels and the axis ticks.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <string>

#include "presentation/exports/model_dxf.h"

namespace qv {
namespace {

QColor ColorOf(std::int32_t rgb) {
  return rgb == platform::dxf::kByLayer ? QColor(Qt::black)
                                        : QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::int32_t Ramp(double t) {
  const int r = static_cast<int>(255 * t), b = static_cast<int>(255 * (1 - t));
  return (r << 16) | (80 << 8) | b;
}

TEST(ModelDxfPicture, PaintsWhatTheDrawingHolds) {
  ModelDxfInput in;
  for (double x : {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0}) in.X.Append(x);
  const int nx = in.X.Length(), nz = 5;
  in.NodeZ = ararofdoubleM(nx);
  for (int i = 0; i < nx; ++i) {
    in.NodeZ[i] = arofdoubleM(nz);
    for (int j = 0; j < nz; ++j) in.NodeZ[i][j] = 0.3 * i + 2.5 * j;  // a sloping surface
  }
  in.CellColors.assign(nx - 1, std::vector<std::int32_t>(nz - 1));
  for (int i = 0; i + 1 < nx; ++i)
    for (int j = 0; j + 1 < nz; ++j) in.CellColors[i][j] = Ramp((i + j) / 9.0);
  for (double level : {10.0, 20.0, 50.0, 100.0, 150.0}) in.Levels.Append(level);
  for (int k = 0; k < 5; ++k) {
    in.LevelColors.push_back(Ramp(k / 4.0));
    in.LineColors.push_back(0x000000);
  }
  // Two isolines across the section.
  for (double depth : {3.0, 6.0}) {
    DxfShape line;
    line.color = 0x000000;
    for (int k = 0; k <= 30; ++k)
      line.points.push_back({double(k), depth + 1.5 * std::sin(k / 4.0)});
    in.Isolines.push_back(line);
  }
  for (complex p : {complex{0, 0}, complex{30, -9}, complex{15, -10}, complex{0, -10}})
    in.Cutting.Append(p);
  in.XMin = 0;
  in.XMax = 30;
  in.ZMin = 0;
  in.ZMax = 11.8;
  in.XLabels = {0, 10, 20, 30};
  in.ZLabels = {0, -5, -10};
  const platform::dxf::Drawing drawing = ModelDxfDrawing(in, DxfScales{});

  // The drawing spans about x -3 .. 35, y -14 .. 1: 25 pixels per unit.
  const double scale = 25.0, left = -4.0, top = 2.0;
  QImage image(1000, 450, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  auto px = [&](const platform::dxf::Point& p) {
    return QPointF((p.x - left) * scale, (top - p.y) * scale);
  };
  int cells = 0, texts = 0;
  for (const auto& e : drawing.Entities()) {
    QPolygonF polygon;
    for (const auto& p : e.points) polygon << px(p);
    using Kind = platform::dxf::Drawing::Entity::Kind;
    switch (e.kind) {
      case Kind::Hatch:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorOf(e.color));
        painter.drawPolygon(polygon);
        if (e.layer == "0") ++cells;
        break;
      case Kind::Polyline:
        painter.setPen(QPen(e.layer == "cutting" ? QColor(Qt::magenta) : ColorOf(e.color), 1.5));
        painter.setBrush(Qt::NoBrush);
        if (e.closed)
          painter.drawPolygon(polygon);
        else
          painter.drawPolyline(polygon);
        break;
      case Kind::Line:
        painter.setPen(QPen(ColorOf(e.color), 1.5));
        painter.drawPolyline(polygon);
        break;
      case Kind::Text: {
        QFont font = painter.font();
        font.setPixelSize(std::max(6, static_cast<int>(e.height * scale)));
        painter.setFont(font);
        painter.setPen(ColorOf(e.color));
        painter.drawText(polygon[0], QString::fromStdString(e.text));
        ++texts;
        break;
      }
    }
  }
  painter.end();
  EXPECT_EQ(cells, (nx - 1) * (nz - 1));
  EXPECT_EQ(texts, 4 + 4 + 3);  // colour-bar labels, x labels, depth labels
  const std::string path = std::string(QV_BINARY_DIR) + "/model-dxf.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

}  // namespace
}  // namespace qv
