/*
 * Fills four contour panes from one of two sources: the stored model slots, through Drawbuff, or
 * the list in Sections, through ShowSections, which the paging buttons call again with a new
 * start. Both turn cell values into node grids, hand these to the panes before rebuilding them,
 * and give the panes they fill one common value range. DisplayMode decides which tools are visible
 * and what a double click does. A pane changed through its menu passes its settings on to the
 * others.
 */
#include "presentation/ui/buffer_sections.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QToolBar>
#include <algorithm>

#include "numeric/array_helpers.h"
#include "platform/chart/axis_text.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/series_style_text.h"
#include "presentation/buffer_paging.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/node_grids.h"
#include "sections/grad_palette.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

Tbufffrm::Tbufffrm(QWidget* parent) : QWidget(parent) {
  setObjectName("Tbufffrm");
  setWindowTitle(CaptionOf(DisplayMode));
  auto* outer = new QGridLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QToolBar(this);
  ToolBar1 = tools;
  SpeedButton12 = tools->addAction("Previous", this, [this] { SpeedButton12Click(); });
  SpeedButton13 = tools->addAction("Next", this, [this] { SpeedButton13Click(); });
  SpeedButton1 = tools->addAction("Print preview", this, [this] {
    if (PrintPreview) PrintPreview(*this);
  });
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton12->setObjectName("SpeedButton12");
  SpeedButton13->setObjectName("SpeedButton13");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  tools->addWidget(ComboBox1)->setObjectName("Panel1");
  // The signal also comes when code fills or clears the list, not only on a user's choice; the
  // empty text of a cleared list is not passed on.
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (DisplayMode == buffermode::Iterations && OnParameterChosen && !text.isEmpty())
      OnParameterChosen(text.toStdString());
  });
  outer->addWidget(tools, 0, 0);
  auto* grid = new QGridLayout;
  outer->addLayout(grid, 1, 0);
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
    // The window sees the events of the panes before they do, which is how eventFilter gets their
    // double clicks.
    pane->installEventFilter(this);
    pane->OnMenuCommand = [this](TPseudoSection2d& changed) { PaneSettingsChanged(changed); };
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
  AveragePanes = false;
  ToolBar1->setVisible(DisplayMode != buffermode::StoredModels);
  // A widget placed in a tool bar is shown and hidden through the action that addWidget returned;
  // hiding the combo box itself would not work.
  for (QAction* action : ToolBar1->actions())
    if (action->objectName() == "Panel1") action->setVisible(DisplayMode == buffermode::Iterations);
  QWidget::showEvent(event);
}

bool Tbufffrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    const auto panes = Panes();
    // The position in the array is the pane number from 0; an object that is no pane gives 4,
    // which matches no pane.
    const int k = static_cast<int>(std::find(panes.begin(), panes.end(), watched) - panes.begin());
    if (DisplayMode == buffermode::Iterations) {
      // ShownEntries translates the pane into a list index: with entries 4, 5 and 6 shown, a
      // double click on the second pane hands on 5.
      if (k < static_cast<int>(ShownEntries.size()) && OnIterationChosen)
        OnIterationChosen(ShownEntries[k]);
    } else if (k == 2) {
      ShowAverageAndMisfit();
    }
  }
  // The double click is not consumed, so the pane still handles it in its own way.
  return QWidget::eventFilter(watched, event);
}

// Pane 1 supplies the mesh, the axis labelling and the colour limits; the average goes to pane 3
// and the misfit to pane 4, replacing any models shown there.
bool Tbufffrm::ShowAverageAndMisfit() {
  if (DisplayMode != buffermode::StoredModels || AveragePanes) return false;
  const TPseudoSection2d& first = *PseudoSection2d1;
  const ararofdoubleM& reference = first.GridValues;
  int nodes = 0;
  for (const arofdoubleM& column : reference) nodes += column.Length();
  if (nodes < 10) return false;
  // The column count and the length of each column must agree, because the grids are combined node
  // by node.
  auto sameShape = [&reference](const ararofdoubleM& grid) {
    if (grid.Length() != reference.Length()) return false;
    for (int i = 0; i < grid.Length(); ++i)
      if (grid[i].Length() != reference[i].Length()) return false;
    return true;
  };
  // Pane 3 can be a source as well as the target, so the grids are gathered and the result is
  // computed before anything is written to the panes. Hidden panes are left out because they may
  // still hold the grid of an earlier filling.
  std::vector<ararofdoubleM> grids{reference};
  for (TPseudoSection2d* pane : {PseudoSection2d2, PseudoSection2d3, PseudoSection2d4})
    if (!pane->isHidden() && sameShape(pane->GridValues)) grids.push_back(pane->GridValues);
  if (grids.size() < 2) return false;
  const bool ip = ParamMode == 1;
  // Resistivity is averaged geometrically, so that 10 and 1000 give 100 and not 505.
  const AverageAndMisfit result = AverageAndMisfitGrids(grids, !ip);
  auto take = [&first, this](TPseudoSection2d& pane, const ararofdoubleM& values) {
    pane.PointCount = 1;
    pane.GridX = CopyDoubles(first.GridX);
    pane.GridZ = CopyDoubles(first.GridZ);
    pane.GridTop = CopyDoubles(first.GridTop);
    pane.GridFlattening = first.GridFlattening;
    pane.GridValues = values;
    pane.GridMode = true;
    pane.UserLimits = true;
    pane.LeftAxis().LabelOffset = first.LeftAxis().LabelOffset;
    pane.LeftAxis().LabelFactor = first.LeftAxis().LabelFactor;
    if (BindPane) BindPane(pane);
  };
  TPseudoSection2d& average = *PseudoSection2d3;
  take(average, result.Average);
  average.Title.text = ip ? "Polarizability contour-section average"
                          : "Resistivity contour-section average";
  average.ColorBarTitle = IterationUnits(ip ? "Chargeability" : "Resistivity");
  // The average keeps the scale type and limits of pane 1, so its colours can be compared with
  // those of the models.
  average.LogScale = first.LogScale;
  average.ValueFactor = ip ? IPUnitFactor : 1.0;
  average.UserMin = first.UserMin;
  average.UserMax = first.UserMax;
  TPseudoSection2d& misfit = *PseudoSection2d4;
  take(misfit, result.Misfit);
  misfit.Title.text = "Misfit average %";
  misfit.ColorBarTitle = kMisfitUnits;
  // The misfit is a percentage that may be zero, which has no logarithm, so it gets a linear scale
  // with fixed limits instead of those of the models.
  misfit.LogScale = false;
  misfit.ValueFactor = 1.0;
  misfit.UserMin = 0.0;
  misfit.UserMax = 100.0;
  for (TPseudoSection2d* pane : {&average, &misfit}) {
    pane->show();
    pane->PointSeries->Active = false;
    pane->RebuildSection(true);
    pane->UpdateColorScaleLimits();
    pane->RefreshPoints();
    pane->Invalidate();
  }
  // Set only after both panes are filled. While it holds, another call returns at the first check,
  // so the average is not averaged again.
  AveragePanes = true;
  return true;
}

void Tbufffrm::PaneSettingsChanged(TPseudoSection2d& changed) {
  if (copying_) return;
  copying_ = true;
  // Without the averages on show, pane 4 holds an ordinary model and exchanges levels and colours
  // like the others.
  const bool misfitChanged = &changed == PseudoSection2d4 && AveragePanes;
  for (TPseudoSection2d* pane : Panes()) {
    if (pane == &changed) continue;
    // The misfit pane has levels of its own: it gives and takes only axes and points.
    const bool axesOnly = misfitChanged || (pane == PseudoSection2d4 && AveragePanes);
    CopyPaneSettings(changed, *pane, axesOnly);
  }
  copying_ = false;
}

void Tbufffrm::CopyPaneSettings(TPseudoSection2d& source, TPseudoSection2d& target,
                                bool axesOnly) {
  // Each axis is written as text and read back into the target, so exactly what the text form
  // holds is carried over.
  for (platform::AxisPosition position :
       {platform::AxisPosition::Left, platform::AxisPosition::Bottom})
    platform::AxisFromText(target.Axis(position), platform::AxisToText(source.Axis(position)));
  if (!axesOnly) {
    target.ColorScaleFromString(source.ColorScaleToString());
    target.FixedLevels = source.FixedLevels;
    target.LevelVisible = CopyBools(source.LevelVisible);
    target.Levels = CopyDoubles(source.Levels);
    target.LevelCount = source.LevelCount;
    target.IntervalColors = CopyInts(source.IntervalColors);
    target.IsolineColors = CopyInts(source.IsolineColors);
  }
  platform::SeriesStyleFromText(*target.PointSeries,
                                platform::SeriesStyleToText(*source.PointSeries));
  // A hidden pane takes the settings but is not redrawn; it is rebuilt when it is next filled.
  if (target.isVisible()) {
    target.RebuildSection(false);
    target.Invalidate();
  }
}

void Tbufffrm::SpeedButton12Click() {
  const int start =
      BufferPreviousStart(StartIndex, static_cast<int>(Sections.size()), LowestIndex);
  // An unchanged start means there is nothing earlier to page to, and the redraw is spared.
  if (start == StartIndex) return;
  StartIndex = start;
  ShowSections(*this, start, false);
}

void Tbufffrm::SpeedButton13Click() {
  const int start = BufferNextStart(StartIndex, static_cast<int>(Sections.size()));
  if (start == StartIndex) return;
  StartIndex = start;
  // False leaves the palettes in the visible panes as they are while paging.
  ShowSections(*this, start, false);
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
  // The slot holds one value per cell, while the contours are drawn from values at the nodes.
  // Resistivity nodes are averaged geometrically, in keeping with the logarithmic scale set above.
  CellGridToNodes(ip ? slot.eta : slot.rho, !ip, nodes);
  // Smoothing works on the node grid, so it has to follow the conversion and precede the handover
  // to the pane.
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
  // Without a palette the pane keeps its own; the limits are applied in either case.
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
    // Filled slots are packed into the first panes: with models in slots 1 and 3 only, they appear
    // in panes 1 and 2.
    FillPane(in, slot, *panes[drawn]);
    ++drawn;
  }
  for (int p = 0; p < drawn; ++p) TakeColors(in.colors, *panes[p]);
  for (int p = drawn; p < 4; ++p) panes[p]->hide();
  // Kept for ShowAverageAndMisfit, which runs later on a double click and must use the same
  // parameter, unit factor and clipping as the panes drawn here.
  window.ParamMode = in.paramMode;
  window.IPUnitFactor = in.ipUnitFactor;
  window.BindPane = in.bindPane;
  // A single model fills its pane but does not open the window; the returned count lets the caller
  // tell.
  if (drawn >= 2) {
    // The panes have just been refilled or hidden, so the average view is over. This and the
    // caption are set here because showing a window that is already visible brings no show event.
    window.AveragePanes = false;
    window.setWindowTitle(Tbufffrm::CaptionOf(window.DisplayMode));
    window.show();
  }
  return drawn;
}

namespace {

// The section's cutting polygon over its picture, its elevations turned into the
// chart's depths.
void DrawCutting(const std::vector<QPointF>& cutting, platform::ChartImageTool& tool,
                 QPainter& painter) {
  if (cutting.size() < 2) return;
  QPolygonF polygon;
  for (const QPointF& p : cutting) polygon << tool.ValueToPixel(QPointF(p.x(), -p.y()));
  painter.save();
  painter.setPen(QPen(Qt::black, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawPolygon(polygon);
  painter.restore();
}

}  // namespace

int ShowSections(Tbufffrm& window, int start, bool copyPalettes) {
  std::vector<bool> qualifying;
  // The flags run parallel to Sections, so the entries chosen from them are indices into that
  // list.
  for (const BufferSection& s : window.Sections) qualifying.push_back(s.Cells.Length() > 1);
  const std::vector<int> shown = BufferEntriesShown(qualifying, start, window.LowestIndex);
  if (shown.empty()) return 0;
  const auto panes = window.Panes();
  // The limits start reversed, so that the first value found replaces both.
  double low = 1e300, high = -1e300, xLow = 1e300, xHigh = -1e300;
  bool commonX = false;
  for (size_t k = 0; k < shown.size(); ++k) {
    const BufferSection& s = window.Sections[shown[k]];
    TPseudoSection2d& pane = *panes[k];
    // Palettes are assigned on request or while the window is not yet visible; otherwise the panes
    // keep the ones they have.
    if ((copyPalettes || !window.isVisible()) && window.AssignPalette) window.AssignPalette(pane);
    pane.Title.text = QString::fromStdString(s.Title);
    pane.ColorBarTitle = s.Units;
    pane.LogScale = s.LogScale;
    pane.ValueFactor = s.ValueScale;
    ararofdoubleM nodes;
    CellGridToNodes(s.Cells, s.Geometric, nodes);
    pane.PointCount = 1;
    pane.GridFlattening = s.TopoCoefficient;
    pane.GridX = CopyDoubles(s.XNodes);
    pane.GridZ = CopyDoubles(s.ZNodes);
    pane.GridTop = CopyDoubles(s.Topography);
    pane.GridValues = nodes;
    pane.GridMode = true;
    pane.UserLimits = true;
    pane.PointSeries->Active = false;
    pane.show();
    if (s.Cutting.empty()) {
      if (window.BindPane) window.BindPane(pane);
    } else {
      // The handler runs at later repaints, so it holds its own copy of the polygon and stays
      // valid when Sections is replaced.
      const std::vector<QPointF> cutting = s.Cutting;
      TPseudoSection2d* drawn = &pane;
      pane.ImageTool->OnAfterDraw = [cutting, drawn](platform::ChartImageTool& tool,
                                                     QPainter& painter) {
        // The labels are drawn first, so the polygon lies on top of them.
        drawn->DrawLabelsAfterImage(painter);
        DrawCutting(cutting, tool, painter);
      };
      commonX = true;
      // The common range spans the nodes of the sections that have a polygon: 0 to 300 and 50 to
      // 420 give 0 to 420.
      for (double x : s.XNodes) xLow = std::min(xLow, x), xHigh = std::max(xHigh, x);
    }
    for (const arofdoubleM& column : nodes)
      for (double v : column)
        if (v != NoValue) low = std::min(low, v), high = std::max(high, v);
  }
  // With no valid node the limits are still reversed, and both become 0.
  if (!(low <= high)) low = high = 0.0;
  // A second pass is needed because the common limits are known only after the nodes of all shown
  // sections have been read.
  for (size_t k = 0; k < shown.size(); ++k) {
    TPseudoSection2d& pane = *panes[k];
    pane.UserMin = low;
    pane.UserMax = high;
    pane.RebuildSection(true);
    pane.UpdateColorScaleLimits();
    pane.RefreshPoints();
    if (commonX && xLow < xHigh) {
      pane.BottomAxis().SetAutomatic(false);
      pane.BottomAxis().SetMinMax(xLow, xHigh);
    }
    pane.show();
    pane.Invalidate();
  }
  for (size_t k = shown.size(); k < 4; ++k) panes[k]->hide();
  window.StartIndex = start;
  // Recorded for the double click, which has to find the list entry behind a pane.
  window.ShownEntries = shown;
  return static_cast<int>(shown.size());
}

}  // namespace qv
