/*
 * Draws model quantities as contour sections and hands a pair of them to Surfer. ResistivityIP
 * picks two cell grids by mode, checks both against the model mesh and fills the window's panes;
 * Drawsect does the same for one grid on a given chart. Both go through DrawContourPane, which
 * turns cells into node values and copies the model's geometry. The export writes fixed file names
 * in the private folder, then builds a script that refers to the same names, so the files must be
 * written before the script runs.
 */
#include "presentation/ui/summary_plots.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/script_runner.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/exports/model_surfer.h"
#include "presentation/ui/surfer_runner.h"
#include "presentation/node_grids.h"
#include "presentation/summary_grids.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The title goes above the section and the caption beside the colour bar; the caption carries font
// markup for symbols and subscripts.
struct PaneText {
  const char* title;
  const char* caption;
};

constexpr PaneText kResistivityPane{"Resistivity contour-section",
                                    "<font name=symbol>r<font name=arial size=-3>m"};
// Indexed by the summary mode, so the order must follow the summarymode constants.
constexpr PaneText kSecondPane[] = {
    {"Polarizability contour-section", "<font name=symbol>h<font name=arial size=-3>m"},
    {"Metal factor contour-section", "<font name=arial>MF<font name=arial size=-3>m"},
    {"Percent of changing contour-section", "<font name=arial>%<font name=arial size=-3>m"}};
// Indexed by the kind passed to Drawsect, in the order of the sectkind constants.
constexpr PaneText kSectKinds[] = {
    {"Velocity contour-section", "<font name=arial>V<font name=arial size=-3>m"},
    {"DVelocity contour-section", "<font name=arial>dV<font name=arial size=-3>m"},
    {"Gravity contour-section", "<font name=symbol>s<font name=arial size=-3>m"},
    {"Magnetic contour-section", "<font name=arial>x<font name=arial size=-3>m"}};

// Cells lie between nodes, so each direction has one cell fewer than nodes: 41 by 13 nodes need a
// grid of 40 by 12. Fewer than two nodes in a direction leave no cell and are refused.
bool FitsModel(const ararofdoubleM& grid, const TTModelSection2d& model) {
  return model.XNodes.Length() >= 2 && model.ZNodes.Length() >= 2 &&
         GridHasShape(grid, model.XNodes.Length() - 1, model.ZNodes.Length() - 1);
}

// Steps shared by the summary panes and Drawsect: the model's geometry, the cells
// averaged to nodes (and smoothed), the depth axis, the clipping, the picture.
void DrawContourPane(TPseudoSection2d& pane, const ararofdoubleM& cells, bool logarithmic,
                     const PaneText& text, MainState& st, const TTModelSection2d& model,
                     CuttingHost& host) {
  pane.Title.text = text.title;
  // The same flag also governs the averaging to nodes and the smoothing below, so the values are
  // treated on the scale they are drawn in.
  pane.LogScale = logarithmic;
  pane.GridFlattening = model.TopoDecay;
  pane.GridMode = true;
  ararofdoubleM nodes = CellsToNodes(cells, model.XNodes, model.ZNodes, logarithmic);
  if (st.display.Smoothcontours1)
    nodes =
        SmoothGridForContours(nodes, ContourGridHook(nodes), logarithmic, st.view.SmoothnessDegree);
  pane.GridValues = nodes;
  pane.GridZ = model.GetDepthNodes();
  // The topography is used only when the surface has one depth per x node; otherwise an array of
  // the same length stands in, so GridTop always matches the columns.
  pane.GridTop = model.SurfaceDepth.Length() == model.XNodes.Length()
                     ? model.GetTopography()
                     : arofdoubleM(model.XNodes.Length());
  pane.GridX = CopyDoubles(model.XNodes);
  pane.LeftAxis().LabelOffset = model.LeftAxis().LabelOffset;
  pane.LeftAxis().LabelFactor = model.LeftAxis().LabelFactor;
  // The callback holds the pane by reference, which works because it is installed on the pane's
  // own image tool.
  BindClipping(*pane.ImageTool, CuttingPolygonClipping(st, model, host),
               [&pane](platform::ChartImageTool&, QPainter& painter) {
                 pane.DrawLabelsAfterImage(painter);
               });
  pane.ColorBarTitle = text.caption;
  pane.PointCount = 1;
  // Rebuilding comes after all grids and axis settings are assigned, and the colour limits and
  // points are refreshed from the rebuilt section before the repaint is requested.
  pane.RebuildSection(true);
  pane.UpdateColorScaleLimits();
  pane.RefreshPoints();
  pane.Invalidate();
}

// The pane is returned without a parent; the caller must put it in a widget that takes ownership,
// as the splitter does.
TPseudoSection2d* NewPane(const char* name) {
  auto* pane = new TPseudoSection2d;
  pane->setObjectName(name);
  pane->PointSeries->Active = false;
  pane->setMinimumSize(300, 150);
  return pane;
}

}  // namespace

Tripifrm::Tripifrm(QWidget* parent) : QWidget(parent) {
  setObjectName("Tripifrm");
  setWindowTitle("Resistivity and IP sections");
  PseudoSection2d1 = NewPane("PseudoSection2d1");
  PseudoSection2d2 = NewPane("PseudoSection2d2");
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(PseudoSection2d1);
  split->addWidget(PseudoSection2d2);
  PrintPreviewButton = new QPushButton("Print preview");
  SurferButton = new QPushButton("Open in surfer");
  PrintPreviewButton->setObjectName("SpeedButton1");
  SurferButton->setObjectName("SpeedButton2");
  // The callback is tested at the click, so the main window may set it after construction.
  connect(PrintPreviewButton, &QPushButton::clicked, this, [this] {
    if (PrintPreview) PrintPreview(*this);
  });
  connect(SurferButton, &QPushButton::clicked, this, [this] { OpenInSurfer(); });
  // Only the colour images and isolines are shown.
  PseudoSection2d1->PointSeries->Active = false;
  PseudoSection2d2->PointSeries->Active = false;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(PrintPreviewButton);
  buttons->addWidget(SurferButton);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  // Adding the splitter to the layout gives it, and with it both panes, to this window.
  layout->addWidget(split, 1);
  resize(900, 700);
}

void Tripifrm::OpenInSurfer() {
  const std::string& folder = platform::PrivateFolder();
  if (folder.empty()) {
    platform::ShowMessage("No private folder for the contouring program's files.",
                          platform::MessageKind::Error);
    return;
  }
  // These three are required and their absence ends the export silently; AskScripterPath may stay
  // unset.
  if (!Surfer.WriteBlanking || !Surfer.GridSize || !Surfer.ScripterPath) return;
  if (!Surfer.WriteBlanking(folder + "tmp.bln")) return;
  // Evaluation stops at the first failure, so later files are not written, while those already
  // written stay in the folder.
  if (!PseudoSection2d1->SaveLevelsFile(folder + "tmp.lvl") ||
      !PseudoSection2d1->ExportXYZ(folder + "tmp.dat") ||
      !PseudoSection2d2->SaveLevelsFile(folder + "tmp1.lvl") ||
      !PseudoSection2d2->ExportXYZ(folder + "tmp1.dat"))
    return;
  const auto [columns, rows] = Surfer.GridSize();
  // A known script runner is used at once; otherwise the user is asked for one first.
  if (platform::IsExistingFile(*Surfer.ScripterPath))
    CreateSectionMapsSCR(columns, rows, 3);
  else
    CreateSectionMaps(columns, rows, 3);
}

void Tripifrm::CreateSectionMaps(int columns, int rows, int zColumn) {
  // The path is passed by reference, so a newly chosen runner lands in the string the main window
  // owns.
  if (Surfer.ScripterPath && SurferNotFound(*Surfer.ScripterPath, Surfer.AskScripterPath))
    CreateSectionMapsSCR(columns, rows, zColumn);
}

// ScripterPath must be set before the call, since it is dereferenced here unchecked; both callers
// in this class test it first.
bool Tripifrm::CreateSectionMapsSCR(int columns, int rows, int zColumn) {
  const std::string& folder = platform::PrivateFolder();
  const SectionPairSurferFiles files{folder + "tmp.dat", folder + "tmp1.dat", folder + "tmp.lvl",
                                     folder + "tmp1.lvl", folder + "tmp.bln",  folder + "tmp.grd"};
  return RunSurferScript(
      SectionPairSurferScript(*PseudoSection2d1, *PseudoSection2d2, files, columns, rows, zColumn),
      *Surfer.ScripterPath);
}

bool ResistivityIP(int mode, MainState& st, const TTModelSection2d& model, CuttingHost& host,
                   Tripifrm& window) {
  // Keeps the mode a valid index for the caption tables: -1 becomes 0 and 5 becomes 2.
  mode = std::clamp(mode, 0, 2);
  ararofdoubleM first, second;
  if (mode == summarymode::Monitoring) {
    // Without a model layer an empty grid is passed on as the base.
    getarrmon(st.raw.ChannelList,
              model.ValueLayers.IsEmpty() ? ararofdoubleM() : model.ValueLayers[0], first, second);
  } else if (!model.ValueLayers.IsEmpty()) {
    // ValueLayers[0] holds the parameter on display and OtherValues the other one, so the two swap
    // places to keep resistivity in the upper pane.
    const bool resistivityShown = st.view.ParamMode == 0;
    first = resistivityShown ? model.ValueLayers[0] : model.OtherValues;
    second = resistivityShown ? model.OtherValues : model.ValueLayers[0];
    if (mode == summarymode::MetalFactor) second = MetalFactorGrid(first, second);
  }
  // Grids left empty above fail here too, before the window is changed.
  if (!FitsModel(first, model) || !FitsModel(second, model)) return false;

  static const char* const kCaptions[] = {
      "Resistivity and IP sections", "Resistivity and MF sections", "Resistivity and % sections"};
  window.setWindowTitle(kCaptions[mode]);
  // The window can be filled again in another mode, so the factor is set back to 1 when the lower
  // pane does not show polarisability.
  window.PseudoSection2d2->ValueFactor = mode == 0 ? st.display.IPUnitFactor : 1.0;
  DrawContourPane(*window.PseudoSection2d1, first, true, kResistivityPane, st, model, host);
  DrawContourPane(*window.PseudoSection2d2, second, false, kSecondPane[mode], st, model, host);
  window.show();
  return true;
}

bool Drawsect(const ararofdoubleM& grid, std::int32_t kind, TPseudoSection2d& chart, MainState& st,
              const TTModelSection2d& model, CuttingHost& host) {
  if (!FitsModel(grid, model)) return false;
  chart.PointSeries->Active = false;
  // Kinds outside the table are clamped, so 7 is drawn with the magnetic title and caption.
  DrawContourPane(chart, grid, false, kSectKinds[std::clamp(kind, 0, 3)], st, model, host);
  return true;
}

}  // namespace qv
