#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <array>
#include <functional>

#include "platform/chart/chart_color.h"
#include "platform/chart/chart_series.h"
#include "platform/chart/chart_tool.h"

// The image tool: a picture stretched over the extent of a series (usually two
// corner points), drawn under the series. The section displays render their colour
// images into it. A transparency blends it with what lies below, and pixels of the
// transparent colour are left out altogether.
namespace qv::platform {

class ChartImageTool : public ChartTool {
 public:
  explicit ChartImageTool(Chart* chart = nullptr, ChartSeries* series = nullptr);

  // The series whose extent the picture covers (not owned).
  ChartSeries* Series() const { return series_; }
  void SetSeries(ChartSeries* series);

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

  int Transparency = 0;                      // percent; 0 opaque
  ChartColor TransparentColor = kColorNone;  // pixels of this colour are not drawn
  bool Stretch = true;                       // false: the picture at its own size
  // The picture is painted after the chart's series instead of before them, over what
  // the series draw.
  bool DrawOverSeriesFlag = false;
  // The picture turned by this many degrees about RotationCentre (axis values), in
  // axis values: a point (x, y) goes to (cx + dx cos a - dy sin a, cy + dx sin a +
  // dy cos a) with (dx, dy) its offset from the centre. Only on linear axes.
  double RotationAngle = 0.0;
  QPointF RotationCentre;

  // Called just before and after the picture is drawn; the owner may redraw the
  // picture in OnBeforeDraw.
  std::function<void(ChartImageTool&, QPainter&)> OnBeforeDraw;
  std::function<void(ChartImageTool&, QPainter&)> OnAfterDraw;
  // Called when the pixel size of the covered rectangle changed since the last draw.
  std::function<void(ChartImageTool&)> OnResize;

  // The covered rectangle in chart pixels (empty without a series or extent).
  QRectF ImageRect() const;
  // Axis values of a chart pixel and back, on the series' axes.
  QPointF PixelToValue(const QPointF& pixel) const;
  QPointF ValueToPixel(const QPointF& value) const;
  // Whether the picture is drawn turned.
  bool Rotated() const;
  // The chart pixel where the point of the picture shown at `pixel` lies before the
  // turn (in ImageRect's frame); `pixel` itself when the picture is not turned.
  QPointF UnrotatedPixel(const QPointF& pixel) const;
  // Where ImageRect's top-left, top-right, bottom-right and bottom-left corners are
  // drawn, in chart pixels.
  std::array<QPointF, 4> DrawnCorners() const;
  // The picture covers `pixel` as drawn.
  bool Covers(const QPointF& pixel) const;

  void DrawBehindSeries(QPainter& painter) override;
  void DrawOverSeries(QPainter& painter) override;

 private:
  void Paint(QPainter& painter);
  const QImage& DrawnPicture();

  QPointer<ChartSeries> series_;
  QImage picture_;
  QImage masked_;  // picture_ with the transparent colour cleared
  ChartColor maskedColor_ = kColorNone;
  qint64 maskedKey_ = 0;
  QSize lastSize_;
};

}  // namespace qv::platform
