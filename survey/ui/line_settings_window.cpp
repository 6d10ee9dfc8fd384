/*
 * Lets the user draw profile lines over a plan of points, attach points to them and lay a picture
 * or map behind. The plan in plan_ is the master copy: commands and mouse handlers change it, have
 * the projections brought up to date and then rebuild the chart's series from it. Drawing mode
 * decides what a mouse press means: a new node while it is on, a node drag or a point edit while
 * it is off. Refit derives the axis ranges from the plan and ApplyScaleMode puts them on the
 * chart, so a change of coordinates goes through both.
 */
#include "survey/ui/line_settings_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/marks_tip_tool.h"
#include "platform/messages.h"
#include "presentation/ui/rect_form.h"
#include "survey/plan_background.h"
#include "survey/plan_coordinates.h"
#include "survey/ui/locations_window.h"
#include "survey/ui/map_background.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

// Hands nothing back, so callers read the outcome from the dialog object afterwards: its edit
// fields, or result() in ShowModal.
std::function<void(QDialog&)> TFormsurv::RunDialog = [](QDialog& dialog) { dialog.exec(); };

namespace {

constexpr const char* kDrawHint =
    "Use mouse left click to add lines nodes. Use right click to close line";
constexpr const char* kNextNodeHint = "Add point to line or close line by right click";

// A button of the tool bar that reports which mouse button released it.
class ButtonFilter : public QObject {
 public:
  ButtonFilter(QObject* parent, std::function<void(Qt::MouseButton, QPoint)> released)
      : QObject(parent), released_(std::move(released)) {}
  // Returning true stops the release from reaching the button. A left release is let through,
  // because the button needs it to trigger its action.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton) return false;  // the ordinary click
    released_(mouse->button(), mouse->globalPosition().toPoint());
    return true;
  }

 private:
  std::function<void(Qt::MouseButton, QPoint)> released_;
};

void Watch(QToolBar* bar, QAction* action, QObject* parent,
           std::function<void(Qt::MouseButton, QPoint)> released) {
  // The action must already be on the bar, as the bar makes the button for it; otherwise there is
  // no widget and nothing is installed. The filter belongs to `parent` and is deleted with it.
  if (QWidget* button = bar->widgetForAction(action))
    button->installEventFilter(new ButtonFilter(parent, std::move(released)));
}

QString Fixed0(double v) {
  return QString::fromStdString(FormatValue(v, 0, true));
}

// A drawing as a picture over its extents: black shapes on a clear ground, the longer
// side 2000 pixels.
QImage RenderPlanDrawing(const PlanPicture& picture) {
  const double w = picture.x1 - picture.x0, h = picture.y1 - picture.y0;
  // Pixels per plan unit. A drawing of 100 by 50 gets scale 20 and a picture of 2000 by 1000. The
  // 1e-9 avoids a division by zero when both extents are zero, and the picture's sides are kept to
  // at least one pixel.
  const double scale = 2000.0 / std::max({w, h, 1e-9});
  QImage image(std::max(1, static_cast<int>(std::ceil(w * scale))),
               std::max(1, static_cast<int>(std::ceil(h * scale))), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 2));
  // Plan y grows upwards and picture y downwards, so heights are measured from the top edge y1.
  auto at = [&](PlanPoint p) {
    return QPointF((p.x - picture.x0) * scale, (picture.y1 - p.y) * scale);
  };
  for (const DrawingShape& s : picture.drawing) {
    switch (s.kind) {
      case DrawingShape::Kind::Polyline: {
        QPolygonF polygon;
        for (const PlanPoint& p : s.points) polygon << at(p);
        if (s.closed)
          painter.drawPolygon(polygon);
        else
          painter.drawPolyline(polygon);
        break;
      }
      case DrawingShape::Kind::Arc: {
        const QPointF c = at(s.points[0]);
        const double r = s.radius * scale;
        // Angles are in degrees. An arc from 350 to 10 gives -340, which becomes 20 across the
        // zero direction; equal angles give a full circle of 360. Qt takes both start and span in
        // sixteenths of a degree.
        double span = s.endAngle - s.startAngle;
        if (span <= 0) span += 360;
        painter.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r),
                        static_cast<int>(s.startAngle * 16), static_cast<int>(span * 16));
        break;
      }
      case DrawingShape::Kind::Text: {
        QFont font = painter.font();
        // The floor of 6 keeps small texts visible and the size valid, since Qt needs a pixel size
        // above zero. A height of 0.1 at scale 20 would otherwise give 2 pixels.
        font.setPixelSize(std::max(6, static_cast<int>(s.height * scale)));
        painter.setFont(font);
        painter.drawText(at(s.points[0]), QString::fromStdString(s.text));
        break;
      }
    }
  }
  return image;
}

}  // namespace

TFormsurv::TFormsurv(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormsurv");
  setWindowTitle("Line settings");
  resize(760, 600);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  ToolBar = new QToolBar(this);
  NewLineButton = ToolBar->addAction("New line");
  NewLineButton->setCheckable(true);
  NewLineButton->setToolTip(
      "Add new line. Use left mouse button on plot to add line point\r\nand right button to close "
      "line.\r\nUse Right click on button for extra options.\r\n");
  AttachButton = ToolBar->addAction("Attach");
  AttachButton->setToolTip(
      "Activate points in selection rectangle. Points will belong to current line. Click on point "
      "allow to\r\nadd or remove to/ from current line.");
  RemoveLineButton = ToolBar->addAction("Remove line");
  RemoveLineButton->setToolTip("Remove line");
  GotoButton = ToolBar->addAction("Go on");
  GotoButton->setToolTip("Goto Interpretation mode");
  TransformButton = ToolBar->addAction("BL to XY");
  TransformButton->setToolTip("Transform BL coordinates to rectangular XY");
  TransformButton->setVisible(false);
  TableButton = ToolBar->addAction("Table");
  TableButton->setToolTip("Set coordinates in table");
  TableButton->setVisible(false);
  ScaleButton = ToolBar->addAction("1:1");
  ScaleButton->setCheckable(true);  // up (flat): 1:1
  ScaleButton->setToolTip("Choose  plot scale 1:1 or for  best fitting");
  BackgroundButton = ToolBar->addAction("Background");
  BackgroundButton->setToolTip("Load map as background, or hide map (right click)");
  MapButton = ToolBar->addAction("Map");
  MapButton->setToolTip("Load bing map.\r\nCoordinates should be in UTM.");
  ActiveLineEdit = new QSpinBox(this);
  ActiveLineEdit->setRange(0, 0);
  ActiveLineEdit->setVisible(false);
  layout->addWidget(ToolBar);

  LineMenu = new QMenu(this);
  SetLineCoordinatesItem = LineMenu->addAction("Set line coordinates");
  SnapItem = LineMenu->addAction("Cursor to near point");
  SnapItem->setCheckable(true);
  InvertLineItem = LineMenu->addAction("Invert line ");
  PointToPointItem = LineMenu->addAction("Point to point");

  Chart1 = new platform::Chart(this);
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->ZoomEnabled = false;
  Chart1->Panning = platform::PanMode::None;
  Chart1->BottomAxis().Title.text = "<font name=arial>X<font name=arial size=-2>km";
  Chart1->LeftAxis().Title.text = "<font name=arial>Y<font name=arial size=-2>km";
  layout->addWidget(Chart1, 1);

  PointsSeries = new platform::PointSeries(Chart1);
  // The index of a hit on this series is used directly as an index into plan_.points, so its
  // entries must stay in the order RedrawPlan adds them.
  PointsSeries->XOrder = platform::ValueOrder::None;
  PointsSeries->Pointer.style = platform::PointerStyle::Circle;
  PointsSeries->Marks.visible = true;
  PointsSeries->Marks.transparent = true;
  NodesSeries = new platform::LineSeries(Chart1);
  // Line nodes also have to keep their order: it is the course of the line, and MoveNode counts
  // nodes by it.
  NodesSeries->XOrder = platform::ValueOrder::None;
  NodesSeries->Color = platform::kRed;
  NodesSeries->Pointer.style = platform::PointerStyle::Rectangle;
  NodesSeries->Pointer.horizSize = NodesSeries->Pointer.vertSize = 2;
  NodesSeries->Marks.visible = true;
  ProjectedSeries = new platform::PointSeries(Chart1);
  ProjectedSeries->XOrder = platform::ValueOrder::None;
  ProjectedSeries->Color = platform::kLime;
  ProjectedSeries->Pointer.style = platform::PointerStyle::Circle;
  ProjectedSeries->Pointer.horizSize = ProjectedSeries->Pointer.vertSize = 2;
  RubberSeries = new platform::LineSeries(Chart1);
  RubberSeries->XOrder = platform::ValueOrder::None;
  RubberSeries->Color = platform::kRed;
  RubberSeries->Pointer.visible = false;
  SpareSeries = new platform::LineSeries(Chart1);
  SpareSeries->XOrder = platform::ValueOrder::None;
  SpareSeries->Color = platform::kBlack;
  for (platform::ChartSeries* s : Chart1->SeriesList()) s->ShowInLegend = false;
  MarksTip = new platform::ChartMarksTipTool(Chart1);
  MarksTip->OnGetText = [this](platform::ChartMarksTipTool&, platform::ChartSeries* series,
                               int index, QString& text) {
    if (series == PointsSeries && index >= 0) text = MarksTipText(index);
  };
  map_ = std::make_unique<MapBackground>(*Chart1);
  // OnMapPlace is looked up when a map reports its place, so a caller may set it at any time after
  // construction.
  map_->OnPlace = [this](const std::string& place, const std::string& centre) {
    if (OnMapPlace) OnMapPlace(place, centre);
  };

  Chart1->OnMouseDown = [this](QMouseEvent& e) {
    Chart1->CancelMouse = true;
    const QPointF pixel = e.position();
    // Outside drawing mode a left press on a node starts a drag and goes no further. While
    // drawing, the same press must reach PlanClick, so that a new node can be placed on or near an
    // old one.
    if (!drawing_) {
      const int node = NodeAt(pixel);
      if (node >= 0 && e.button() == Qt::LeftButton) {
        dragNode_ = node;
        return;
      }
    }
    PlanClick(pixel, e.button());
  };
  Chart1->OnMouseMove = [this](QMouseEvent& e) {
    // During a drag just the chart's node moves. The plan is changed once, on release, when
    // MoveNode rebuilds the series from it.
    if (dragNode_ >= 0 && dragNode_ < NodesSeries->Count()) {
      NodesSeries->SetXY(dragNode_, Chart1->BottomAxis().PixelToValue(e.position().x()),
                         Chart1->LeftAxis().PixelToValue(e.position().y()));
      Chart1->Invalidate();
      return;
    }
    PlanMouseMove(e.position());
  };
  Chart1->OnMouseUp = [this](QMouseEvent& e) {
    if (dragNode_ < 0) return;
    const int node = dragNode_;
    dragNode_ = -1;
    MoveNode(node, Chart1->BottomAxis().PixelToValue(e.position().x()),
             Chart1->LeftAxis().PixelToValue(e.position().y()));
  };
  Chart1->OnResize = [this] { ApplyScaleMode(); };
  // The nearest-point marker: a red dotted ring around the point nearest to the mouse.
  Chart1->OnAfterDraw = [this](QPainter& painter) {
    // The points can change through Plan() after the mouse last moved, so the remembered index is
    // checked against the present count.
    if (drawing_ || nearest_ < 0 || nearest_ >= static_cast<int>(plan_.points.size())) return;
    const p3& p = plan_.points[static_cast<std::size_t>(nearest_)];
    const QPointF at(Chart1->BottomAxis().ValueToPixel(p.x), Chart1->LeftAxis().ValueToPixel(p.y));
    painter.save();
    painter.setPen(QPen(Qt::red, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(at, 6.0, 6.0);
    painter.restore();
  };

  connect(NewLineButton, &QAction::triggered, this, [this](bool on) { SetDrawingMode(on); });
  connect(AttachButton, &QAction::triggered, this, [this] { AttachAllPoints(); });
  connect(RemoveLineButton, &QAction::triggered, this, [this] { RemoveLine(); });
  connect(GotoButton, &QAction::triggered, this, [this] { GotoInterpretation(); });
  connect(TransformButton, &QAction::triggered, this, [this] { TransformBLToUtm(); });
  connect(TableButton, &QAction::triggered, this, [this] { ShowLocationsTable(); });
  // The checked state stands for best fitting, hence the negation.
  connect(ScaleButton, &QAction::triggered, this, [this](bool fit) { SetOneToOne(!fit); });
  connect(BackgroundButton, &QAction::triggered, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Background", {}, "Pictures (*.bmp *.emf *.sec *.dxf)");
    if (!name.isEmpty()) LoadBackground(name.toStdString());
  });
  connect(MapButton, &QAction::triggered, this, [this] {
    // The map needs both the zone and the zone dialog from the caller; until both are set the
    // button does nothing.
    if (UtmZone && ZoneDialog) map_->Load(Service, *ZoneDialog, *UtmZone);
  });
  connect(SetLineCoordinatesItem, &QAction::triggered, this, [this] { SetLineCoordinates(); });
  connect(InvertLineItem, &QAction::triggered, this, [this] { InvertLine(); });
  connect(PointToPointItem, &QAction::triggered, this, [this] { PointToPointLine(); });
  Watch(ToolBar, NewLineButton, this, [this](Qt::MouseButton button, QPoint at) {
    if (button != Qt::RightButton) return;
    // Typed coordinates are added to the line being drawn, so they need drawing mode, whereas
    // inverting works on a finished line.
    SetLineCoordinatesItem->setEnabled(drawing_);
    InvertLineItem->setEnabled(!drawing_);
    PointToPointItem->setEnabled(!plan_.lines.empty() && plan_.lines[0].size() >= 2);
    LineMenu->popup(at);
  });
  Watch(ToolBar, BackgroundButton, this, [this](Qt::MouseButton, QPoint) { HideBackground(); });
  Watch(ToolBar, MapButton, this, [this](Qt::MouseButton, QPoint) { map_->Hide(); });
}

TFormsurv::~TFormsurv() = default;

void TFormsurv::SetPlanAxes(double labelFactor, std::string_view verticalTitle,
                            std::string_view horizontalTitle) {
  Chart1->LeftAxis().LabelFactor = labelFactor;
  Chart1->BottomAxis().LabelFactor = labelFactor;
  // A string_view need not end in a zero, so its length is passed along.
  Chart1->LeftAxis().Title.text =
      QString::fromUtf8(verticalTitle.data(), static_cast<qsizetype>(verticalTitle.size()));
  Chart1->BottomAxis().Title.text =
      QString::fromUtf8(horizontalTitle.data(), static_cast<qsizetype>(horizontalTitle.size()));
}

void TFormsurv::Refit() {
  // The data's range: the points and the nodes of the lines, a little wider than a point.
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  // Coordinates that are not finite or hold NoValue are left out, as one of them would stretch or
  // spoil the whole range.
  auto take = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y) || x == NoValue || y == NoValue) return;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  for (const p3& p : plan_.points) take(p.x, p.y);
  for (const PlanLine& line : plan_.lines)
    for (const complex& c : line) take(c.re, c.im);
  // Without a usable coordinate x0 is still +infinity and x1 -infinity, so the test fails and a
  // unit square is taken.
  if (!(x0 <= x1)) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  // The margin is 5 percent of the larger side, the same on both axes: data of 100 by 20 gets 5
  // all round. A single point has no extent and gets 1 instead, which keeps the axes from
  // collapsing.
  const double margin = 0.05 * std::max(x1 - x0, y1 - y0);
  const double pad = margin > 0 ? margin : 1.0;
  xMin_ = x0 - pad, xMax_ = x1 + pad, yMin_ = y0 - pad, yMax_ = y1 + pad;
  UpdateProjections(plan_);
  RedrawPlan();
  ApplyScaleMode();
}

void TFormsurv::FitPlotToData() {
  Refit();
  // Lets waiting resize and layout events run, so that the second scaling works with the chart's
  // current size.
  QApplication::processEvents();
  ProjectPointsToLines(plan_);
  ApplyScaleMode();
  RedrawPlan();
}

void TFormsurv::SetOneToOne(bool on) {
  oneToOne_ = on;
  // setChecked does not emit triggered, so this does not call back into SetOneToOne.
  ScaleButton->setChecked(!on);
  ApplyScaleMode();
}

// Starts from the stored data range each time, so widening for 1:1 does not build up over repeated
// calls or resizes.
void TFormsurv::ApplyScaleMode() {
  platform::ChartAxis& bottom = Chart1->BottomAxis();
  platform::ChartAxis& left = Chart1->LeftAxis();
  bottom.SetAutomatic(false);
  left.SetAutomatic(false);
  double x0 = xMin_, x1 = xMax_, y0 = yMin_, y1 = yMax_;
  bottom.Increment = left.Increment = Chart1->RightAxis().Increment = 0.0;  // automatic
  bottom.SetMinMax(x0, x1);
  left.SetMinMax(y0, y1);
  if (oneToOne_) {
    // Pixel lengths depend on the layout, which has to take in the new ranges before they are
    // read.
    Chart1->UpdateLayout();
    const double px = bottom.PixelLength(), py = std::abs(left.PixelLength());
    for (int pass = 0; pass < 3 && px > 0 && py > 0; ++pass) {
      const double dx = x1 - x0, dy = y1 - y0;
      if (!(dx > 0) || !(dy > 0)) break;
      // Both axes show the same units per pixel to within 1 percent, which is close enough to
      // stop.
      if (std::abs(dx / px - dy / py) < 0.01 * std::max(dx / px, dy / py)) break;
      // The axis with fewer units per pixel is widened about its centre, so no data is cut off.
      // Ranges of 10 by 10 on 500 by 250 pixels give 0.02 and 0.04; x is widened by 500 * 10 / 250
      // - 10 = 10, that is 5 on each side. The next pass finds 0.04 on both and stops.
      if (dy - dx / px * py > 0) {
        const double widen = px * dy / py - dx;
        x0 -= widen / 2, x1 += widen / 2;
      } else {
        const double widen = dx / px * py - dy;
        y0 -= widen / 2, y1 += widen / 2;
      }
      bottom.SetMinMax(x0, x1);
      left.SetMinMax(y0, y1);
      Chart1->UpdateLayout();
    }
    // One grid: the vertical axes step as the bottom one does.
    left.Increment = Chart1->RightAxis().Increment = bottom.TickIncrement();
    Chart1->UpdateLayout();
  }
  Chart1->Invalidate();
}

// Rebuilds the series from the plan, with one entry for each point and one for each node, in plan
// order. Hit testing and node dragging rely on this match, so no extra entries may be added to
// these two series.
void TFormsurv::RedrawPlan() {
  PointsSeries->Clear();
  NodesSeries->Clear();
  ProjectedSeries->Clear();
  SpareSeries->Clear();
  for (const p3& p : plan_.points)
    PointsSeries->AddXY(p.x, p.y, QString::fromStdString(p.name),
                        p.attached ? platform::kBlue : platform::kWhite);
  for (const p3& p : plan_.points)
    if (p.attached && p.footX != NoValue && p.line + 1 == plan_.activeLine)
      ProjectedSeries->AddXY(p.footX, p.footY, {}, platform::kLime);
  for (std::size_t l = 0; l < plan_.lines.size(); ++l) {
    const PlanLine& line = plan_.lines[l];
    const platform::ChartColor colour =
        static_cast<int>(l) + 1 == plan_.activeLine ? platform::kRed : platform::kBlack;
    const QString number = QString::number(l + 1);
    for (std::size_t k = 0; k < line.size(); ++k) {
      // The line's number is written at its two ends and inner nodes stay unlabelled.
      const bool end = k == 0 || k + 1 == line.size();
      NodesSeries->AddXY(line[k].re, line[k].im, end ? number : QString(), colour);
    }
    // A gap before the next line.
    if (l + 1 < plan_.lines.size() && NodesSeries->Count() > 0)
      NodesSeries->SetPointColor(NodesSeries->Count() - 1, platform::kColorNone);
  }
  // The star marks the end of the last line, which shows its direction: a single line of three
  // nodes reads "1", "", "1*".
  if (NodesSeries->Count() > 1)
    NodesSeries->SetLabel(NodesSeries->Count() - 1,
                          NodesSeries->Label(NodesSeries->Count() - 1) + "*");
  // The maximum goes first, because a spin box cuts a value down to its current range.
  ActiveLineEdit->setMaximum(static_cast<int>(plan_.lines.size()));
  ActiveLineEdit->setValue(plan_.activeLine);
  Chart1->Invalidate();
}

void TFormsurv::UpdateAndRedraw() {
  UpdateProjections(plan_);
  RedrawPlan();
}

void TFormsurv::SetDrawingMode(bool on) {
  drawing_ = on;
  NewLineButton->setChecked(on);
  // Entering drawing mode discards the existing lines, so the next node starts a new one. Leaving
  // it keeps what was drawn.
  if (on) RemoveLines(plan_);
  RubberSeries->Clear();
  Chart1->setToolTip(on ? kDrawHint : QString());
  MarksTip->Active = !on;
  UpdateAndRedraw();
}

void TFormsurv::EndDrawing() {
  drawing_ = false;
  NewLineButton->setChecked(false);
  RubberSeries->Clear();
  Chart1->setToolTip(QString());
  MarksTip->Active = true;
}

void TFormsurv::AppendNode(double x, double y) {
  if (plan_.lines.empty()) plan_.lines.emplace_back();
  plan_.lines.back().push_back({x, y});
}

int TFormsurv::PointAt(const QPointF& pixel) const {
  const platform::SeriesHit hit = PointsSeries->HitTest(pixel);
  // A hit on the connecting line between two entries does not count, only one on an entry itself.
  return hit.Hit() && !hit.onLine ? hit.index : -1;
}

int TFormsurv::NodeAt(const QPointF& pixel) const {
  const platform::SeriesHit hit = NodesSeries->HitTest(pixel);
  return hit.Hit() && !hit.onLine ? hit.index : -1;
}

void TFormsurv::PlanClick(const QPointF& pixel, Qt::MouseButton button) {
  int hitPoint = PointAt(pixel);
  if (hitPoint >= static_cast<int>(plan_.points.size())) hitPoint = -1;  // not yet redrawn
  // This branch does not return: while drawing, a left click on a point toggles its attachment and
  // then also adds a node below.
  if (hitPoint >= 0 && button == Qt::LeftButton) {
    // The first point at exactly that place changes its attachment, also while drawing.
    const double x = PointsSeries->X(hitPoint), y = PointsSeries->Y(hitPoint);
    for (p3& p : plan_.points)
      if (p.x == x && p.y == y) {
        p.attached = !p.attached;
        break;
      }
    ProjectPointsToLines(plan_);
    UpdateAndRedraw();
  } else if (hitPoint >= 0 && button == Qt::RightButton && !drawing_) {
    p3& p = plan_.points[static_cast<std::size_t>(hitPoint)];
    const std::string current = FormatValue(p.x, 0, true) + " " + FormatValue(p.y, 0, true);
    if (const auto answer = platform::InputBox("Set XY coordinates for " + p.name, "", current)) {
      // Two numbers are needed, x then y; with another count the point keeps its place.
      const arofdoubleM numbers = SplitToDoubles(*answer, 0);
      if (numbers.Length() == 2) {
        p.x = numbers[0];
        p.y = numbers[1];
      }
    }
    Refit();
    return;
  }
  if (!drawing_) return;
  double x = Chart1->BottomAxis().PixelToValue(pixel.x());
  double y = Chart1->LeftAxis().PixelToValue(pixel.y());
  if (SnapToPoints()) {
    // With snapping on, the node takes the point's exact coordinates in place of those under the
    // mouse, however far away the point is.
    if (const int near = NearestTo(pixel); near >= 0) {
      x = plan_.points[static_cast<std::size_t>(near)].x;
      y = plan_.points[static_cast<std::size_t>(near)].y;
    }
  }
  AppendNode(x, y);
  // The right click that closes a line has already added its own node, so the line ends where it
  // was made.
  if (button == Qt::RightButton) EndDrawing();
  UpdateAndRedraw();
}

int TFormsurv::NearestTo(const QPointF& pixel) const {
  int nearest = -1;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < plan_.points.size(); ++i) {
    const p3& p = plan_.points[i];
    // Distance is taken in pixels, since the axes may have different scales and the nearest point
    // in plan units may not look nearest.
    const double d = std::hypot(Chart1->BottomAxis().ValueToPixel(p.x) - pixel.x(),
                                Chart1->LeftAxis().ValueToPixel(p.y) - pixel.y());
    if (d < best) best = d, nearest = static_cast<int>(i);
  }
  return nearest;
}

void TFormsurv::PlanMouseMove(const QPointF& pixel) {
  if (!drawing_) {
    const int near = NearestTo(pixel);
    // Repainting just when the nearest point changes spares a redraw on each mouse movement.
    if (near != nearest_) {
      nearest_ = near;
      Chart1->Invalidate();
    }
    return;
  }
  nearest_ = -1;
  const bool hasNode = !plan_.lines.empty() && !plan_.lines.back().empty();
  Chart1->setToolTip(hasNode ? kNextNodeHint : kDrawHint);
  // The rubber band is rebuilt on each move as one segment from the last placed node to the mouse.
  RubberSeries->Clear();
  if (hasNode) {
    const complex last = plan_.lines.back().back();
    RubberSeries->AddXY(last.re, last.im);
    RubberSeries->AddXY(Chart1->BottomAxis().PixelToValue(pixel.x()),
                        Chart1->LeftAxis().PixelToValue(pixel.y()));
  }
  Chart1->Invalidate();
}

bool TFormsurv::SnapToPoints() const {
  return SnapItem->isChecked();
}

QString TFormsurv::MarksTipText(int index) const {
  if (index < 0 || index >= static_cast<int>(plan_.points.size())) return {};
  const p3& p = plan_.points[static_cast<std::size_t>(index)];
  return Fixed0(p.x) + " " + Fixed0(p.y) + " " + QString::fromStdString(p.name);
}

void TFormsurv::MoveNode(int index, double x, double y) {
  // Counts nodes through all lines in the order RedrawPlan adds them. With lines of 3 and 2 nodes,
  // index 4 is the second node of the second line.
  int running = 0;
  for (PlanLine& line : plan_.lines)
    for (complex& node : line)
      if (running++ == index) node = {x, y};
  UpdateAndRedraw();
}

void TFormsurv::GotoInterpretation() {
  // The result is set even when the window is not shown. A visible window then closes through
  // done(), which may still refuse and leave it open.
  setResult(GotoInterpretationMode(plan_));
  RedrawPlan();
  if (isVisible()) done(result());
}

void TFormsurv::done(int r) {
  // Accepting, rejecting and closing the dialog all arrive here, so this one check covers each way
  // out.
  if (!MayClosePlan(plan_)) return;  // a line with no point on it: the window stays
  QDialog::done(r);
}

int TFormsurv::ShowModal() {
  // Clears the result of an earlier run, so that it cannot be returned again if this run sets
  // none.
  setResult(QDialog::Rejected);
  RunDialog(*this);
  return result();
}

void TFormsurv::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A plan with a single line and no active one gets that line made active, as otherwise its feet
  // would not be drawn and it could not be inverted.
  if (plan_.activeLine == 0 && plan_.lines.size() == 1) plan_.activeLine = 1;
  ActiveLineEdit->setMinimum(plan_.lines.empty() ? 0 : 1);
  ActiveLineEdit->setEnabled(!plan_.lines.empty());
  ApplyScaleMode();
  // The chart may get its final size while these events run, so the 1:1 scale is worked out again
  // afterwards.
  QApplication::processEvents();
  ApplyScaleMode();
  UpdateAndRedraw();
}

void TFormsurv::AttachAllPoints() {
  if (drawing_) return;
  for (p3& p : plan_.points) p.attached = true;
  ProjectPointsToLines(plan_);
  RedrawPlan();
}

void TFormsurv::RemoveLine() {
  if (drawing_) return;
  // Removal is a side effect of entering drawing mode, so afterwards the user is already drawing
  // the replacement.
  SetDrawingMode(true);
}

void TFormsurv::SetLineCoordinates() {
  if (!drawing_) return;
  Trectfrm dialog(this);
  dialog.setWindowTitle("Line coordinates");
  for (QLineEdit* e : {dialog.Edit1, dialog.Edit2, dialog.Edit3, dialog.Edit4}) e->setText("0");
  RunDialog(dialog);
  auto value = [](QLineEdit* e) { return StrToValue(e->text().toStdString()); };
  // The four fields are read as x and y of one node, then x and y of the next. They follow any
  // nodes already clicked, and the line is then closed.
  AppendNode(value(dialog.Edit1), value(dialog.Edit2));
  AppendNode(value(dialog.Edit3), value(dialog.Edit4));
  EndDrawing();
  UpdateAndRedraw();
}

void TFormsurv::InvertLine() {
  if (drawing_ || plan_.activeLine <= 0 || plan_.activeLine > static_cast<int>(plan_.lines.size()))
    return;
  PlanLine& line = plan_.lines[static_cast<std::size_t>(plan_.activeLine - 1)];
  // Reversing moves the line's start to its other end, so the points are projected anew on the
  // turned line.
  std::reverse(line.begin(), line.end());
  ProjectPointsToLines(plan_);
  UpdateAndRedraw();
}

void TFormsurv::PointToPointLine() {
  PointToPoint(plan_);
  UpdateAndRedraw();
}

void TFormsurv::TransformBLToUtm() {
  // Zone 30 is the starting value when the caller has supplied none.
  std::int32_t zone = UtmZone ? *UtmZone : 30;
  if (!TransformPlanToUtm(plan_, zone)) {
    platform::ShowMessage("The points hold no latitudes and longitudes to convert.",
                          platform::MessageKind::Warning);
    return;
  }
  // Written back after a successful conversion; a failed one has returned above with the caller's
  // zone, the lines and the mode untouched.
  if (UtmZone) *UtmZone = zone;
  drawing_ = false;
  // Lines drawn in the old coordinates would not fit the converted points, so they are dropped and
  // drawing starts afresh. Refit follows because the range has changed too.
  SetDrawingMode(true);
  Refit();
}

void TFormsurv::ShowLocationsTable() {
  Tcrdfrm1 table(this);
  // Opening the table attaches all points, whatever their state before.
  for (p3& p : plan_.points) p.attached = true;
  table.Show(plan_.points);
  RunDialog(table);
  Refit();
}

void TFormsurv::EnsureBackground() {
  // The tool and its corner series are made once, on first use, and serve for later pictures too.
  // The constructor's loop over the series has run by then, so the legend flag is set here.
  if (background_) return;
  corners_ = new platform::PointSeries(Chart1);
  corners_->XOrder = platform::ValueOrder::None;
  corners_->Pointer.visible = false;
  corners_->ShowInLegend = false;
  background_ = new platform::ChartImageTool(Chart1, corners_);
}

bool TFormsurv::LoadBackground(const std::string& fileName) {
  std::string error;
  std::optional<PlanPicture> picture = ReadPlanPicture(fileName, error);
  if (!picture) {
    // Without a picture and without an error text the load ends silently.
    if (!error.empty()) platform::ShowMessage(error, platform::MessageKind::Warning);
    return false;
  }
  QImage image;
  if (picture->drawing.empty()) {
    image.load(QString::fromStdString(picture->pictureFile));
    if (image.isNull()) {
      platform::ShowMessage("The picture \"" + picture->pictureFile + "\" cannot be read.",
                            platform::MessageKind::Warning);
      return false;
    }
  }
  if (!picture->hasRectangle) {
    // Ask where it lies: the drawing's extents, or the plan's visible area.
    Trectfrm dialog(this);
    const platform::ChartAxis& bottom = Chart1->BottomAxis();
    const platform::ChartAxis& left = Chart1->LeftAxis();
    const bool drawing = !picture->drawing.empty();
    // A drawing suggests its own extents and a picture the visible plan. The plan's vertical
    // limits are turned into displayed values for the user, and the answers are turned back below;
    // a drawing's values skip both steps.
    const double l = drawing ? picture->x0 : bottom.Minimum();
    const double r = drawing ? picture->x1 : bottom.Maximum();
    const double t = drawing ? picture->y1 : left.DisplayValue(left.Maximum());
    const double b = drawing ? picture->y0 : left.DisplayValue(left.Minimum());
    dialog.Edit1->setText(QString::fromStdString(FormatValue(l, 2, true)));
    dialog.Edit2->setText(QString::fromStdString(FormatValue(t, 2, true)));
    dialog.Edit3->setText(QString::fromStdString(FormatValue(r, 2, true)));
    dialog.Edit4->setText(QString::fromStdString(FormatValue(b, 2, true)));
    RunDialog(dialog);
    auto value = [](QLineEdit* e) { return StrToValue(e->text().toStdString()); };
    // The fields hold left, top, right and bottom in that order, so Edit2 is y1 and Edit4 is y0.
    picture->x0 = value(dialog.Edit1);
    picture->x1 = value(dialog.Edit3);
    picture->y1 = value(dialog.Edit2);
    picture->y0 = value(dialog.Edit4);
    if (!drawing) {
      picture->y1 = left.ValueFromDisplay(picture->y1);
      picture->y0 = left.ValueFromDisplay(picture->y0);
    }
    if (picture->x0 == NoValue || picture->x1 == NoValue || picture->y0 == NoValue ||
        picture->y1 == NoValue) {
      platform::ShowMessage("The rectangle of the picture holds no numbers.",
                            platform::MessageKind::Warning);
      return false;
    }
  }
  // Drawn after the rectangle is settled, because its sides set the scale and origin. Shapes keep
  // their own coordinates, so a smaller rectangle crops the drawing and does not shrink it.
  if (!picture->drawing.empty()) image = RenderPlanDrawing(*picture);
  // The chart's background is first touched here, so the failures above leave an earlier one in
  // place.
  EnsureBackground();
  corners_->Clear();
  // Two opposite corners place the picture: top left, then bottom right.
  corners_->AddXY(picture->x0, picture->y1);
  corners_->AddXY(picture->x1, picture->y0);
  background_->SetPicture(image);
  background_->Active = true;
  Chart1->Invalidate();
  return true;
}

void TFormsurv::HideBackground() {
  // Only switched off: the picture stays in the tool, and loading another one switches it on
  // again.
  if (background_) background_->Active = false;
  Chart1->Invalidate();
}

}  // namespace qv
