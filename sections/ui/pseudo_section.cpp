/*
 * Sets up the pseudosection chart and carries its data into what is drawn. RebuildSection has the
 * geometry recomputed and copies the raw vertices into PointSeries; RefreshPoints then places the
 * corner points, lays the chart out, derives the plotted coordinates and builds the image.
 * Zooming, undoing a zoom and scrolling run RefreshPoints again through the chart's hooks.
 * Vertices are counted from 1 here, while the points of a series start at 0.
 */
#include "sections/ui/pseudo_section.h"

#include <cmath>

#include "sections/section_captions.h"

namespace qv {
namespace {

platform::ChartFont SmallFont() {
  platform::ChartFont font;
  font.name = QStringLiteral("Small fonts");
  font.size = 7;
  return font;
}

}  // namespace

TPseudoSection2d::TPseudoSection2d(QWidget* parent) : platform::Chart(parent) {
  using namespace platform;
  Legend.visible = false;
  Legend.customPosition = true;
  Legend.checkBoxes = true;
  Legend.resizeChart = false;
  Legend.font = SmallFont();
  LabelFont = SmallFont();

  CornerSeries = new platform::PointSeries(this);
  CornerSeries->Pointer.visible = false;
  CornerSeries->ShowInLegend = false;
  CornerSeries->XOrder = ValueOrder::None;
  ImageTool = new ChartImageTool(this, CornerSeries);
  ImageTool->TransparentColor = RgbColor(255, 255, 254);
  ImageTool->OnResize = [this](ChartImageTool&) { ResizeImage(); };
  ImageTool->OnAfterDraw = [this](ChartImageTool&, QPainter& painter) {
    DrawLabelsAfterImage(painter);
  };

  PointSeries = new platform::PointSeries(this);
  PointSeries->setObjectName(QStringLiteral("tivar_ps_grid"));
  PointSeries->Pointer.style = PointerStyle::Circle;
  PointSeries->Pointer.horizSize = PointSeries->Pointer.vertSize = 2;
  PointSeries->Pointer.pen.color = kBlack;
  PointSeries->Pointer.brush.style = BrushStyle::Clear;
  // RebuildSection relabels point i from Vertices[i + 1], so this series has to keep its points in
  // the order they were added.
  PointSeries->XOrder = ValueOrder::None;
  PointSeries->YOrder = ValueOrder::None;
  PointSeries->Marks.visible = false;
  PointSeries->Marks.style = MarkStyle::Label;
  PointSeries->Marks.transparent = true;
  PointSeries->Marks.font = SmallFont();
  PointSeries->Marks.frame.visible = false;
  PointSeries->Marks.arrowLength = 0;

  StationSeries = new platform::PointSeries(this);
  StationSeries->setObjectName(QStringLiteral("tivar_ps_st"));
  StationSeries->Pointer.style = PointerStyle::DownTriangle;
  StationSeries->Pointer.horizSize = StationSeries->Pointer.vertSize = 3;
  StationSeries->Pointer.pen.color = kBlack;
  StationSeries->Color = kBlack;
  StationSeries->ShowInLegend = false;
  StationSeries->XOrder = ValueOrder::None;
  MarkerSeries = new platform::PointSeries(this);
  MarkerSeries->Pointer.style = PointerStyle::Circle;
  MarkerSeries->Pointer.horizSize = MarkerSeries->Pointer.vertSize = 3;
  MarkerSeries->Pointer.pen.color = kBlack;
  MarkerSeries->Cursor = Qt::CrossCursor;
  MarkerSeries->ShowInLegend = false;
  MarkerSeries->XOrder = ValueOrder::None;

  BackColor = kWhite;
  BackWall = {kWhite, BrushStyle::Clear};
  ZoomPen.color = kBlack;
  Title.visible = true;
  Title.font.name = QStringLiteral("arial");
  Title.font.size = 8;
  ChartAxis& left = LeftAxis();
  left.SetAutomatic(true);
  left.Inverted = true;  // depth grows downward
  left.Grid.visible = false;
  left.StartPosition = 5;
  left.MinorTickCount = 1;
  left.Logarithmic = false;
  left.AxisLine.visible = false;
  ChartAxis& bottom = BottomAxis();
  bottom.SetAutomatic(true);
  bottom.Grid.visible = false;
  bottom.MinorTickCount = 1;
  bottom.Labels.separation = 50;
  bottom.AxisLine.visible = false;
  RightAxis().AxisLine.width = 0;

  SectionMenu = new QMenu(this);
  // The order has to follow SectionMenuItem, because the loop index serves both as the command
  // number for PopupCommand and as the slot that MenuItem reads.
  const SectionText captions[SectionMenuItemCount] = {
      SectionText::LogDataScale,    SectionText::SmoothMode,  SectionText::DisplayGridPoint,
      SectionText::DisplayColorBar, SectionText::Setup,       SectionText::PrintPreview,
      SectionText::SavePicture,     SectionText::SaveXyzFile, SectionText::Default,
      SectionText::DrawInSurfer};
  for (int i = 0; i < SectionMenuItemCount; ++i) {
    QAction* item = SectionMenu->addAction(QString::fromUtf8(SectionCaption(captions[i])));
    item->setCheckable(i <= static_cast<int>(SectionMenuItem::DisplayColorBar));
    connect(item, &QAction::triggered, this, [this, i] { PopupCommand(i); });
    menuItems_[i] = item;
  }

  SetDefaultScale();  // now on the chart's margins

  BindOwnEvents();
  OnResize = [this] { ResizeImage(); };
  ResizeImage();
  Title.text.clear();
}

// OnResize and the two hooks of ImageTool are not bound here but once in the constructor, so an
// owner that replaces those has to put them back itself.
void TPseudoSection2d::BindOwnEvents() {
  OnZoom = [this] { RefreshPoints(); };
  OnUndoZoom = [this] { RefreshPoints(); };
  OnScroll = [this] { RefreshPoints(); };
  OnAfterDraw = [this](QPainter& painter) { DrawColorBarBeside(painter); };
  OnMouseMove = [this](QMouseEvent& event) { HandleMouseMove(event); };
  OnMouseDown = [this](QMouseEvent& event) { HandleRightClick(event); };
  OnMouseUp = [this](QMouseEvent&) { MouseHeld = false; };
}

TPseudoSection2d::~TPseudoSection2d() {
  // The chart's hooks call into this object: none may run while it is taken apart.
  OnZoom = nullptr;
  OnUndoZoom = nullptr;
  OnScroll = nullptr;
  OnAfterDraw = nullptr;
  OnMouseMove = nullptr;
  OnMouseDown = nullptr;
  OnMouseUp = nullptr;
  OnResize = nullptr;
  ImageTool->OnResize = nullptr;
  ImageTool->OnAfterDraw = nullptr;
  FreeRenderer();
}

bool TPseudoSection2d::LogarithmicAxis(bool depth) const {
  return depth ? LeftAxis().Logarithmic : BottomAxis().Logarithmic;
}

// Frame and SetFrame work on PointSeries, so neither may be called before the constructor has
// created it.
SectionFrame TPseudoSection2d::Frame() const {
  return {MarginLeft, MarginRight, MarginTop, MarginBottom, PointSeries->Active};
}

void TPseudoSection2d::SetFrame(const SectionFrame& frame) {
  MarginLeft = frame.Left;
  MarginRight = frame.Right;
  MarginTop = frame.Top;
  MarginBottom = frame.Bottom;
  PointSeries->Active = frame.PointsVisible;
  Invalidate();
}

// LabelFont belongs to this class and is out of the base method's reach. A negative count undoes a
// raise: 3 takes size 7 to 10, and -3 takes it back.
void TPseudoSection2d::RaiseFontSizes(int points) {
  platform::Chart::RaiseFontSizes(points);
  LabelFont.size += points;
}

void TPseudoSection2d::PlotSizeForTrimming(double& width, double& height) const {
  QRectF plot = PlotRectF();
  if (plot.isEmpty()) plot = rect();
  width = plot.width();
  height = plot.height();
}

// A full rebuild refills the point series even when it is hidden. Otherwise a visible series is
// filled if empty and relabelled if not, and a hidden one is left as it is.
void TPseudoSection2d::RebuildSection(bool full) {
  RebuildGeometry(full);
  // Index 0 is unused, so PointCount is one past the last point: 6 with a long enough array gives
  // last = 5, points 1 to 5. PointCount 1 gives last = 0 and adds no point.
  const int last = std::min(PointCount, Vertices.Length()) - 1;
  if (full || (PointSeries->Active && PointSeries->Count() == 0)) {
    PointSeries->BeginUpdate();
    PointSeries->Clear();
    PointSeries->Pointer.visible = true;
    for (int i = 1; i <= last; ++i) {
      const dVertex3d& v = Vertices[i];
      PointSeries->AddXY(v.RawX, v.RawZ, QString::fromStdString(v.Label));
    }
    PointSeries->EndUpdate();
  } else if (PointSeries->Active) {
    PointSeries->BeginUpdate();
    for (int i = 0; i < PointSeries->Count() && i < last; ++i)
      PointSeries->SetLabel(i, QString::fromStdString(Vertices[i + 1].Label));
    PointSeries->EndUpdate();
  }
}

// Returns without a change or a repaint when there are fewer than two points (PointCount below 3),
// the image is switched off or no extent is found.
void TPseudoSection2d::RefreshPoints() {
  if (PointCount < 3 || !ImageTool->Active) return;
  double xmin, xmax, zmin, zmax;
  if (!RawExtent(xmin, xmax, zmin, zmax)) return;
  CornerSeries->BeginUpdate();
  CornerSeries->Clear();
  CornerSeries->AddXY(xmin, zmin);
  CornerSeries->AddXY(xmax, zmax);
  CornerSeries->EndUpdate();
  // The corners have just moved, so the layout is brought up to date before the steps below that
  // depend on the image rectangle.
  UpdateLayout();

  const bool logX = BottomAxis().Logarithmic, logZ = LeftAxis().Logarithmic;
  for (int i = 1; i < std::min(PointCount, Vertices.Length()); ++i) {
    // X and Z are derived from the raw values on each call, so switching an axis to logarithmic
    // and back does not accumulate: RawX 100 gives X 2, then 100 again. A logarithmic axis needs
    // positive raw values.
    dVertex3d& v = Vertices[i];
    v.X = logX ? std::log10(v.RawX) : v.RawX;
    v.Z = logZ ? std::log10(v.RawZ) : v.RawZ;
  }
  UpdateExtent();
  if (SmoothMode) RenderImage();
  BuildVectorImage();
  if (!SmoothMode) {
    // The vector image is drawn over the image rectangle (DrawLabelsAfterImage).
    ImageTool->SetPicture(QImage());
    // Runs after BuildVectorImage, so that a smoothed screen copy is made from the new vector
    // image.
    ResizeImage();
  }
  Invalidate();
}

}  // namespace qv
