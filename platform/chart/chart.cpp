/*
 * Keeps the chart's lists of series and tools and turns mouse input into zooming, panning, legend
 * clicks and hook calls. Series and tools enter and leave through Attach and Detach, and the chart
 * deletes those still attached when it goes. Zoom and pan share one saved set of axis ranges:
 * RememberRanges fills it before the first change and UndoZoom puts it back. A drag starts in
 * mousePressEvent, lives in drag_, dragStart_ and dragNow_, and ends on release. Hit tests and
 * zooming convert pixels with the last layout, so a changed range is laid out again before its
 * hook runs.
 */
#include "platform/chart/chart.h"

#include <QWheelEvent>

#include <QPaintEvent>
#include <algorithm>

#include "platform/chart/repaint_switch.h"

namespace qv::platform {
namespace {

// Colours given to series in the order they join a chart.
constexpr ChartColor kSeriesColors[] = {kRed,
                                        kGreen,
                                        kBlue,
                                        RgbColor(255, 128, 0),
                                        RgbColor(255, 0, 255),
                                        RgbColor(0, 128, 128),
                                        RgbColor(0, 0, 128),
                                        RgbColor(128, 0, 0),
                                        RgbColor(128, 128, 0),
                                        RgbColor(128, 0, 128),
                                        kGray,
                                        kBlack};

}  // namespace

Chart::Chart(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends moves only while a button is down, and the cursor could not change
  // over a series.
  setMouseTracking(true);
  // Qt no longer clears the widget before paintEvent, so Draw has to cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  Title.font.size = 10;
  Title.font.color = RgbColor(0, 0, 128);
  Legend.font.size = 8;
  ZoomPen.color = kBlack;
  ZoomPen.style = PenStyle::Dot;
  // The ChartAxis constructor switches its grid on; the top and right axes would lay a second grid
  // over the same plot.
  Axis(AxisPosition::Top).Grid.visible = false;
  Axis(AxisPosition::Right).Grid.visible = false;
}

Chart::~Chart() {
  // Series and tools first: they tell this chart that they leave, which needs the
  // chart still whole.
  while (!tools_.empty()) delete tools_.back();
  while (!series_.empty()) delete series_.back();
}

bool Chart::AxisShown(AxisPosition position) const {
  const ChartAxis& axis = Axis(position);
  if (!axis.Visible) return false;
  if (position == AxisPosition::Left || position == AxisPosition::Bottom) return true;
  // Hiding the last active series of a top or right axis therefore hides the axis too, and showing
  // it again brings the axis back.
  return std::any_of(series_.begin(), series_.end(), [position](const ChartSeries* s) {
    return s->Active && (s->HorizAxis == position || s->VertAxis == position);
  });
}

int Chart::IndexOfSeries(const ChartSeries* series) const {
  auto it = std::find(series_.begin(), series_.end(), series);
  return it == series_.end() ? -1 : static_cast<int>(it - series_.begin());
}

// Relies on each series detaching itself in its destructor: that shrinks series_ and ends the
// loop. Pointers to the series held elsewhere dangle afterwards.
void Chart::DeleteAllSeries() {
  while (!series_.empty()) delete series_.back();
  colorsGiven_ = 0;
  Invalidate();
}

// Attaching a series twice has no effect. Only a series still at kColorDefault draws from the
// palette, so one with its own colour uses up no entry. With twelve entries, the thirteenth such
// series gets kRed again.
void Chart::Attach(ChartSeries* series) {
  if (std::find(series_.begin(), series_.end(), series) != series_.end()) return;
  series_.push_back(series);
  if (series->Color == kColorDefault) {
    constexpr int n = sizeof kSeriesColors / sizeof kSeriesColors[0];
    series->Color = kSeriesColors[colorsGiven_++ % n];
  }
  Invalidate();
}

// Only forgets the pointer; deleting the series is left to the caller, and an unknown pointer
// changes nothing.
void Chart::Detach(ChartSeries* series) {
  series_.erase(std::remove(series_.begin(), series_.end(), series), series_.end());
  Invalidate();
}

void Chart::Attach(ChartTool* tool) {
  if (std::find(tools_.begin(), tools_.end(), tool) == tools_.end()) tools_.push_back(tool);
  Invalidate();
}

void Chart::Detach(ChartTool* tool) {
  tools_.erase(std::remove(tools_.begin(), tools_.end(), tool), tools_.end());
  Invalidate();
}

void Chart::Invalidate() {
  if (!ChartRepaintsSuppressed()) update();
}

void Chart::RaiseFontSizes(int points) {
  for (ChartAxis& axis : axes_) {
    axis.Labels.font.size += points;
    axis.Title.font.size += points;
  }
  Title.font.size += points;
  Legend.font.size += points;
  for (ChartSeries* s : series_) s->Marks.font.size += points;
  Invalidate();
}

// ---- Zoom and pan

QRect Chart::LayoutBounds() const {
  return bounds_.isValid() ? bounds_ : rect();
}

// Only the first zoom or pan saves the ranges. Later ones return here, so one UndoZoom leads back
// past all of them.
void Chart::RememberRanges() {
  if (zoomed_) return;
  for (size_t i = 0; i < axes_.size(); ++i)
    savedRanges_[i] = {axes_[i].Automatic(), axes_[i].Minimum(), axes_[i].Maximum()};
  zoomed_ = true;
}

// Takes the rectangle in any orientation; one without width or height is ignored, as it would
// collapse a range.
void Chart::ZoomToPixelRect(const QRectF& rect) {
  const QRectF r = rect.normalized();
  if (r.width() <= 0 || r.height() <= 0) return;
  RememberRanges();
  for (ChartAxis& axis : axes_) {
    const double a = axis.Horizontal() ? r.left() : r.top();
    const double b = axis.Horizontal() ? r.right() : r.bottom();
    // Both limits are converted before SetMinMax changes the range that the conversion uses. On an
    // upright vertical axis the top pixel gives the larger value; SetMinMax puts the two in order.
    axis.SetMinMax(axis.PixelToValue(a), axis.PixelToValue(b));
  }
  UpdateLayout(LayoutBounds());
  if (OnZoom) OnZoom();
  Invalidate();
}

void Chart::UndoZoom() {
  if (!zoomed_) return;
  for (size_t i = 0; i < axes_.size(); ++i) {
    const AxisState& s = savedRanges_[i];
    // SetMinMax makes the axis fixed, so the automatic flag must be restored after it, not before.
    axes_[i].SetMinMax(s.minimum, s.maximum);
    axes_[i].SetAutomatic(s.automatic);
  }
  zoomed_ = false;
  UpdateLayout(LayoutBounds());
  if (OnUndoZoom) OnUndoZoom();
  Invalidate();
}

// Shifts the range against the mouse so that the picture follows it. With 0 to 100 on pixels 50 to
// 250 and dx = 20, the limits are read at pixels 30 and 230, giving -10 to 90. Working in pixels
// makes a logarithmic axis move by equal decades at both ends.
void Chart::PanByPixels(double dx, double dy) {
  if (Panning == PanMode::None) return;
  RememberRanges();
  for (ChartAxis& axis : axes_) {
    const bool horizontal = axis.Horizontal();
    if (horizontal && Panning == PanMode::Vertical) continue;
    if (!horizontal && Panning == PanMode::Horizontal) continue;
    const double d = horizontal ? dx : dy;
    if (d == 0.0) continue;
    const double a = axis.PixelToValue(axis.ValueToPixel(axis.Minimum()) - d);
    const double b = axis.PixelToValue(axis.ValueToPixel(axis.Maximum()) - d);
    axis.SetMinMax(a, b);
  }
  UpdateLayout(LayoutBounds());
  if (OnScroll) OnScroll();
  Invalidate();
}

std::vector<ChartSeries*> Chart::SeriesInDrawingOrder() const {
  std::vector<ChartSeries*> order(series_);
  // A higher DrawOrder is drawn earlier and so lies lower; equal ones keep the order in which they
  // joined. Orders 0, 5, 0 for series one, two, three draw as two, one, three.
  std::stable_sort(order.begin(), order.end(), [](const ChartSeries* a, const ChartSeries* b) {
    return a->DrawOrder > b->DrawOrder;
  });
  return order;
}

ChartSeries* Chart::SeriesAt(const QPointF& pixel, SeriesHit* hit) const {
  const std::vector<ChartSeries*> order = SeriesInDrawingOrder();
  // Backwards through the drawing order, so that the series painted last, on top, is found first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!(*it)->Active) continue;
    SeriesHit h = (*it)->HitTest(pixel);
    if (h.Hit()) {
      if (hit) *hit = h;
      return *it;
    }
  }
  if (hit) *hit = {};
  return nullptr;
}

// ---- Widget events

void Chart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Draw(painter, rect());
  // Drawn after the chart so that the zoom rectangle lies over everything in it.
  if (drag_ == Drag::Zoom) {
    painter.setPen(ZoomPen.ToQPen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(dragStart_, dragNow_).normalized());
  }
}

void Chart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Laid out at once, not at the next paint, so that OnResize already finds the new pixel
  // positions.
  UpdateLayout();
  if (OnResize) OnResize();
}

// Offers the press in a fixed order: OnMouseDown, active tools, legend scroll bar, legend check
// boxes, series, then zoom or pan. A tool that returns true, or a legend hit, ends it there.
void Chart::mousePressEvent(QMouseEvent* event) {
  CancelMouse = false;
  const QPointF pos = event->position();
  if (OnMouseDown) OnMouseDown(*event);
  for (ChartTool* tool : tools_)
    if (tool->Active && tool->MousePress(*event)) return;
  if (const QRectF bar = LegendScrollBar(); bar.contains(pos)) {
    // A press beside the thumb pages the legend that way.
    const QRectF thumb = LegendScrollThumb();
    // With 4 rows shown from entry 0, a press below the thumb asks for entry 4. A press on the
    // thumb scrolls nothing but still returns, so no zoom starts under the bar.
    if (pos.y() < thumb.top())
      ScrollLegendTo(Legend.firstItem - legendRows_);
    else if (pos.y() > thumb.bottom())
      ScrollLegendTo(Legend.firstItem + legendRows_);
    return;
  }
  if (Legend.visible && Legend.checkBoxes) {
    for (const LegendEntry& e : LegendEntries(legendRect_)) {
      if (e.checkBox.contains(pos)) {
        e.series->Active = !e.series->Active;
        // The partner takes the same state, not a toggle of its own, so the two cannot drift apart
        // here. It may sit in another chart, which then needs its own repaint.
        if (ChartSeries* partner = e.series->Partner) {
          partner->Active = e.series->Active;
          if (partner->ParentChart() && partner->ParentChart() != this)
            partner->ParentChart()->Invalidate();
        }
        Invalidate();
        return;
      }
    }
  }
  SeriesHit hit;
  if (ChartSeries* series = SeriesAt(pos, &hit); series && OnClickSeries)
    OnClickSeries(*series, hit.index, *event);
  // Tested after OnClickSeries, so that this hook too can set CancelMouse and keep a drag from
  // starting.
  if (CancelMouse || !plotRect_.contains(pos)) return;
  if (event->button() == Qt::LeftButton && ZoomEnabled) {
    drag_ = Drag::Zoom;
  } else if (event->button() == Qt::RightButton && Panning != PanMode::None) {
    drag_ = Drag::Pan;
  }
  dragStart_ = dragNow_ = pos;
}

void Chart::mouseMoveEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  if (OnMouseMove) OnMouseMove(*event);
  for (ChartTool* tool : tools_)
    if (tool->Active) tool->MouseMove(*event);
  // A hook or tool that sets CancelMouse during the move drops a drag already under way.
  if (CancelMouse) drag_ = Drag::None;
  if (drag_ == Drag::Zoom) {
    dragNow_ = pos;
    update();
  } else if (drag_ == Drag::Pan) {
    // The offset counts from the previous move, since the ranges have already followed the mouse
    // that far.
    const QPointF d = pos - dragNow_;
    dragNow_ = pos;
    PanByPixels(d.x(), d.y());
  } else {
    ChartSeries* series = SeriesAt(pos);
    setCursor(series ? series->Cursor : Qt::ArrowCursor);
  }
}

void Chart::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF pos = event->position();
  for (ChartTool* tool : tools_)
    if (tool->Active) tool->MouseRelease(*event);
  if (drag_ == Drag::Zoom && !CancelMouse) {
    const QPointF d = pos - dragStart_;
    // Dragging right and down zooms, left and up undoes. With a minimum of 16, an offset of (50,
    // 30) zooms and (-40, -30) undoes, while (50, -30) or (10, 80) does neither.
    if (d.x() > ZoomMinimumPixels && d.y() > ZoomMinimumPixels) {
      ZoomToPixelRect(QRectF(dragStart_, pos));
    } else if (d.x() < -ZoomMinimumPixels && d.y() < -ZoomMinimumPixels) {
      UndoZoom();
    }
  }
  const bool wasZooming = drag_ == Drag::Zoom;
  drag_ = Drag::None;
  // A drag too short to zoom changes no range, so the rectangle has to be wiped by a repaint of
  // its own.
  if (wasZooming) update();
  if (OnMouseUp) OnMouseUp(*event);
}

void Chart::wheelEvent(QWheelEvent* event) {
  // Qt hands an ignored wheel event on to the parent widget; an accepted one stops here.
  if (WheelPassesOn)
    event->ignore();
  else
    event->accept();
}

void Chart::mouseDoubleClickEvent(QMouseEvent* event) {
  // With no OnSeriesSetup hook or no series under the mouse, the double click counts as an
  // ordinary press.
  ChartSeries* series = OnSeriesSetup ? SeriesAt(event->position()) : nullptr;
  if (!series) {
    mousePressEvent(event);
    return;
  }
  // The settings open in place of a zoom or pan, which the press of the click began.
  const bool wasZooming = drag_ == Drag::Zoom;
  drag_ = Drag::None;
  if (wasZooming) update();
  OnSeriesSetup(*series);
}

}  // namespace qv::platform
