#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

// A paint device that keeps what is drawn on it as vector primitives (lines, outlines,
// filled polygons, texts with their positions) in device coordinates, for writers of
// drawing formats such as DXF. Curves arrive as polygons; clipping is not applied, so
// the primitives are whole as drawn.
namespace qv::platform {

class Chart;

struct RecordedPrimitive {
  enum class Kind { Polyline, Polygon, Text, Image };
  Kind kind = Kind::Polyline;
  QPolygonF points;  // Polyline: the vertices; Polygon: the outline (not repeated)
  bool stroked = false;
  QColor penColor;
  double penWidth = 0.0;
  bool filled = false;
  QColor fillColor;
  QString text;             // Text
  QPointF position;         // Text: the start of its baseline
  double angle = 0.0;       // Text: degrees counter-clockwise from the x axis
  QFont font;               // Text
  double textHeight = 0.0;  // Text: the font's height in device units
  QRectF rect;              // Image: where it was drawn
};

class RecordingPaintDevice : public QPaintDevice {
 public:
  explicit RecordingPaintDevice(QSize size);
  ~RecordingPaintDevice() override;

  QPaintEngine* paintEngine() const override;
  const std::vector<RecordedPrimitive>& Primitives() const;
  void Clear();

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  QSize size_;
  std::unique_ptr<QPaintEngine> engine_;
};

// Draws the chart onto a recording device of `size` (the chart's own size when empty)
// and returns the primitives.
std::vector<RecordedPrimitive> RecordChart(Chart& chart, QSize size = {});

}  // namespace qv::platform
