#include <algorithm>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/chart_text.h"

// Where everything goes: margins, title and legend take their room from the bounds,
// the shown axes take room for ticks, labels and titles, and the rest is the plot
// rectangle. Vertical axes are placed first: their label widths depend on their ticks,
// which depend on their pixel length, which does not depend on the label widths.
namespace qv::platform {
namespace {

constexpr double kGap = 3.0;  // pixels between ticks, labels and titles

}  // namespace

void Chart::ApplyAutomaticRanges() {
  for (size_t k = 0; k < axes_.size(); ++k) {
    ChartAxis& axis = axes_[k];
    rangeFromData_[k] = false;
    markerRoom_[k] = 0.0;
    if (!axis.Automatic()) continue;
    const bool horizontal = axis.Horizontal();
    double lo = 0.0, hi = 0.0;
    bool any = false;
    for (const ChartSeries* s : series_) {
      if (!s->Active || !s->WidensAxes) continue;
      if ((horizontal ? s->HorizAxis : s->VertAxis) != axis.Position()) continue;
      double a, b;
      if (!s->Extent(horizontal, axis.Logarithmic, a, b)) continue;
      ExtendRange(a, false, lo, hi, any);
      ExtendRange(b, false, lo, hi, any);
      markerRoom_[k] = std::max<double>(markerRoom_[k], s->AxisMarginPixels());
    }
    axis.ApplyDataRange(lo, hi, any);
    rangeFromData_[k] = any;
  }
}

void Chart::InflateAutomaticRange(AxisPosition position) {
  const size_t k = static_cast<size_t>(position);
  if (rangeFromData_[k]) axes_[k].InflateRange(markerRoom_[k]);
}

double Chart::AxisSpace(const ChartAxis& axis) const {
  if (!AxisShown(axis.Position())) return 0.0;
  double space = 0.0;
  if (axis.Ticks.visible) space += axis.Ticks.length;
  if (axis.Labels.visible) space += kGap + axis.LabelExtent();
  if (axis.Title.visible && !axis.Title.text.isEmpty() && axis.Title.inAxisPosition == 0)
    space += kGap + ChartTexts().TextSize(axis.Title.text, axis.Title.font).height();
  return space + 1.0;
}

void Chart::UpdateLayout(const QRect& bounds) {
  bounds_ = bounds;
  QRectF r = QRectF(bounds).adjusted(MarginLeft, MarginTop, -MarginRight, -MarginBottom);

  titleRect_ = QRectF();
  if (Title.visible && !Title.text.isEmpty()) {
    const QSizeF size = ChartTexts().TextSize(Title.text, Title.font);
    titleRect_ = QRectF(r.left(), r.top(), r.width(), size.height() + kGap);
    r.setTop(r.top() + titleRect_.height() + kGap);
  }

  legendRect_ = QRectF();
  // A legend beside the plot gets the plot's height at most; a longer one scrolls.
  double room = 0.0;
  if (Legend.customPosition)
    room = bounds.bottom() - (bounds.top() + Legend.top);
  else if (Legend.alignment == LegendAlignment::Left || Legend.alignment == LegendAlignment::Right)
    room = r.height();
  const QSizeF legend = LegendSize(room, legendRows_);
  Legend.firstItem = std::clamp(Legend.firstItem, 0, std::max(0, LegendItemCount() - legendRows_));
  if (Legend.visible && !legend.isEmpty()) {
    if (Legend.customPosition) {
      legendRect_ = QRectF(QPointF(bounds.left() + Legend.left, bounds.top() + Legend.top), legend);
    } else {
      const double gap = 2 * kGap;
      switch (Legend.alignment) {
        case LegendAlignment::Left:
          legendRect_ = QRectF(r.left(), r.top(), legend.width(), legend.height());
          if (Legend.resizeChart) r.setLeft(r.left() + legend.width() + gap);
          break;
        case LegendAlignment::Top:
          legendRect_ =
              QRectF(r.center().x() - legend.width() / 2, r.top(), legend.width(), legend.height());
          if (Legend.resizeChart) r.setTop(r.top() + legend.height() + gap);
          break;
        case LegendAlignment::Bottom:
          legendRect_ = QRectF(r.center().x() - legend.width() / 2, r.bottom() - legend.height(),
                               legend.width(), legend.height());
          if (Legend.resizeChart) r.setBottom(r.bottom() - legend.height() - gap);
          break;
        default:
          legendRect_ =
              QRectF(r.right() - legend.width(), r.top(), legend.width(), legend.height());
          if (Legend.resizeChart) r.setRight(r.right() - legend.width() - gap);
          break;
      }
    }
  }

  // An equal scale widens from the ranges asked for, never from its last result.
  for (ChartAxis& axis : axes_) axis.UndoWidening();
  ApplyAutomaticRanges();

  // Whole pixels keep the frame, ticks and grid crisp.
  const double top = std::round(r.top() + AxisSpace(Axis(AxisPosition::Top)));
  const double bottom =
      std::max(top + 1.0, std::round(r.bottom() - AxisSpace(Axis(AxisPosition::Bottom))));
  for (AxisPosition p : {AxisPosition::Left, AxisPosition::Right}) {
    Axis(p).SetPlotSpan(top, bottom);
    InflateAutomaticRange(p);
    Axis(p).ComputeTicks();
  }
  const double left = std::round(r.left() + AxisSpace(Axis(AxisPosition::Left)));
  const double right =
      std::max(left + 1.0, std::round(r.right() - AxisSpace(Axis(AxisPosition::Right))));
  for (AxisPosition p : {AxisPosition::Bottom, AxisPosition::Top}) {
    Axis(p).SetPlotSpan(left, right);
    InflateAutomaticRange(p);
    Axis(p).ComputeTicks();
  }
  plotRect_ = QRectF(QPointF(left, top), QPointF(right, bottom));
  ApplyEqualScales();
}

void Chart::ApplyEqualScales() {
  ChartAxis& bottom = Axis(AxisPosition::Bottom);
  for (AxisPosition p : {AxisPosition::Left, AxisPosition::Right}) {
    ChartAxis& vertical = Axis(p);
    if (!vertical.EqualScale || vertical.Logarithmic || bottom.Logarithmic) continue;
    const double h = bottom.UnitsPerPixel(), v = vertical.UnitsPerPixel();
    if (h <= 0.0 || v <= 0.0) continue;
    if (v < h) {
      vertical.WidenToScale(h);
      vertical.ComputeTicks();
    } else {
      bottom.WidenToScale(v);
      bottom.ComputeTicks();
    }
  }
}

}  // namespace qv::platform
