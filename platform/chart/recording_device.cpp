/*
 * Turns the painting of a chart into a list of vector primitives. RecordChart opens a QPainter on
 * a RecordingPaintDevice; the painter asks the device for its engine, sends pen, brush and
 * transform changes to updateState, and passes shapes to the draw calls, which map them to device
 * coordinates and append them to `primitives`. The device owns the engine, so the list outlives
 * the painter. Starting another painting on the same device does not empty the list, so its output
 * is appended until Clear is called.
 */
#include "platform/chart/recording_device.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <climits>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_style.h"

namespace qv::platform {
namespace {

// Claims every feature so that QPainter hands over primitives as they are (with the
// transform in the state) instead of rasterising what an engine lacks.
class RecordingPaintEngine : public QPaintEngine {
 public:
  RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  std::vector<RecordedPrimitive> primitives;

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // The flags tell which parts of the state changed; the rest keep the values from earlier calls,
  // so the draw calls can rely on these members at any time during a painting.
  void updateState(const QPaintEngineState& state) override {
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen) pen_ = state.pen();
    if (flags & DirtyBrush) brush_ = state.brush();
    if (flags & DirtyFont) font_ = state.font();
    if (flags & DirtyTransform) transform_ = state.transform();
  }

  void drawLines(const QLineF* lines, int count) override {
    for (int i = 0; i < count; ++i) AddPolyline(QPolygonF({lines[i].p1(), lines[i].p2()}));
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) polygon << points[i];
    if (mode == PolylineMode)
      AddPolyline(polygon);
    else
      AddPolygon(polygon);
  }

  void drawRects(const QRectF* rects, int count) override {
    for (int i = 0; i < count; ++i) {
      QPolygonF corners(rects[i]);
      corners.removeLast();  // QPolygonF of a rectangle repeats its first corner
      AddPolygon(corners);
    }
  }

  void drawEllipse(const QRectF& rect) override {
    QPainterPath path;
    path.addEllipse(rect);
    drawPath(path);
  }

  // Flattens curves in the path's own coordinates; the transform is applied afterwards in
  // AddPolygon or AddPolyline. With a brush set, an open subpath becomes a polygon too, because
  // filling closes it implicitly.
  void drawPath(const QPainterPath& path) override {
    const bool fill = brush_.style() != Qt::NoBrush;
    for (QPolygonF polygon : path.toSubpathPolygons()) {
      // A single point, or two equal ones, also counts as closed for Qt, hence the size test. For
      // a real outline the repeated end point is dropped: A, B, C, A is stored as A, B, C.
      const bool closed = polygon.size() > 2 && polygon.isClosed();
      if (closed) polygon.removeLast();
      if (closed || fill)
        AddPolygon(polygon);
      else
        AddPolyline(polygon);
    }
  }

  void drawPoints(const QPointF*, int) override {}

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    RecordedPrimitive r;
    r.kind = RecordedPrimitive::Kind::Text;
    r.text = item.text();
    r.position = transform_.map(p);
    // m11 and m12 are where the transform sends the x unit vector. Device y grows downwards, so
    // the sign is turned to count counter-clockwise: after rotate(-90) they are 0 and -1, atan2
    // gives -90 degrees and the stored angle is 90, text reading upwards.
    r.angle = -std::atan2(transform_.m12(), transform_.m11()) * 180.0 / M_PI;
    r.font = item.font();
    // The length of the transformed y unit vector, that is the scale across the baseline, which
    // rotation leaves unchanged.
    const double scale = std::hypot(transform_.m21(), transform_.m22());
    // A font set in points reports a pixel size of -1, so its height comes from the points: 12
    // points are a sixth of an inch, giving kChartDpi / 6 before scaling.
    r.textHeight =
        (r.font.pixelSize() > 0 ? r.font.pixelSize() : r.font.pointSizeF() * kChartDpi / 72.0) *
        scale;
    r.penColor = pen_.color();
    primitives.push_back(r);
  }

  void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { AddImage(rect); }
  void drawImage(const QRectF& rect, const QImage&, const QRectF&,
                 Qt::ImageConversionFlags) override {
    AddImage(rect);
  }

 private:
  void Stroke(RecordedPrimitive& r) const {
    r.stroked = pen_.style() != Qt::NoPen && pen_.color().alpha() != 0;
    r.penColor = pen_.color();
    r.penWidth = pen_.widthF();
  }
  // Nothing is recorded without a pen. A pen whose colour is fully transparent still gives a
  // primitive, with `stroked` false.
  void AddPolyline(const QPolygonF& polygon) {
    if (pen_.style() == Qt::NoPen) return;
    RecordedPrimitive r;
    r.kind = RecordedPrimitive::Kind::Polyline;
    r.points = transform_.map(polygon);
    Stroke(r);
    primitives.push_back(r);
  }
  // Kept if the outline or the fill can be seen; a polygon with neither leaves no trace in the
  // list.
  void AddPolygon(const QPolygonF& polygon) {
    RecordedPrimitive r;
    r.kind = RecordedPrimitive::Kind::Polygon;
    r.points = transform_.map(polygon);
    Stroke(r);
    r.filled = brush_.style() != Qt::NoBrush && brush_.color().alpha() != 0;
    r.fillColor = brush_.color();
    if (r.stroked || r.filled) primitives.push_back(r);
  }
  void AddImage(const QRectF& rect) {
    RecordedPrimitive r;
    r.kind = RecordedPrimitive::Kind::Image;
    // mapRect returns an upright rectangle, so a rotated image is recorded as the box around it.
    // Its pixels are not kept.
    r.rect = transform_.mapRect(rect);
    primitives.push_back(r);
  }

  QPen pen_;
  QBrush brush_;
  QFont font_;
  QTransform transform_;
};

}  // namespace

RecordingPaintDevice::RecordingPaintDevice(QSize size)
    : size_(size), engine_(std::make_unique<RecordingPaintEngine>()) {}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const {
  return engine_.get();
}

const std::vector<RecordedPrimitive>& RecordingPaintDevice::Primitives() const {
  // The cast holds because the constructor puts no other engine type into `engine_`; the header
  // knows just the QPaintEngine base.
  return static_cast<RecordingPaintEngine*>(engine_.get())->primitives;
}

void RecordingPaintDevice::Clear() {
  static_cast<RecordingPaintEngine*>(engine_.get())->primitives.clear();
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const {
  switch (metric) {
    case PdmWidth:
      return size_.width();
    case PdmHeight:
      return size_.height();
    case PdmWidthMM:
      // 25.4 mm to the inch, cut to whole millimetres: a width of kChartDpi pixels is reported as
      // 25.
      return static_cast<int>(size_.width() * 25.4 / kChartDpi);
    case PdmHeightMM:
      return static_cast<int>(size_.height() * 25.4 / kChartDpi);
    case PdmNumColors:
      return INT_MAX;
    case PdmDepth:
      return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return static_cast<int>(kChartDpi);
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // Qt expects the ratio multiplied by this fixed-point factor, so the bare factor means a
      // ratio of 1, in agreement with the case above.
      return static_cast<int>(devicePixelRatioFScale());
    default:
      return QPaintDevice::metric(metric);
  }
}

std::vector<RecordedPrimitive> RecordChart(Chart& chart, QSize size) {
  if (size.isEmpty()) size = chart.size();
  RecordingPaintDevice device(size);
  {
    // The inner block ends the painter before the primitives are read and before the device is
    // destroyed, as a paint device must outlive its painter.
    QPainter painter(&device);
    chart.SetPrinting(true);
    chart.Draw(painter, QRect(QPoint(0, 0), size));
    chart.SetPrinting(false);
  }
  // Comes after printing mode is switched off, so the layout is worked out in the chart's normal
  // state.
  chart.UpdateLayout();
  return device.Primitives();
}

}  // namespace qv::platform
