/*
 * Shows an editable opacity curve over the histogram of a parameter. The chart's mouse handlers
 * change the caller's curve in place through the reference curve_, and ShowCurve then copies it
 * back into the chart. A press comes before a drag and stores the modifier keys the drag uses; the
 * release reports the change. The curve has to outlive the dialog.
 */
#include "viewer3d/ui/opacity_window.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/chart/area_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/drag_point_tool.h"
#include "platform/chart/line_series.h"
#include "viewer3d/view_controls.h"

namespace qv {

Tgipstrans::Tgipstrans(arofXYPairM& curve, QWidget* parent) : QDialog(parent), curve_(curve) {
  setWindowTitle("Opacity vs parameter value");
  resize(546, 332);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Chart1 = new platform::Chart(this);
  Chart1->setToolTip("Move points to change transparency of parameter");
  Chart1->Legend.visible = false;
  Chart1->LeftAxis().EndPosition = 95;
  Chart1->RightAxis().EndPosition = 95;
  // A fixed range keeps the opacity scale still while points are dragged.
  Chart1->RightAxis().SetMinMax(0, 100);
  layout->addWidget(Chart1);
  Series1 = new platform::AreaSeries(Chart1);
  Series1->AreaBrush.color = platform::RgbColor(64, 128, 128);
  Series1->Transparency = 50;
  Series1->ShowInLegend = false;
  Series2 = new platform::LineSeries(Chart1);
  Series2->VertAxis = platform::AxisPosition::Right;
  Series2->Pointer.visible = true;
  Series2->Pointer.style = platform::PointerStyle::Circle;
  Series2->Pointer.horizSize = Series2->Pointer.vertSize = 3;
  ChartTool1 = new platform::ChartDragPointTool(Chart1);
  ChartTool1->Series = Series2;
  ChartTool1->OnDrag = [this](int index, double y) { ChartTool1DragPoint(index, y); };
  Chart1->OnMouseDown = [this](QMouseEvent& e) {
    // The opacity curve hangs on the right axis, so the click's height is read there and not on
    // the histogram's axis.
    const double opacity = Chart1->RightAxis().PixelToValue(e.position().y());
    Chart1MouseDown(e.button(), e.modifiers(), opacity);
  };
  Chart1->OnMouseUp = [this](QMouseEvent&) {
    if (Changed) Changed();
  };
  Chart1->OnAfterDraw = [this](QPainter& painter) {
    // The colour function is looked up at each drawing, so it can be set after construction;
    // without it no band is drawn.
    if (!ValueColorOf) return;
    const platform::ChartAxis& bottom = Chart1->BottomAxis();
    const platform::ChartAxis& left = Chart1->LeftAxis();
    // Pixel rows grow downwards, so the larger end of the axis is its bottom. The band fills the
    // space from there to the chart's lower edge, one vertical line per pixel column.
    const double from = std::max(left.PixelStart(), left.PixelEnd()) + 2;
    const double to = painter.device()->height() - 2;
    for (int x = static_cast<int>(bottom.PixelStart()); x <= static_cast<int>(bottom.PixelEnd());
         ++x) {
      painter.setPen(ValueColorOf(bottom.PixelToValue(x)));
      painter.drawLine(QPointF(x, from), QPointF(x, to));
    }
  };
}

void Tgipstrans::Fill(const std::vector<int>& histogram, bool logarithmic) {
  Chart1->BottomAxis().Logarithmic = logarithmic;
  Series1->Clear();
  // Stops at the shorter of the two, since a bin takes its x from the curve point of the same
  // index.
  for (int i = 0; i < curve_.Length() && i < static_cast<int>(histogram.size()); ++i)
    Series1->AddXY(curve_[i].x, histogram[i]);
  ShowCurve();
}

void Tgipstrans::ShowCurve() {
  // The whole series is refilled, because one drag with Ctrl can move many points.
  Series2->Clear();
  for (int i = 0; i < curve_.Length(); ++i) Series2->AddXY(curve_[i].x, curve_[i].y);
  Chart1->Invalidate();
}

void Tgipstrans::ChartTool1DragPoint(int index, double opacity) {
  // The drag callback brings no modifier keys, so those of the press count; pressing Ctrl in
  // mid-drag changes nothing.
  DragOpacityPoint(curve_, index, opacity, pressShift_.testFlag(Qt::ControlModifier));
  ShowCurve();
}

void Tgipstrans::Chart1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                 double opacity) {
  // Stored before the button is checked, because the left press that starts a drag needs it too.
  pressShift_ = shift;
  if (button != Qt::RightButton) return;
  FlattenOpacityCurve(curve_, opacity, shift.testFlag(Qt::ShiftModifier));
  ShowCurve();
}

}  // namespace qv
