/*
 * Draws a cutting line by mouse over a copy of a model section. ShowModelSection has to run first,
 * since it builds the outline that clicks are tested against; with an empty outline no line can be
 * started. The first accepted click lies on the outline, clicks inside the model add points, and
 * the next click on the outline finishes the line and stores it in Cutting. A stored line blocks
 * further drawing until it is removed. Closing the dialog smooths the stored line into the applied
 * one.
 */
#include "modeltools/ui/user_cutting_form.h"

#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "modeltools/smooth_polyline.h"
#include "modeltools/user_cutting_polygon.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// A click farther than this from the outline (in pixels) does not land on it.
constexpr double kSnapPixels = 3.0;

QToolButton* ToolButton(QToolBar* bar, const char* name, const char* text, const char* hint) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  bar->addWidget(button);
  return button;
}

platform::LineSeries* PointSeries(TTModelSection2d* chart, const char* name,
                                  platform::ChartColor color) {
  auto* series = new platform::LineSeries(chart);
  series->setObjectName(name);
  // Points stay in the order they were placed.
  series->XOrder = platform::ValueOrder::None;
  series->YOrder = platform::ValueOrder::None;
  series->ShowInLegend = false;
  series->Color = color;
  series->LinePen.width = 2;
  series->Pointer.visible = true;
  return series;
}

}  // namespace

// Only the address of own_ is taken here, which is allowed although that member is constructed
// later. Cutting therefore points to usable settings even when nobody binds others.
Tctngfrm::Tctngfrm(QWidget* parent) : QDialog(parent), Cutting(&own_) {
  setObjectName("Tctngfrm");
  setWindowTitle("User defined cutting polygon");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  SpeedButton3 = ToolButton(bar, "SpeedButton3", "Remove", "Remove polygon");
  SpeedButton4 = ToolButton(bar, "SpeedButton4", "From data", "Create from data");
  layout->addWidget(bar);
  TModelSection2d1 = new TTModelSection2d(this);
  TModelSection2d1->setObjectName("TModelSection2d1");
  TModelSection2d1->ReadOnly = true;
  // Zooming and panning are off, which leaves the mouse to the drawing handlers.
  TModelSection2d1->ZoomEnabled = false;
  TModelSection2d1->Panning = platform::PanMode::None;
  layout->addWidget(TModelSection2d1, 1);
  Series1 = PointSeries(TModelSection2d1, "Series1", platform::kBlack);
  Series2 = PointSeries(TModelSection2d1, "Series2", platform::kRed);
  Series2->Pointer.visible = false;
  TModelSection2d1->OnMouseDown = [this](QMouseEvent& event) { TModelSection2d1MouseDown(event); };
  TModelSection2d1->OnMouseUp = nullptr;
  TModelSection2d1->OnMouseMove = [this](QMouseEvent& event) { TModelSection2d1MouseMove(event); };
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  resize(800, 380);
}

// The chart is a child widget, deleted by the QWidget base destructor after this class's own
// members are gone. Its handlers capture this, so they are dropped first.
Tctngfrm::~Tctngfrm() {
  TModelSection2d1->OnMouseDown = nullptr;
  TModelSection2d1->OnMouseMove = nullptr;
}

void Tctngfrm::ShowModelSection(const TTModelSection2d& section) {
  TTModelSection2d& copy = *TModelSection2d1;
  copy.ReferenceElevation = section.ReferenceElevation;
  copy.XNodeFixed = section.XNodeFixed.Clone();
  // Points are paired only as far as both coordinate arrays reach.
  arofcomplexM topography(std::min(section.TopoX.Length(), section.TopoZ.Length()));
  for (int i = 0; i < topography.Length(); ++i)
    topography[i] = complex{section.TopoX[i], section.TopoZ[i]};
  copy.SetMesh(section.XNodes, section.ZNodes, topography, section.HalfspaceValue);
  // The surface fields are assigned after SetMesh, so the values of the source section are the
  // ones that remain.
  copy.SurfaceDepth = CopyDoubles(section.SurfaceDepth);
  copy.HasTopography = section.HasTopography;
  copy.MaxSurfaceDepth = section.MaxSurfaceDepth;
  // The parameter as shown, overlays merged.
  for (int c = 0; c <= copy.LastColumn && !copy.ValueLayers.IsEmpty(); ++c)
    for (int r = 0; r <= copy.LastRow; ++r) copy.ValueLayers[0][c][r] = section.CellValue(c, r);
  copy.ScaleMode = section.ScaleMode;
  copy.ScaleMin = section.ScaleMin;
  copy.ScaleMax = section.ScaleMax;
  copy.SignedLogZone = section.SignedLogZone;
  copy.ColorTableHigh = section.ColorTableHigh;
  section.Palette.AssignTo(copy.Palette);
  copy.ColorBarTitle = section.ColorBarTitle;
  copy.ColorBarVisible = section.ColorBarVisible;
  copy.DisplayFactor = section.DisplayFactor;
  copy.MeshVisible = section.MeshVisible;
  copy.Title = section.Title;
  copy.LeftAxis().Logarithmic = section.LeftAxis().Logarithmic;
  copy.LeftAxis().LabelOffset = section.LeftAxis().LabelOffset;
  copy.LeftAxis().LabelFactor = section.LeftAxis().LabelFactor;
  copy.DrawCells();
  // Built from the copy's own arrays, so the outline is in the coordinates that this chart's axes
  // convert clicks to.
  ModelOutline = BuildModelOutline(copy.XNodes, copy.SurfaceDepth, copy.ZNodes);
}

// Shows the stored line, which may hold added corners and run opposite to the clicks. Any
// half-drawn line and its rubber band are discarded.
void Tctngfrm::ShowUserLine() {
  Series1->Clear();
  Series2->Clear();
  const arofcomplexM& line = Cutting->UserCuttingPolygon;
  for (int i = 0; i < line.Length(); ++i) Series1->AddXY(line[i].re, line[i].im);
}

QPointF Tctngfrm::PixelOf(double x, double z) const {
  return {TModelSection2d1->BottomAxis().ValueToPixel(x),
          TModelSection2d1->LeftAxis().ValueToPixel(z)};
}

QPointF Tctngfrm::ModelPointOf(const QPointF& pixel) const {
  return {TModelSection2d1->BottomAxis().PixelToValue(pixel.x()),
          TModelSection2d1->LeftAxis().PixelToValue(pixel.y())};
}

// Needs a filled outline. The mouse handler calls it only after a successful snap, which
// guarantees at least two surface points.
complex Tctngfrm::LeftCorner() const {
  return ModelOutline[0];
}

complex Tctngfrm::RightCorner() const {
  // The last two entries are the bottom corners, so the last surface point sits three from the
  // end: 5 nodes give 7 entries and index 4.
  return ModelOutline[ModelOutline.Length() - 3];
}

// Measures the pixel distance to each surface segment and to both vertical sides, and takes the
// smallest. The bottom edge is not a candidate, so a line can neither start nor end there.
std::optional<Tctngfrm::OutlinePoint> Tctngfrm::SnapToModelOutline(const QPointF& pixel) const {
  const int n = ModelOutline.Length() - 2;  // surface points
  if (n < 2) return std::nullopt;
  const double bottom = ModelOutline[n].im;
  auto distance = [&](complex a, complex b) {
    const QPointF pa = PixelOf(a.re, a.im), pb = PixelOf(b.re, b.im);
    return PixelDistanceToSegment(pa.x(), pa.y(), pb.x(), pb.y(), pixel.x(), pixel.y());
  };
  double best = 0.0;
  int side = -1;
  auto consider = [&](double d, int s) {
    // A side of -1 means nothing has been measured yet, so the initial best of 0 is never
    // compared. On a tie the earlier candidate stays, which makes a click exactly on a top corner
    // count as the surface.
    if (side < 0 || d < best) {
      best = d;
      side = s;
    }
  };
  for (int i = 0; i + 1 < n; ++i)
    consider(distance(ModelOutline[i], ModelOutline[i + 1]), outlineside::Surface);
  const complex left = ModelOutline[0], right = ModelOutline[n - 1];
  consider(distance(left, complex{left.re, bottom}), outlineside::Left);
  consider(distance(right, complex{right.re, bottom}), outlineside::Right);
  // Exactly 3 pixels is already too far, and the negated test also refuses a NaN distance.
  if (!(best < kSnapPixels)) return std::nullopt;

  const QPointF at = ModelPointOf(pixel);
  OutlinePoint p;
  p.side = side;
  if (side == outlineside::Surface) {
    p.x = at.x();
    // The click may be a few pixels off, so z is taken from the surface at the clicked x and the
    // point lies on the outline itself.
    p.z = InterpolateXY(TModelSection2d1->XNodes, TModelSection2d1->SurfaceDepth, p.x);
  } else {
    // On a side the roles change: x is pinned to the edge and z comes from the click.
    p.x = side == outlineside::Left ? left.re : right.re;
    p.z = at.y();
  }
  return p;
}

void Tctngfrm::TModelSection2d1MouseDown(QMouseEvent& event) {
  TModelSection2d1->CancelMouse = true;
  // A finished line stays until "Remove polygon".
  if (!Cutting->UserCuttingPolygon.IsEmpty()) return;
  const std::optional<OutlinePoint> snapped = SnapToModelOutline(event.position());
  if (Series1->Count() == 0) {
    if (!snapped) return;
    Series1->AddXY(snapped->x, snapped->z);
    // The band starts with one point; the first mouse move adds its loose end.
    Series2->Clear();
    Series2->AddXY(snapped->x, snapped->z);
    StartSide = snapped->side;
    return;
  }
  if (snapped) {
    EndSide = snapped->side;
    Series1->AddXY(snapped->x, snapped->z);
    // The start point and the end point just added are both in the series, so the line passed on
    // is complete.
    arofcomplexM points(Series1->Count());
    for (int i = 0; i < points.Length(); ++i) points[i] = complex{Series1->X(i), Series1->Y(i)};
    Cutting->UserCuttingPolygon =
        BuildUserCuttingLine(points, StartSide, EndSide, LeftCorner(), RightCorner());
    Series2->Clear();
    return;
  }
  const QPointF at = ModelPointOf(event.position());
  // A click outside the model is ignored and the line stays open.
  if (!InsideModelOutline(ModelOutline, at.x(), at.y())) return;
  Series1->AddXY(at.x(), at.y());
  if (Series2->Count() == 0)
    Series2->AddXY(at.x(), at.y());
  else
    Series2->SetXY(0, at.x(), at.y());
}

void Tctngfrm::TModelSection2d1MouseMove(QMouseEvent& event) {
  if (!Cutting->UserCuttingPolygon.IsEmpty() || Series1->Count() == 0 || Series2->Count() == 0)
    return;
  const QPointF at = ModelPointOf(event.position());
  // One point means the loose end does not exist yet. Later moves replace it at index 1, so the
  // band never grows beyond two points.
  if (Series2->Count() == 1)
    Series2->AddXY(at.x(), at.y());
  else
    Series2->SetXY(1, at.x(), at.y());
}

// Clears the applied line as well as the stored one, and with the stored line empty drawing can
// begin again.
void Tctngfrm::SpeedButton3Click() {
  Cutting->UserCuttingPolygon = arofcomplexM();
  Cutting->AppliedUserCuttingPolygon = arofcomplexM();
  Series1->Clear();
  Series2->Clear();
  StartSide = EndSide = -1;
}

void Tctngfrm::SpeedButton4Click() {
  if (!Sources) return;
  arofcomplexM line = CreateFromDataCoverage(*TModelSection2d1, *Sources);
  // Without usable data the present line is kept; otherwise the new line replaces it, drawn or
  // half-drawn.
  if (line.IsEmpty()) return;
  Cutting->UserCuttingPolygon = line;
  ShowUserLine();
}

void Tctngfrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  TTModelSection2d& section = *TModelSection2d1;
  section.LeftAxis().SetAutomatic(true);
  section.BottomAxis().SetAutomatic(true);
  section.LookupColors = arofintM();
  // Sizes are settled only as the window is shown, so the layout and the image are redone here
  // before the cells are drawn.
  section.UpdateLayout();
  section.ResizeImage();
  section.DrawCells();
}

void Tctngfrm::done(int result) {
  // QDialog routes accepting, rejecting and the window's close button through done(). The applied
  // line is set before the base call, so it is ready when a modal caller resumes. A line not yet
  // finished was never stored and is not applied.
  Cutting->AppliedUserCuttingPolygon = SmoothPolyline(Cutting->UserCuttingPolygon);
  QDialog::done(result);
}

}  // namespace qv
