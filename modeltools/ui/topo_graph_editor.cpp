/*
 * Edits a polyline of elevations in place on a chart. The chart series holds the working state: a
 * point's position is its value and its colour is its selection flag. An editing command reads the
 * series into a vector, transforms that and rebuilds the series from it, while the mouse handlers
 * either recolour points under the brush or move one point vertically. Showing the window records
 * the state that Undo returns to, so the points have to be set before it is shown.
 */
#include "modeltools/ui/topo_graph_editor.h"

#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace qv {

namespace {

constexpr int kStartBrushRadius = 10;

QToolButton* Button(QToolBar* bar, const char* name, const QString& text) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(text);
  bar->addWidget(button);
  return button;
}

// Selected() reads this mapping backwards, so the two must use the same red.
platform::ChartColor SelectionColor(bool selected) {
  return selected ? platform::kRed : platform::kWhite;
}

}  // namespace

Ttpedit::Ttpedit(QWidget* parent) : QDialog(parent) {
  setObjectName("Ttpedit");
  setWindowTitle("Topo editor");
  auto* bar = new QToolBar(this);
  LinearButton = Button(bar, "LinearButton", "Linear interpolation of selected points");
  SplineButton = Button(bar, "SplineButton", "Spline interpolation of selected points");
  SmoothButton = Button(bar, "SmoothButton", "Smoothing of selected points");
  UndoButton = Button(bar, "UndoButton", "Undo");
  ApplyButton = Button(bar, "ApplyButton", "Apply and close");

  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(600, 400);
  Chart1->setFocusPolicy(Qt::StrongFocus);
  Chart1->setMouseTracking(true);
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->BackColor = platform::kWhite;
  for (platform::AxisPosition p : {platform::AxisPosition::Left, platform::AxisPosition::Bottom}) {
    Chart1->Axis(p).Grid.visible = false;
    Chart1->Axis(p).StartPosition = 3;
    Chart1->Axis(p).EndPosition = 97;
  }
  Series1 = new platform::LineSeries(Chart1);
  // Without sorting, index i stays the i-th point handed in, which DraggedPoint and the order of
  // Points() rely on.
  Series1->XOrder = platform::ValueOrder::None;
  Series1->Color = platform::kBlack;
  Series1->LinePen.color = platform::kBlack;
  Series1->ColorEachLine = false;
  Series1->Pointer.visible = true;
  Series1->Pointer.style = platform::PointerStyle::Circle;
  Series1->Pointer.horizSize = Series1->Pointer.vertSize = 3;
  Series1->Cursor = Qt::PointingHandCursor;
  ChartTool1 = new platform::ChartCursorTool(Chart1);
  ChartTool1->Style = platform::CursorStyle::Circle;
  ChartTool1->Radius = kStartBrushRadius;
  ChartTool1->Pen.color = platform::kBlack;
  ChartTool1->Active = false;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(Chart1);

  connect(LinearButton, &QToolButton::clicked, this, [this] { LinearInterpolation(); });
  connect(SplineButton, &QToolButton::clicked, this, [this] { SplineInterpolation(); });
  connect(SmoothButton, &QToolButton::clicked, this, [this] { Smoothing(); });
  connect(UndoButton, &QToolButton::clicked, this, [this] { Undo(); });
  connect(ApplyButton, &QToolButton::clicked, this, &QDialog::accept);
  Chart1->OnMouseDown = [this](QMouseEvent& e) { MouseDown(e); };
  Chart1->OnMouseMove = [this](QMouseEvent& e) { MouseMove(e); };
  Chart1->OnMouseUp = [this](QMouseEvent& e) { MouseUp(e); };
  // The window sees the keys (Alt) and the wheel before the chart.
  Chart1->installEventFilter(this);
}

// Fills the series only; TopoBackup is not touched until showEvent, so points set while the window
// is open are not what Undo restores.
void Ttpedit::SetPoints(const arofcomplexM& points) {
  std::vector<TopoPoint> shown;
  for (const complex& p : points) shown.push_back({p.re, p.im, false});
  ShowPoints(shown);
}

arofcomplexM Ttpedit::Points() const {
  arofcomplexM points(Series1->Count());
  for (int i = 0; i < Series1->Count(); ++i) points[i] = complex{Series1->X(i), Series1->Y(i)};
  return points;
}

// The comparison is exact: a point in any colour other than the selection red counts as
// unselected.
bool Ttpedit::Selected(int i) const {
  return Series1->PointColor(i) == platform::kRed;
}

std::vector<TopoPoint> Ttpedit::CurrentPoints() const {
  std::vector<TopoPoint> points;
  for (int i = 0; i < Series1->Count(); ++i)
    points.push_back({Series1->X(i), Series1->Y(i), Selected(i)});
  return points;
}

// Rebuilds the series from nothing, so indexes follow the vector's order and the selection is
// carried over through the colours.
void Ttpedit::ShowPoints(const std::vector<TopoPoint>& points) {
  Series1->BeginUpdate();
  Series1->Clear();
  for (const TopoPoint& p : points) Series1->AddXY(p.x, p.y, {}, SelectionColor(p.selected));
  Series1->EndUpdate();
  Chart1->Invalidate();
}

void Ttpedit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TopoBackup = CurrentPoints();
  // With the flags cleared here, Undo drops the selection along with the edits.
  for (TopoPoint& p : TopoBackup) p.selected = false;
  double lo = 1e30, hi = -1e30;
  for (const TopoPoint& p : TopoBackup) {
    lo = std::min(lo, p.y);
    hi = std::max(hi, p.y);
  }
  // The margin of 1 keeps a flat line from giving an axis of zero height: elevations from 100 to
  // 120 show as 99 to 121, and a constant 100 as 99 to 101.
  Chart1->LeftAxis().SetMinMax(lo - 1, hi + 1);
  // Fixed limits keep the scale still while a point is dragged, so the pixel-to-elevation
  // conversion does not shift under the mouse.
  Chart1->LeftAxis().SetAutomatic(false);
  DraggedPoint = -1;
  SetBrushActive(false);
  // The keys go to the chart: Alt switches the brush there.
  Chart1->setFocus();
  Chart1->Invalidate();
}

// The operation works on a copy, and when it returns false the series is left as it was.
void Ttpedit::ApplyOperation(bool (*operation)(std::vector<TopoPoint>&)) {
  std::vector<TopoPoint> points = CurrentPoints();
  if (operation(points)) ShowPoints(points);
}

void Ttpedit::LinearInterpolation() {
  ApplyOperation(InterpolateSelectedLinear);
}

void Ttpedit::SplineInterpolation() {
  ApplyOperation(InterpolateSelectedSpline);
}

void Ttpedit::Smoothing() {
  ApplyOperation(SmoothSelected);
}

// Goes back to the state at showing in one jump, not step by step. The backup itself is kept, so
// further edits can be undone the same way.
void Ttpedit::Undo() {
  ShowPoints(TopoBackup);
}

void Ttpedit::SetBrushActive(bool active) {
  ChartTool1->Active = active;
  if (active) {
    // Alt can go down without any mouse movement, so the brush is placed under the pointer here.
    // With the pointer outside the plot area it keeps its previous position.
    const QPointF at = Chart1->mapFromGlobal(QCursor::pos());
    if (Chart1->PlotRectF().contains(at))
      ChartTool1->SetPosition(Chart1->BottomAxis().PixelToValue(at.x()),
                              Chart1->LeftAxis().PixelToValue(at.y()));
  }
  Chart1->Invalidate();
}

bool Ttpedit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Alt) {
        SetBrushActive(event->type() == QEvent::KeyPress);
        // The event ends here, so the chart does not react to Alt itself and the key does not
        // travel on to keyPressEvent.
        return true;
      }
    } else if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      // A purely horizontal wheel movement has y equal to 0 and leaves the radius alone, but it is
      // still consumed below.
      if (wheel->angleDelta().y() != 0) {
        ChartTool1->Radius = StepBrushRadius(ChartTool1->Radius, wheel->angleDelta().y() > 0);
        Chart1->Invalidate();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Ttpedit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Alt) {
    SetBrushActive(true);
    return;
  }
  // Other keys must reach QDialog, which closes the window on Escape.
  QDialog::keyPressEvent(event);
}

void Ttpedit::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Alt) {
    SetBrushActive(false);
    return;
  }
  QDialog::keyReleaseEvent(event);
}

// The brush state decides the meaning of a press: with the brush on it paints the selection,
// otherwise a left press on a point starts a drag.
void Ttpedit::MouseDown(QMouseEvent& event) {
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  const QPointF at = event.position();
  if (ChartTool1->Active) {
    if (shift) return;
    const bool select = event.button() == Qt::LeftButton;
    if (!select && event.button() != Qt::RightButton) return;
    // Both the click and the points are compared in pixels, so the circle stays round whatever the
    // scales of the two axes.
    for (int i = 0; i < Series1->Count(); ++i)
      if (ChartTool1->CircleContains(at, Series1->ToPixel(Series1->X(i), Series1->Y(i))))
        Series1->SetPointColor(i, SelectionColor(select));
    Chart1->CancelMouse = true;
    Chart1->Invalidate();
    return;
  }
  if (event.button() != Qt::LeftButton || shift) return;
  const platform::SeriesHit hit = Series1->HitTest(at);
  // A hit on the line between two points is refused; a drag starts only from a point itself.
  if (hit.index < 0 || hit.onLine) return;
  DraggedPoint = hit.index;
  Chart1->CancelMouse = true;
}

void Ttpedit::DragTo(const QPointF& pixel) {
  // Covers both the idle value -1 and an index left over after the series was rebuilt with fewer
  // points.
  if (DraggedPoint < 0 || DraggedPoint >= Series1->Count()) return;
  // Only the elevation follows the mouse; x is written back unchanged, so points cannot pass each
  // other.
  Series1->SetXY(DraggedPoint, Series1->X(DraggedPoint), Series1->PixelToY(pixel.y()));
  Chart1->Invalidate();
}

void Ttpedit::MouseMove(QMouseEvent& event) {
  if (DraggedPoint < 0) return;
  Chart1->setFocus();
  DragTo(event.position());
}

void Ttpedit::MouseUp(QMouseEvent& event) {
  if (DraggedPoint < 0) return;
  // The release position is applied before the index is reset, because DragTo does nothing once
  // DraggedPoint is -1.
  DragTo(event.position());
  DraggedPoint = -1;
}

}  // namespace qv
