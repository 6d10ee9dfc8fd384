#include "presentation/ui/two_parameters_overlay.h"

#include <cmath>

#include "platform/chart/axis_text.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/node_grids.h"
#include "presentation/ui/main_panes.h"
#include "sections/ui/model_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Levels of the renderer before its scale is replaced.
constexpr int kOverlayLevels = 49;

// The other parameter's cells as shown: polarisability in display units.
ararofdoubleM OtherCellsShown(const ararofdoubleM& cells, bool polarizability, double unit) {
  ararofdoubleM shown = CopyDoubleMatrix(cells);
  if (!polarizability) return shown;
  for (arofdoubleM& column : shown)
    for (double& v : column)
      if (v != NoValue) v *= unit;
  return shown;
}

}  // namespace

// The axes' settings (direction, scale) of the contour chart. Their ranges stay
// automatic: the picture covers the section's extent on either chart and is stretched
// from one to the other, so only a picture no larger than the renderer is needed.
void CopySectionAxes(const platform::Chart& from, platform::Chart& to) {
  for (platform::AxisPosition position :
       {platform::AxisPosition::Left, platform::AxisPosition::Top, platform::AxisPosition::Right,
        platform::AxisPosition::Bottom}) {
    platform::AxisFromText(to.Axis(position), platform::AxisToText(from.Axis(position)));
    to.Axis(position).SetAutomatic(true);
  }
  to.MarginLeft = from.MarginLeft;
  to.MarginTop = from.MarginTop;
  to.MarginRight = from.MarginRight;
  to.MarginBottom = from.MarginBottom;
}

TwoParametersOverlay::TwoParametersOverlay() = default;

TwoParametersOverlay::~TwoParametersOverlay() {
  Remove();
}

TPseudoSection2d& TwoParametersOverlay::Renderer() {
  if (!renderer_) {
    renderer_ = std::make_unique<TPseudoSection2d>();
    renderer_->GridMode = true;
    renderer_->LevelCount = kOverlayLevels;
  }
  return *renderer_;
}

void TwoParametersOverlay::Remove() {
  if (renderer_) renderer_->LabelHost = nullptr;
  delete tool_.data();
  delete corners_.data();
  contour_ = nullptr;
}

void TwoParametersOverlay::Update(const MainState& st, const MainPanes& panes) {
  if (!st.display.Displaytwoparameters1) {
    Remove();
    return;
  }
  if (st.display.ModelType != 0 || !(st.flags.HasData || st.flags.HasModel) || !st.raw.HasIP)
    return;
  TPseudoSection2d& contour = *panes.contour;
  const TTModelSection2d& model = *panes.model;
  TPseudoSection2d& renderer = Renderer();
  if (contour_ != &contour) {
    Remove();
    contour_ = &contour;
    corners_ = new platform::PointSeries(&contour);
    corners_->Pointer.visible = false;
    corners_->ShowInLegend = false;
    corners_->XOrder = platform::ValueOrder::None;
    tool_ = new platform::ChartImageTool(&contour, corners_);
    tool_->OnResize = [this](platform::ChartImageTool&) { RenderPicture(); };
    const auto labels = [this](platform::ChartImageTool&, QPainter& canvas) { DrawLabels(canvas); };
    if (Clipping.semitransparent && Clipping.keptArea && Clipping.cutOffArea)
      BindClipping(*tool_, Clipping, labels);
    else
      tool_->OnAfterDraw = labels;
  }

  // The stored contour scale of the other parameter (or the user's), isolines only.
  const int other = st.view.ParamMode == 1 ? 0 : 1;
  const bool showsPolarizability = other == 1;
  savedScale_ = renderer.ColorScaleToString();
  LoadScale(st);

  // The frame of the contour view.
  corners_->BeginUpdate();
  corners_->Clear();
  for (int i = 0; i < contour.CornerSeries->Count(); ++i)
    corners_->AddXY(contour.CornerSeries->X(i), contour.CornerSeries->Y(i));
  corners_->EndUpdate();
  renderer.GridFlattening = model.TopoDecay;
  renderer.GridZ = model.GetDepthNodes();
  renderer.GridTop = model.SurfaceDepth.Length() == model.XNodes.Length()
                         ? model.GetTopography()
                         : arofdoubleM(model.XNodes.Length());
  renderer.GridX = CopyDoubles(model.XNodes);

  // The other parameter at the nodes: the plain mean of the touching cells.
  ararofdoubleM nodes = CellsToNodesUnweighted(
      OtherCellsShown(model.OtherValues, showsPolarizability, st.display.IPUnitFactor),
      !showsPolarizability);
  if (!nodes.IsEmpty() && st.display.Smoothcontours1)
    nodes = SmoothGridForContours(nodes, ContourGridHook(nodes), !showsPolarizability,
                                  st.view.SmoothnessDegree);
  if (nodes.Length() != model.XNodes.Length() ||
      (!nodes.IsEmpty() && nodes[0].Length() != model.ZNodes.Length())) {
    // No second parameter on this mesh: nothing to lay over.
    tool_->SetPicture(QImage());
    contour.Invalidate();
    return;
  }
  renderer.GridValues = nodes;
  renderer.LabelHost = &contour;
  RenderPicture();
  contour.Invalidate();
}

namespace {

// Levels and user limits of a scale in the units shown, times `factor`.
void ScaleLevels(TPseudoSection2d& renderer, double factor) {
  if (factor == 1.0) return;
  for (double& level : renderer.Levels) level *= factor;
  if (renderer.UserLimits) {
    if (renderer.UserMin != NoValue) renderer.UserMin *= factor;
    if (renderer.UserMax != NoValue) renderer.UserMax *= factor;
  }
}

int OtherParameter(const MainState& st) {
  return st.view.ParamMode == 1 ? 0 : 1;
}

}  // namespace

void TwoParametersOverlay::LoadScale(const MainState& st) {
  TPseudoSection2d& renderer = Renderer();
  const int other = OtherParameter(st);
  const double unit = other == 1 ? st.display.IPUnitFactor : 1.0;
  if (!userScales_[other].empty()) {
    renderer.ColorScaleFromString(userScales_[other]);
    ScaleLevels(renderer, unit / userUnits_[other]);
  } else {
    renderer.ColorScaleFromString(st.scales.ModelColorBar[2 + other]);
    ScaleLevels(renderer, unit);
  }
  renderer.SmoothMode = true;  // no colour bands in the vector image
  renderer.IsolinesVisible = true;
}

void TwoParametersOverlay::PrepareSetup(const MainState& st) {
  LoadScale(st);
  setupScale_ = Renderer().ColorScaleToString();
}

void TwoParametersOverlay::KeepUserScale(const MainState& st) {
  const std::string scale = Renderer().ColorScaleToString();
  if (scale == setupScale_) return;  // the dialog changed nothing
  const int other = OtherParameter(st);
  userScales_[other] = scale;
  userUnits_[other] = other == 1 ? st.display.IPUnitFactor : 1.0;
}

const std::string& TwoParametersOverlay::UserScale(int parameter) const {
  static const std::string none;
  return parameter == 0 || parameter == 1 ? userScales_[parameter] : none;
}

void TwoParametersOverlay::RenderPicture() {
  if (!renderer_ || !contour_ || !tool_ || renderer_->GridValues.IsEmpty()) return;
  TPseudoSection2d& renderer = *renderer_;
  renderer.resize(contour_->size());
  CopySectionAxes(*contour_, renderer);
  renderer.PointCount = 1;
  renderer.RebuildSection(true);
  renderer.UpdateColorScaleLimits();
  renderer.RefreshPoints();
  renderer.UpdateLayout();
  const QRect rect = renderer.ImageTool->ImageRect().toAlignedRect();
  tool_->SetPicture(rect.isEmpty() ? QImage()
                                   : renderer.RenderVectorImage(rect.size(), rect.topLeft(), 1.0));
  renderer.LabelsOutdated = true;
}

void TwoParametersOverlay::DrawLabels(QPainter& canvas) {
  if (renderer_ && renderer_->LabelsVisible && renderer_->IsolinesVisible)
    renderer_->PaintIsolineLabels(canvas);
}

}  // namespace qv
