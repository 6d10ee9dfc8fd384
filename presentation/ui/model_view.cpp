/*
 * Keeps the model pane in step with the model, the display options and the IP unit.
 * RefreshModelView drives it: it sets the unit factors, repaints the model section or feeds the
 * contour chart, then moves the electrode marks to the visible chart and updates the overlay. The
 * contour chart gets its node grid either from the cell values through ModelContourGrid or from
 * the derived-quantity host, and both end in ShowContourGrid. ClearModelView empties the two
 * charts together.
 */
#include "presentation/ui/model_view.h"

#include <algorithm>

#include "presentation/contour_grid_smoothing.h"
#include "presentation/derived_quantity.h"
#include "presentation/node_grids.h"
#include "presentation/ui/two_parameters_overlay.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The cell values as the model section shows them (overlays included), [column][row].
ararofdoubleM ShownCells(const ModelSectionData& model) {
  // LastColumn and LastRow are indexes, hence the +1; the -1 of a cleared model gives zero cells.
  const int columns = model.LastColumn + 1, rows = model.LastRow + 1;
  ararofdoubleM cells(columns);
  for (int c = 0; c < columns; ++c) {
    cells[c] = arofdoubleM(rows);
    for (int r = 0; r < rows; ++r) cells[c][r] = model.CellValue(c, r);
  }
  return cells;
}

// Nodes bound the cells, so there is one more node than cells each way: LastColumn 9 means 10
// columns and 11 X nodes. Node lists that disagree with the cells count as no model.
bool HasCells(const ModelSectionData& model) {
  return model.LastColumn >= 0 && model.LastRow >= 0 &&
         model.XNodes.Length() == model.LastColumn + 2 &&
         model.ZNodes.Length() == model.LastRow + 2;
}

// The grid into the contour chart in grid mode, drawn anew.
void ShowContourGrid(TPseudoSection2d& contour, const ModelSectionData& model,
                     const ararofdoubleM& grid, const arofdoubleM& x, const arofdoubleM& z,
                     const arofdoubleM& surface) {
  contour.GridFlattening = model.TopoDecay;
  contour.GridX = CopyDoubles(x);
  contour.GridZ = CopyDoubles(z);
  contour.GridTop = CopyDoubles(surface);
  contour.GridValues = CopyDoubleMatrix(grid);
  // The grid, its node lists and the mode are all in place before the rebuild, and the colour
  // limits follow it.
  contour.GridMode = true;
  contour.RebuildSection(true);
  contour.UpdateColorScaleLimits();
  contour.RefreshPoints();
  contour.Invalidate();
}

void ShowModelParameter(MainState& st, MainPanes& panes) {
  TPseudoSection2d& contour = *panes.contour;
  const TTModelSection2d& model = *panes.model;
  contour.PointCount = 1;
  ararofdoubleM grid;
  arofdoubleM x, z, surface;
  const bool ip = st.view.ParamMode == 1;
  // Title and caption are set before the grid is tried, so they follow ParamMode even when there
  // is no grid to show.
  contour.Title.text =
      QString::fromStdString(ip ? panes.Text("IDS_238", "Polarizability contour-section")
                                : panes.Text("IDS_237", "Resistivity contour-section"));
  contour.ColorBarTitle = ip ? "<font name=symbol>h<font name=arial size=-3>m"
                             : "<font name=symbol>r<font name=arial size=-3>m";
  if (!ModelContourGrid(st, model, grid, x, z, surface)) {
    contour.Invalidate();
    return;
  }
  ShowContourGrid(contour, model, grid, x, z, surface);
}

// Returns false only when the host gives no answer, and that happens before anything on the chart
// is touched, so the earlier picture stays complete.
bool ShowDerivedQuantity(MainState& st, MainPanes& panes, DerivedQuantityHost& host) {
  TPseudoSection2d& contour = *panes.contour;
  const TTModelSection2d& model = *panes.model;
  const int kind = st.view.ModelQuantityKind;
  ararofdoubleM grid;
  if (!ObtainDerivedGrid(host, kind, model.XNodes.Length(), model.ZNodes.Length(), grid))
    return false;
  static const char* const kTitles[] = {"Relative sensitivity contour-section", "Model quaity",
                                        "DOI index"};
  static const char* const kCaptions[] = {"<font name=arial>S", "<font name=arial>Q",
                                          "<font name=arial>DOI"};
  // The clamp keeps the index inside the three-entry tables; the host has already been asked with
  // the unclamped kind.
  const int k = std::clamp(kind, 0, 2);
  contour.Title.text =
      QString::fromStdString(k == 0 ? panes.Text("IDS_241", kTitles[0]) : std::string(kTitles[k]));
  contour.ColorBarTitle = kCaptions[k];
  contour.LogScale = true;
  contour.UserLimits = false;
  contour.PointCount = 1;
  // A grid that does not fit the model is never shown.
  if (grid.IsEmpty()) {
    // The old picture is removed so that it does not stand under the new title. This still counts
    // as shown, and the caller goes on to place the electrode marks.
    contour.CornerSeries->Clear();
    contour.ImageTool->SetPicture(QImage());
    contour.Invalidate();
    return true;
  }
  ShowContourGrid(contour, model, grid, model.XNodes, model.ZNodes, model.SurfaceDepth);
  return true;
}

}  // namespace

void SetIPIun(MainState& st, MainPanes& panes) {
  const bool graphs = st.view.DataPlotType == 1;
  const bool ip = st.view.ParamMode == 1;
  const double unit = st.display.IPUnitFactor;
  // The left axes carry values only in the graphs view; in the pseudosections their
  // factor is the depth axis' (DrawData sets it).
  if (graphs) {
    // In graphs the left axis shows the data values themselves, so the unit goes on the axis and
    // the value factors of the two data panes stay 1.
    const double factor = ip && st.display.DataType == 0 ? unit : 1.0;
    panes.observed->LeftAxis().LabelFactor = factor;
    panes.calculated->LeftAxis().LabelFactor = factor;
  }
  // Everything is reset first, so that leaving IP mode or changing the data type leaves no factor
  // from the previous state.
  for (TPseudoSection2d* pane : {panes.observed, panes.calculated, panes.contour})
    pane->ValueFactor = 1.0;
  panes.model->DisplayFactor = 1.0;
  if (ip) {
    panes.model->DisplayFactor = unit;
    // The unit applies to the contour chart only while it shows the model parameter, not a derived
    // quantity.
    if (st.display.ParameterType == 0) panes.contour->ValueFactor = unit;
    if (!graphs && st.display.DataType == 0) {
      panes.observed->ValueFactor = unit;
      // The calculated pane gets the unit only when the observed pane has it and AddDataType is 0
      // as well.
      if (st.display.AddDataType == 0) panes.calculated->ValueFactor = unit;
    }
  }
  for (platform::Chart* chart : std::initializer_list<platform::Chart*>{
           panes.observed, panes.calculated, panes.contour, panes.model})
    chart->Invalidate();
}

bool ModelContourGrid(const MainState& st, const ModelSectionData& model, ararofdoubleM& grid,
                      arofdoubleM& x, arofdoubleM& z, arofdoubleM& surface) {
  if (!HasCells(model)) return false;
  const bool logarithmic = st.view.ParamMode == 0;
  const ararofdoubleM cells = ShownCells(model);
  // Surface depths are used only when there is one per X node; otherwise a new array of the right
  // length takes their place, so the grid code can index it by node.
  arofdoubleM top = model.SurfaceDepth.Length() == model.XNodes.Length()
                        ? CopyDoubles(model.SurfaceDepth)
                        : arofdoubleM(model.XNodes.Length());
  if (st.display.Alternativesmooth1) {
    // createlar supplies its own node lists, which need not match the model's, so callers must
    // draw with the returned x, z and surface. Note that z comes before x in this call.
    if (!createlar(cells, model.XNodes, model.ZNodes, top, grid, surface, z, x)) return false;
  } else {
    grid = CellsToNodes(cells, model.XNodes, model.ZNodes, logarithmic);
    if (grid.IsEmpty()) return false;
    x = CopyDoubles(model.XNodes);
    z = CopyDoubles(model.ZNodes);
    surface = top;
  }
  // Smoothing replaces the values only; the node lists chosen above stay. The hook is built from
  // the grid before smoothing.
  if (st.display.Smoothcontours1)
    grid =
        SmoothGridForContours(grid, ContourGridHook(grid), logarithmic, st.view.SmoothnessDegree);
  return true;
}

void ClearModelView(MainState& st, MainPanes& panes) {
  TTModelSection2d& model = *panes.model;
  model.XNodes = arofdoubleM();
  model.ZNodes = arofdoubleM();
  model.SurfaceDepth = arofdoubleM();
  model.XNodeFixed = arofboolM();
  model.ValueLayers = arararofdoubleM();
  model.LayerOrder = arofintM();
  model.Selected = ararofboolM();
  model.Fixed = ararofboolM();
  // The qualifier makes sure that the Bounds member of ModelSectionData is meant.
  model.ModelSectionData::Bounds = ararofcomplexM();
  model.OtherValues = ararofdoubleM();
  model.OtherBounds = ararofcomplexM();
  model.Layers = alayers();
  // -1 is the "no cells" state that HasCells rejects, so a later contour request gives no grid.
  model.LastColumn = model.LastRow = -1;
  model.CellCount = 0;
  model.CursorColumn = model.CursorRow = -1;
  model.ClearHistory();
  // The extent and the image are renewed after the arrays are emptied, so both are worked out from
  // the empty model.
  model.UpdateExtentSeries();
  model.RepaintImage();
  TPseudoSection2d& contour = *panes.contour;
  contour.PointCount = 1;
  contour.CornerSeries->Clear();
  contour.ImageTool->SetPicture(QImage());
  contour.Invalidate();
  st.flags.HasModel = false;
}

platform::Chart& VisibleModelChart(const MainState& st, const MainPanes& panes) {
  if (st.display.ModelType == 1) return *panes.model;
  return *panes.contour;
}

void PlaceElectrodeMarkers(const MainState& st, MainPanes& panes, platform::Chart& chart) {
  platform::PointSeries& series = *panes.model->ElectrodeSeries;
  // The series changes chart before the count is compared, so the marks follow a switch of view
  // even when the points are not refilled.
  series.SetChart(&chart);
  const elecarray& electrodes = st.data.Electrodes;
  if (series.Count() == electrodes.Length()) return;
  series.BeginUpdate();
  series.Clear();
  for (int i = 0; i < electrodes.Length(); ++i)
    series.AddXY(electrodes[i].x, electrodes[i].zModel, QString::number(i + 1), platform::kBlack);
  series.EndUpdate();
}

bool RefreshModelView(MainState& st, MainPanes& panes, DerivedQuantityHost& host) {
  // The unit is set before the survey check and before any drawing, so the charts are drawn with
  // the factors of the current mode.
  SetIPIun(st, panes);
  if (!st.flags.SurveyReady) return true;
  bool shown = true;
  if (st.display.ModelType == 1) {
    panes.model->RepaintImage();
  } else if (st.display.ParameterType == 0) {
    ShowModelParameter(st, panes);
  } else {
    shown = ShowDerivedQuantity(st, panes, host);
  }
  // When the derived quantity was not obtained, the marks and the overlay are left alone too, in
  // line with the unchanged contour chart.
  if (!shown) return false;
  PlaceElectrodeMarkers(st, panes, VisibleModelChart(st, panes));
  if (panes.overlay) panes.overlay->Update(st, panes);
  return true;
}

}  // namespace qv
