#pragma once

#include <QObject>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_style.h"

// The base of every series: what is drawn on which axes, in which colour, with which
// point labels ("marks"), and who owns it. A series belongs to at most one chart; the
// chart deletes its series, and deleting a series takes it off its chart.
namespace qv::platform {

class Chart;

// Whatever made a series (a curve plotter, a section display) may mark it as its own,
// so that a chart hook can find the owner of the series under the mouse.
class SeriesOwner {
 public:
  virtual ~SeriesOwner() = default;
};

enum class MarkStyle { Label = 0, Value = 1, LabelOrValue = 2 };

// Text labels beside the points, on a callout line above each point.
struct SeriesMarks {
  bool visible = false;
  MarkStyle style = MarkStyle::Label;
  bool transparent = false;
  ChartFont font;
  ChartBrush brush{RgbColor(255, 255, 225), BrushStyle::Solid};
  ChartPen frame;
  bool roundFrame = false;
  int angle = 0;  // degrees counter-clockwise; 90 reads upward from the point
  int drawEvery = 1;
  bool clip = false;  // marks outside the plot rectangle are left out
  bool multiLine = false;
  int margin = 2;  // pixels between text and frame
  ChartPen arrow;  // the callout line
  int arrowLength = 8;
  int arrowHeadSize = 0;
  int distance = 0;  // pixels left free between the point and the callout
  ChartShadow shadow;
};

// A hit of a mouse point on a series: the index of the point (or item), and whether
// the hit lies on the line between two points rather than on a point's marker.
struct SeriesHit {
  int index = -1;
  bool onLine = false;
  bool Hit() const { return index >= 0; }
};

class ChartSeries : public QObject {
 public:
  explicit ChartSeries(Chart* chart = nullptr);
  ~ChartSeries() override;
  ChartSeries(const ChartSeries&) = delete;
  ChartSeries& operator=(const ChartSeries&) = delete;

  // The class name written into style texts; a style text of another class is refused.
  virtual const char* ClassName() const = 0;
  // A new empty series of the same class (not on a chart).
  virtual std::unique_ptr<ChartSeries> NewOfSameClass() const = 0;

  Chart* ParentChart() const { return chart_; }
  // Moves the series onto `chart` (nullptr takes it off its chart, the caller then
  // owns it).
  void SetChart(Chart* chart);

  // ---- Settings
  QString Title;
  ChartColor Color = kColorDefault;  // a chart gives a series its next colour
  bool Active = true;
  bool ShowInLegend = true;
  // Takes part in the automatic ranges of its axes; off, it is drawn within the ranges
  // the other series give (cut at the plot's edge).
  bool WidensAxes = true;
  int Transparency = 0;  // percent
  AxisPosition HorizAxis = AxisPosition::Bottom;
  AxisPosition VertAxis = AxisPosition::Left;
  SeriesMarks Marks;
  Qt::CursorShape Cursor = Qt::ArrowCursor;  // shown while the mouse is over the series
  SeriesOwner* Owner = nullptr;              // not owned
  // Drawing order among the chart's series: larger keys are drawn first (behind), equal
  // keys in list order; the mouse finds the series drawn last first.
  int DrawOrder = 0;
  // A series (on this chart or another) that takes this one's visibility when the
  // legend's check box shows or hides it; not owned.
  QPointer<ChartSeries> Partner;

  // ---- Data
  virtual int Count() const = 0;
  virtual void Clear() = 0;

  // Changes inside BeginUpdate/EndUpdate ask for one repaint at the end.
  void BeginUpdate() { ++updating_; }
  void EndUpdate();
  // Asks the chart to repaint (unless updating or repaints are suppressed).
  void Changed();

  // ---- Geometry and drawing (in the pixels of the chart's last layout)
  // The range of the series' values along its horizontal or vertical axis;
  // `positiveOnly` leaves out values a logarithmic axis cannot show. False when the
  // series has no such values.
  virtual bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const = 0;
  // Draws the series inside the plot rectangle (the chart sets the clip).
  virtual void Draw(QPainter& painter) const = 0;
  // Draws the marks; unclipped unless Marks.clip.
  virtual void DrawMarks(QPainter& painter) const;
  // The point or item under a pixel position.
  virtual SeriesHit HitTest(const QPointF& pixel) const = 0;
  // Pixels an automatic axis keeps free at its ends for this series' markers.
  virtual int AxisMarginPixels() const { return 0; }
  // The small picture of the series in the legend.
  virtual void DrawLegendSymbol(QPainter& painter, const QRectF& rect) const;
  // The text of the mark of point `index`.
  virtual QString MarkText(int index) const;

  const ChartAxis* HorizontalAxis() const;
  const ChartAxis* VerticalAxis() const;
  double XToPixel(double x) const;
  double YToPixel(double y) const;
  QPointF ToPixel(double x, double y) const { return {XToPixel(x), YToPixel(y)}; }
  double PixelToX(double px) const;
  double PixelToY(double py) const;

  // The series colour as Qt colour with the series transparency applied.
  QColor SeriesQColor(ChartColor color = kColorDefault) const;

  // ---- Style text fields (see series_style_text.h); the base writes and reads the
  // fields common to all series, a class appends and reads its own.
  virtual void WriteClassStyle(std::vector<std::string>& fields) const;
  // Reads the class fields from `fields` starting at `pos`; false when they are not
  // valid (the series may then be half changed: callers apply texts to a scratch
  // series first).
  virtual bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos);
  // The number of class fields WriteClassStyle writes.
  virtual size_t ClassStyleFieldCount() const { return 0; }

 protected:
  // Draws one mark with its callout above `anchor` (pixels).
  void DrawMark(QPainter& painter, const QPointF& anchor, const QString& text) const;
  // The shadow, fill and frame of a mark box (nothing for transparent marks).
  void DrawMarkBox(QPainter& painter, const QRectF& box) const;
  // Whether the mark of point `index` is drawn (visible and every n-th).
  bool MarkDrawn(int index) const;
  // Where the callout of the mark of point `index` starts, in pixels.
  virtual bool MarkAnchor(int /*index*/, QPointF& /*anchor*/) const { return false; }
  virtual double MarkValue(int index) const { return index; }
  virtual QString PointLabel(int) const { return {}; }

 private:
  friend class Chart;
  Chart* chart_ = nullptr;
  int updating_ = 0;
};

// Extends [lo, hi] by v; `any` tells whether a value was taken before.
inline void ExtendRange(double v, bool positiveOnly, double& lo, double& hi, bool& any) {
  if (!(v == v) || (positiveOnly && v <= 0.0)) return;
  if (!any) {
    lo = hi = v;
    any = true;
  } else if (v < lo) {
    lo = v;
  } else if (v > hi) {
    hi = v;
  }
}

}  // namespace qv::platform
