#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "platform/chart/chart_axis.h"
#include "platform/chart/chart_series.h"
#include "platform/chart/chart_style.h"
#include "platform/chart/chart_tool.h"

// The chart: a plot rectangle inside pixel margins, with a title, a legend, four
// axes, series and tools. It paints through QPainter onto itself or, with Draw, onto
// any paint device (pictures, PDF, SVG, printers, the recording device of the CAD
// writers); chart_export.h has the helpers for those.
//
// Settings are public fields read at every layout; after changing them call
// Invalidate(). Data changes of series invalidate by themselves. Pixel conversions of
// axes and series refer to the last layout (a paint, Draw or UpdateLayout).
namespace qv::platform {

enum class LegendAlignment { Right = 0, Left = 1, Top = 2, Bottom = 3 };

struct ChartLegend {
  bool visible = true;
  LegendAlignment alignment = LegendAlignment::Right;
  bool customPosition = false;  // at (left, top) pixels, over the chart
  int left = 0;
  int top = 0;
  bool resizeChart = true;  // the plot makes room for the legend (never when custom)
  bool checkBoxes = false;  // a check box per entry shows and hides its series
  // A legend longer than the room beside the plot shows a run of its entries with a
  // scroll bar; this is the first entry of the run (kept within the entries).
  int firstItem = 0;
  ChartFont font;
  ChartBrush brush{kWhite, BrushStyle::Solid};
  ChartPen frame;
  ChartShadow shadow;
};

struct ChartTitle {
  bool visible = true;
  QString text;  // may hold the chart's mini-markup
  ChartFont font;
};

enum class PanMode { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

class Chart : public QWidget {
  Q_OBJECT

 public:
  explicit Chart(QWidget* parent = nullptr);
  ~Chart() override;

  // ---- Axes
  ChartAxis& Axis(AxisPosition position) { return axes_[static_cast<int>(position)]; }
  const ChartAxis& Axis(AxisPosition position) const { return axes_[static_cast<int>(position)]; }
  ChartAxis& LeftAxis() { return Axis(AxisPosition::Left); }
  ChartAxis& RightAxis() { return Axis(AxisPosition::Right); }
  ChartAxis& TopAxis() { return Axis(AxisPosition::Top); }
  ChartAxis& BottomAxis() { return Axis(AxisPosition::Bottom); }
  const ChartAxis& LeftAxis() const { return Axis(AxisPosition::Left); }
  const ChartAxis& BottomAxis() const { return Axis(AxisPosition::Bottom); }
  // Whether an axis takes room and is drawn: visible, and the left or bottom axis or
  // one that an active series uses.
  bool AxisShown(AxisPosition position) const;

  // ---- Series and tools (in drawing order; the chart owns them)
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  ChartSeries* Series(int index) const { return series_.at(static_cast<size_t>(index)); }
  const std::vector<ChartSeries*>& SeriesList() const { return series_; }
  // The series in the order they are drawn (by DrawOrder, see ChartSeries).
  std::vector<ChartSeries*> SeriesInDrawingOrder() const;
  int IndexOfSeries(const ChartSeries* series) const;
  void DeleteAllSeries();
  const std::vector<ChartTool*>& Tools() const { return tools_; }

  // ---- Look
  ChartTitle Title;
  ChartLegend Legend;
  int MarginLeft = 10;
  int MarginTop = 10;
  int MarginRight = 16;
  int MarginBottom = 10;
  ChartColor BackColor = kWhite;                   // the whole panel
  ChartBrush BackWall{kWhite, BrushStyle::Clear};  // the plot rectangle
  ChartPen PlotFrame;                              // frame around the plot rectangle
  // The grid and the axes are drawn under the pictures of the tools and the series
  // (true), or over them (false).
  bool AxisBehind = true;

  // ---- Mouse
  bool ZoomEnabled = true;
  int ZoomMinimumPixels = 16;
  ChartPen ZoomPen;
  PanMode Panning = PanMode::Both;
  // A mouse-down hook sets this to keep the chart from starting a zoom or pan.
  bool CancelMouse = false;
  // The chart does nothing with the wheel; switched off, the wheel over it reaches
  // nothing around it either (a scrolling parent, say).
  bool WheelPassesOn = true;

  // ---- Hooks
  std::function<void(QPainter&)> OnBeforeDrawSeries;
  std::function<void(QPainter&)> OnAfterDraw;
  std::function<void()> OnResize;
  std::function<void(QMouseEvent&)> OnMouseDown;
  std::function<void(QMouseEvent&)> OnMouseMove;
  std::function<void(QMouseEvent&)> OnMouseUp;
  // A press on a series: the series under the mouse and the index of its point.
  std::function<void(ChartSeries&, int index, QMouseEvent&)> OnClickSeries;
  // A double click on a series: its owner may open the settings of the series.
  std::function<void(ChartSeries&)> OnSeriesSetup;
  std::function<void()> OnZoom;
  std::function<void()> OnUndoZoom;
  std::function<void()> OnScroll;

  // ---- Layout and drawing
  void UpdateLayout() { UpdateLayout(rect()); }
  void UpdateLayout(const QRect& bounds);
  // Lays the chart out for `bounds` and paints it there.
  void Draw(QPainter& painter, const QRect& bounds);
  QRect PlotRect() const { return plotRect_.toAlignedRect(); }
  // The legend box of the last layout (empty without a legend).
  QRectF LegendRect() const { return legendRect_; }
  // The series the legend lists, and of them the run it shows (last layout).
  int LegendItemCount() const;
  int LegendRowsShown() const { return legendRows_; }
  // The place of a series among the listed ones; -1 when it is not listed.
  int LegendIndexOf(const ChartSeries* series) const;
  bool LegendShows(const ChartSeries* series) const;
  // Scrolls the legend so that entry `first` leads its run (kept within the entries).
  void ScrollLegendTo(int first);
  QRectF PlotRectF() const { return plotRect_; }
  QRect Bounds() const { return bounds_; }
  // Set while the chart is drawn for a file or a printer.
  bool Printing() const { return printing_; }
  void SetPrinting(bool printing) { printing_ = printing; }
  // Requests a repaint, unless repaints are suppressed (repaint_switch.h).
  void Invalidate();

  // ---- Zoom and pan
  void ZoomToPixelRect(const QRectF& rect);
  void UndoZoom();
  bool Zoomed() const { return zoomed_; }
  // Moves the ranges of the axes by a mouse offset in pixels.
  void PanByPixels(double dx, double dy);

  // The topmost active series with a point or item under `pixel`.
  ChartSeries* SeriesAt(const QPointF& pixel, SeriesHit* hit = nullptr) const;

  // Raises every font of the chart by `points` (negative lowers them); charts with
  // more fonts of their own add them.
  virtual void RaiseFontSizes(int points);

  QSize sizeHint() const override { return {480, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  friend class ChartSeries;
  friend class ChartTool;
  void Attach(ChartSeries* series);
  void Detach(ChartSeries* series);
  void Attach(ChartTool* tool);
  void Detach(ChartTool* tool);

  // chart_layout.cpp
  void ApplyAutomaticRanges();
  void InflateAutomaticRange(AxisPosition position);
  double AxisSpace(const ChartAxis& axis) const;
  // The vertical axes with EqualScale and the bottom axis brought to one scale.
  void ApplyEqualScales();
  // chart_draw.cpp
  void DrawGrid(QPainter& painter) const;
  void DrawAxis(QPainter& painter, const ChartAxis& axis) const;
  void DrawTitle(QPainter& painter) const;
  // chart_legend.cpp
  struct LegendEntry {
    ChartSeries* series;
    QRectF box;       // the whole entry
    QRectF checkBox;  // empty without check boxes
  };
  // The box of the legend, at most `room` high (0: no bound); `rows` receives how many
  // entries it shows.
  QSizeF LegendSize(double room, int& rows) const;
  std::vector<LegendEntry> LegendEntries(const QRectF& legendRect) const;
  void DrawLegend(QPainter& painter) const;
  // The legend's scroll bar (empty when every entry shows) and its thumb.
  QRectF LegendScrollBar() const;
  QRectF LegendScrollThumb() const;
  bool ListedInLegend(const ChartSeries* series) const;

  struct AxisState {
    bool automatic;
    double minimum;
    double maximum;
  };
  void RememberRanges();
  // The bounds of the last layout, or the widget's before the first one.
  QRect LayoutBounds() const;

  std::array<ChartAxis, 4> axes_{ChartAxis(AxisPosition::Left), ChartAxis(AxisPosition::Top),
                                 ChartAxis(AxisPosition::Right), ChartAxis(AxisPosition::Bottom)};
  std::vector<ChartSeries*> series_;
  std::vector<ChartTool*> tools_;
  int colorsGiven_ = 0;
  // Per axis, from the last automatic range: whether series gave it values, and the
  // marker room they ask for.
  std::array<bool, 4> rangeFromData_{};
  std::array<double, 4> markerRoom_{};

  QRect bounds_;
  QRectF plotRect_;
  QRectF titleRect_;
  QRectF legendRect_;
  int legendRows_ = 0;
  bool printing_ = false;

  bool zoomed_ = false;
  std::array<AxisState, 4> savedRanges_{};
  enum class Drag { None, Zoom, Pan } drag_ = Drag::None;
  QPointF dragStart_;
  QPointF dragNow_;
};

}  // namespace qv::platform
