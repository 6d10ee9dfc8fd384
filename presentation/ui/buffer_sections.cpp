#include "presentation/ui/buffer_sections.h"

#include <QGridLayout>

#include "numeric/array_helpers.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/node_grids.h"
#include "sections/grad_palette.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

Tbufffrm::Tbufffrm(QWidget* parent) : QWidget(parent) {
  setObjectName("Tbufffrm");
  setWindowTitle(CaptionOf(DisplayMode));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  PseudoSection2d1 = new TPseudoSection2d(this);
  PseudoSection2d2 = new TPseudoSection2d(this);
  PseudoSection2d3 = new TPseudoSection2d(this);
  PseudoSection2d4 = new TPseudoSection2d(this);
  const char* names[] = {"PseudoSection2d1", "PseudoSection2d2", "PseudoSection2d3",
                         "PseudoSection2d4"};
  int k = 0;
  for (TPseudoSection2d* pane : Panes()) {
    pane->setObjectName(names[k]);
    // One column of panes, as the sections are long and flat.
    grid->addWidget(pane, k, 0);
    ++k;
  }
  resize(900, 900);
}

const char* Tbufffrm::CaptionOf(int mode) {
  switch (mode) {
    case buffermode::TimeLapse:
      return "Time-lapse sections";
    case buffermode::Lines:
      return "Lines sections";
    case buffermode::Iterations:
      return "Iterations";
    default:
      return "Sections from buffer";
  }
}

void Tbufffrm::HideAllPanes() {
  for (TPseudoSection2d* pane : Panes()) pane->hide();
}

void Tbufffrm::showEvent(QShowEvent* event) {
  setWindowTitle(CaptionOf(DisplayMode));
  QWidget::showEvent(event);
}

namespace {

void FillPane(const BufferDrawInput& in, const buffrec& slot, TPseudoSection2d& pane) {
  const bool ip = in.paramMode == 1;
  pane.Title.text = QString::fromStdString(
      (ip ? "Polarizability contour-section " : "Resistivity contour-section ") + slot.name);
  pane.LogScale = !ip;
  pane.ValueFactor = ip ? in.ipUnitFactor : 1.0;
  pane.ColorBarTitle = ip ? "<font name=symbol>h<font name=arial size=-3>m"
                          : "<font name=symbol>r<font name=arial size=-3>m";
  ararofdoubleM nodes;
  CellGridToNodes(ip ? slot.eta : slot.rho, !ip, nodes);
  if (in.smoothContours)
    nodes = SmoothGridForContours(nodes, ContourGridHook(nodes), !ip, in.smoothnessDegree);
  pane.PointCount = 1;
  pane.GridFlattening = slot.topoCoefficient;
  pane.GridX = CopyDoubles(slot.xNodes);
  pane.GridZ = CopyDoubles(slot.zNodes);
  pane.GridTop = CopyDoubles(slot.topElevations);
  pane.GridValues = nodes;
  pane.GridMode = true;
  pane.LeftAxis().LabelOffset = in.leftLabelOffset;
  pane.LeftAxis().LabelFactor = in.leftLabelFactor;
  if (in.bindPane) in.bindPane(pane);
  pane.RebuildSection(true);
  pane.show();
  pane.PointSeries->Active = false;
}

// The main view's colours and limits, so that every pane shares one colour scale.
void TakeColors(const BufferColorSource& colors, TPseudoSection2d& pane) {
  if (colors.palette) colors.palette->AssignTo(pane.ImagePalette);
  pane.UserLimits = true;
  pane.UserMin = colors.low;
  pane.UserMax = colors.high;
  pane.RebuildSection(false);
  pane.UpdateColorScaleLimits();
  pane.RefreshPoints();
  pane.Invalidate();
}

}  // namespace

int Drawbuff(const BufferDrawInput& in, Tbufffrm& window) {
  if (!in.models) return 0;
  window.DisplayMode = buffermode::StoredModels;
  const auto panes = window.Panes();
  int drawn = 0;
  // Slot 5 (index 4) is kept for restoring only.
  for (int k = 0; k < 4; ++k) {
    const buffrec& slot = (*in.models)[k];
    if (slot.IsEmpty()) continue;
    FillPane(in, slot, *panes[drawn]);
    ++drawn;
  }
  for (int p = 0; p < drawn; ++p) TakeColors(in.colors, *panes[p]);
  for (int p = drawn; p < 4; ++p) panes[p]->hide();
  if (drawn >= 2) {
    window.AveragePanes = false;
    window.setWindowTitle(Tbufffrm::CaptionOf(window.DisplayMode));
    window.show();
  }
  return drawn;
}

}  // namespace qv
