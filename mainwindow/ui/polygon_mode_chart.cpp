// Polygon modelling: the polygon chart's events (colours, cursor, colour bar, mouse),
// the values carried between polygons and cells, the polygon files, the DXF drawing and
// the model kept in the project.

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "dataio/text_filters.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/overlay_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "modeltools/body_parameters.h"
#include "modeltools/polygon_color_bar.h"
#include "modeltools/polygon_dxf.h"
#include "modeltools/polygon_geometry.h"
#include "modeltools/polygon_import.h"
#include "modeltools/polygon_mesh_transfer.h"
#include "modeltools/ui/polygon_chart.h"
#include "modeltools/ui/polygon_chart_editing.h"
#include "numeric/number_text.h"
#include "platform/chart/area_series.h"
#include "platform/chart/style_text.h"
#include "platform/dxf/dxf_writer.h"
#include "platform/messages.h"
#include "presentation/exports/polygon_grid_export.h"
#include "presentation/ui/axis_reading.h"
#include "presentation/ui/cad_output_form.h"
#include "sections/ui/model_section.h"
#include "state/kept_models.h"

namespace qv {

namespace {

constexpr const char* kPolygonFilter = "Polygon files (*.plg)";
constexpr const char* kProgramName = "Quarvelin";

// Passed to PolygonDxfDrawing as its test for filled shapes. Text that does not parse counts as
// not solid, since the style is looked at only after a successful parse.
bool SolidBrush(const std::string& text) {
  platform::ChartBrush brush;
  return platform::BrushFromText(text, brush) && brush.style == platform::BrushStyle::Solid;
}

// Kind 0 reads the bottom axis and kind 1 the left one. The parameters are reset on each call, so
// the start positions the caller finds in them belong to the axis read last.
arofstrM AxisLabelTexts(platform::Chart& chart, int kind, axparams& params) {
  params = axparams{};
  params.kind = kind;
  params.chart = &chart;
  Getaxparams(params);
  return params.labels;
}

}  // namespace

// ---- Values between polygons and cells

void TPolygonModeMenus::FillMeshFromPolygons() {
  TTModelSection2d& section = *form_.TModelSection2d1;
  // The qualifier is needed: inside the class the member of the same name hides the free function
  // that does the transfer.
  qv::FillMeshFromPolygons(PolygonChart1->Model, form_.view.ParamMode, section);
  form_.flags.ResistivityChanged = true;
  section.DrawCells();
}

// The opposite way to FillMeshFromPolygons: the cells are read and the polygons change. The undo
// state is pushed after the change, so it holds the new values.
void TPolygonModeMenus::PolygonValuesFromMesh() {
  qv::PolygonValuesFromMesh(PolygonChart1->Model, form_.view.ParamMode, *form_.TModelSection2d1);
  PolygonChart1->DrawPolygons();
  PolygonChart1->PushUndo();
}

// The raster is split in two: the bounds go straight into the calculation object, and the cell
// numbers are returned to the caller.
ararofintM TPolygonModeMenus::RasterizePolygonsToMesh() {
  PolygonRaster raster = qv::RasterizePolygonsToMesh(PolygonChart1->Model, form_.view.ParamMode,
                                                     *form_.TModelSection2d1);
  // The calculation's grid has its water rows on top; they carry no bounds.
  ResForwardInvers& calc = *form_.ForwardInvers;
  // A surface of NoValue means no water rows, and the maximum turns a negative count into 0. With
  // 2 water rows, the bound at index 0 of a raster column moves to index 2, so that it meets the
  // same cell in the calculation's grid.
  const int water = calc.waterSurface != NoValue ? std::max(calc.waterRows, 0) : 0;
  if (water > 0)
    for (arofcomplexM& column : raster.bounds) {
      arofcomplexM padded(water);
      for (const complex& c : column) padded.Append(c);
      column = std::move(padded);
    }
  calc.cellBounds = std::move(raster.bounds);
  return std::move(raster.numbers);
}

// The editing learns the shown parameter even while the chart is hidden; the rest waits until it
// is visible. Transparency is set before the tick is tested, because it differs for both settings.
// Only the fill colours change here, and no undo state is pushed.
void TPolygonModeMenus::RecolorPolygonsFromScale() {
  editing_->valueParam = ValueParam();
  if (!form_.PolygonChartVisible) return;
  ApplyPolygonTransparency();
  if (!form_.kept.display.ticks.ColorsfromColorScale1) return;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  for (SPolygon& group : PolygonChart1->Model.polygons)
    for (Polygon& p : group)
      p.params[polyparam::FillColor] =
          std::int32_t{section.ColorOfValue(BodyParamValue(p.params[ValueParam()]))};
  PolygonChart1->DrawPolygons();
}

// ---- Chart events

void TPolygonModeMenus::agetcol(TPolygonChart& chart) {
  // Serves the chart's colour request: the parameters come in through EventParams and the answer
  // goes back in EventColor. With the tick off, EventColor keeps what the chart put there.
  if (!form_.kept.display.ticks.ColorsfromColorScale1) return;
  chart.EventColor =
      form_.TModelSection2d1->ColorOfValue(BodyParamValue(chart.EventParams[ValueParam()]));
}

// The depth is shown as the left axis labels it, offset first and factor second: a MouseZ of 5
// with offset -100 and factor -1 reads 95.
void TPolygonModeMenus::aaam() {
  const TPolygonChart& chart = *PolygonChart1;
  const platform::ChartAxis& left = chart.LeftAxis();
  form_.ShowStatus(1,
                   FormatValue(chart.MouseX, 0, true) + " " +
                       FormatValue((chart.MouseZ + left.LabelOffset) * left.LabelFactor, 0, true));
}

// Bound to the chart's after-draw when the mode is entered. The scale, its width and its offset
// are the model section's, while the height and position follow the polygon chart's plot.
void TPolygonModeMenus::DrawColorBar(QPainter& painter) {
  if (!form_.kept.display.ticks.DisplayColorScale1) return;
  TTModelSection2d& s = *form_.TModelSection2d1;
  const QRect plot = PolygonChart1->PlotRect();
  const int x = plot.right() + s.ColorBarOffset;
  s.DrawColorBar(x, plot.top(), painter, plot.height(), s.ColorBarWidth);
  // The marker's triangle lies in these 5 pixels left of the bar and reaches 3 pixels above and
  // below its row, hence the extra 6 in height.
  painter.fillRect(QRect(x - 5, plot.top() - 3, 5, plot.height() + 6), Qt::white);
  const std::optional<int> y = ColorBarMarkerRow(s.ScaleMode, s.CursorValue, s.ScaleMin, s.ScaleMax,
                                                 plot.top(), plot.bottom());
  // No marker is drawn when the cursor value has no row on the scale, or when its row falls on or
  // beyond the plot's ends.
  if (!y || *y <= plot.top() || *y >= plot.bottom()) return;
  const QPoint marker[] = {{x - 1, *y}, {x - 5, *y - 3}, {x - 5, *y + 3}};
  painter.save();
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawPolygon(marker, 3);
  painter.restore();
}

void TPolygonModeMenus::PolygonChart1BeforeDrawSeries(QPainter& painter) {
  TPolygonChart& chart = *PolygonChart1;
  const bool water = form_.raw.WaterLevel != NoValue;
  // Air and water exclude each other: a water level other than NoValue switches the air series off
  // and has the water body drawn instead. OverlayMenus1 is tested because this handler can run
  // without it.
  if (chart.AirSeries) chart.AirSeries->Active = !water;
  if (water && form_.OverlayMenus1) form_.OverlayMenus1->drawwater(chart, painter);
  form_.PaintPolygonBackground(painter);
}

// The scales follow every resize, but the form's redraw is requested only while this chart is the
// one shown.
void TPolygonModeMenus::PolygonChart1Resize() {
  PolygonChart1->UpdateScales();
  if (form_.PolygonChartVisible) form_.Drawc();
}

// Runs ahead of the editing's own press handler, which BuildChart calls only if CancelMouse is
// still unset. A press used for the colour bar therefore sets that flag, and any other press falls
// through to the editing.
void TPolygonModeMenus::PolygonChart1MouseDown(QMouseEvent& event) {
  TPolygonChart& chart = *PolygonChart1;
  TTModelSection2d& s = *form_.TModelSection2d1;
  const QRect plot = chart.PlotRect();
  const int x = qRound(event.position().x()), y = qRound(event.position().y());
  const int R = plot.right(), T = plot.top(), B = plot.bottom();
  if (event.button() == Qt::RightButton && x > R + 10) {
    chart.CancelMouse = true;
    QMenu* menu = s.ColorBarMenu;
    const QList<QAction*> items = menu->actions();
    QList<QAction*> hidden;
    // The menu is the model section's own, so the entries that are not offered here are hidden by
    // position and shown again when it closes. A change in the order of its actions must be
    // carried over to these indices.
    for (int i : {0, 7, 8, 9})
      if (i < items.size()) {
        items[i]->setVisible(false);
        hidden.append(items[i]);
      }
    if (items.size() > 10) {
      items[6]->setChecked(s.ScaleMode != 0);
      items[10]->setChecked(s.HistogramColors);
    }
    // The section's commands then redraw the polygons too.
    if (!colorBarHooked_) {
      // The wrapper is installed once, since a second one would call the first and redraw twice
      // per command. It stays bound after the mode is left, which is why it tests
      // PolygonChartVisible each time.
      colorBarHooked_ = true;
      auto previous = s.OnColorBarCommand;
      s.OnColorBarCommand = [this, previous](ModelSectionData& section, ColorBarCommand c) {
        if (previous) previous(section, c);
        if (form_.PolygonChartVisible) {
          RecolorPolygonsFromScale();
          PolygonChart1->DrawPolygons();
        }
      };
    }
    // popup() returns while the menu is still open, so the list is captured by value. The
    // connection is made anew at each opening and must end after one signal, or the handlers would
    // pile up.
    connect(
        menu, &QMenu::aboutToHide, this,
        [hidden] {
          for (QAction* a : hidden) a->setVisible(true);
        },
        Qt::SingleShotConnection);
    s.OpenedMenu = menu;
    menu->popup(QCursor::pos());
    return;
  }
  if (event.button() != Qt::LeftButton) return;  // the right button: the editing
  const int o = s.ColorBarOffset, w = s.ColorBarWidth;
  if (x > R + o && x <= R + o + w && y >= T && y <= B) {
    chart.CancelMouse = true;
    // The fraction runs from 0 at the bottom to 1 at the top: with T = 100, B = 300 and y = 150 it
    // is 0.75. A plot without height gives 0 instead of a division by zero.
    const double f = B > T ? double(B - y) / (B - T) : 0.0;
    // The value is kept in the section, where the editing's PickedScaleValue reads it. A position
    // without a value leaves the former one.
    if (const std::optional<double> v = ColorBarValueAt(s.ScaleMode, s.ScaleMin, s.ScaleMax, f))
      s.CursorValue = *v;
    if (form_.kept.display.ticks.DisplayColorScale1) chart.Invalidate();
  }
}

// ---- Polygon files

void TPolygonModeMenus::Savepolygons1Click() {
  // The last field tells the dialog to save; Loadpolygons1Click passes false there. A missing
  // dialog hook, a cancelled dialog and an empty name all end the command without a message.
  TMainForm::ModelFileDialog dialog{kPolygonFilter, 1, {}, true};
  if (!TMainForm::RunModelFileDialog || !TMainForm::RunModelFileDialog(form_, dialog) ||
      dialog.fileName.empty())
    return;
  // The extension is set whatever the user typed, so that the file matches the filter when it is
  // looked for again.
  const std::string name = ChangeExtension(dialog.fileName, ".plg");
  std::string error;
  if (!SavePolygonModelFile(PolygonChart1->Model, name, 0, kProgramName, error))
    platform::ShowMessage(error, platform::MessageKind::Error);
}

void TPolygonModeMenus::Loadpolygons1Click() {
  TMainForm::ModelFileDialog dialog{kPolygonFilter, 1, {}, false};
  if (!TMainForm::RunModelFileDialog || !TMainForm::RunModelFileDialog(form_, dialog) ||
      dialog.fileName.empty())
    return;
  TPolygonChart& chart = *PolygonChart1;
  PolygonReadOptions options;
  options.programName = kProgramName;
  options.defaults = chart.DefaultParams;
  options.askShift = [](const std::string& prompt) {
    return platform::InputBox("Set horizontal shift", prompt, "0").value_or("");
  };
  // Closing the question is kept apart from No, so the loader can tell a refusal to resize from no
  // answer at all.
  const auto askResize = [] {
    switch (platform::AskQuestion("Cant normally insert polygons, change model size?", true)) {
      case platform::Answer::Yes:
        return ResizeAnswer::Yes;
      case platform::Answer::No:
        return ResizeAnswer::No;
      default:
        return ResizeAnswer::Closed;
    }
  };
  std::string error;
  // On failure the return comes before the recolouring and the undo push, so a refused file adds
  // no state to the history.
  if (!chart.LoadPolygonModel(dialog.fileName, options, askResize, error)) {
    platform::ShowMessage(error.empty() ? "No polygon model in " + dialog.fileName : error,
                          platform::MessageKind::Error);
    return;
  }
  // With the tick on, the scale's colours replace those read from the file. This precedes the undo
  // push, so the stored state already has the colours on screen.
  if (form_.kept.display.ticks.ColorsfromColorScale1) {
    const TTModelSection2d& section = *form_.TModelSection2d1;
    for (SPolygon& group : chart.Model.polygons)
      for (Polygon& p : group)
        p.params[polyparam::FillColor] =
            std::int32_t{section.ColorOfValue(BodyParamValue(p.params[ValueParam()]))};
    chart.DrawPolygons();
  }
  chart.PushUndo();
}

// ---- DXF

bool TPolygonModeMenus::ExportToDXF(const std::string& fileName) {
  Tcadoutp* dialog = &CadOutputDialog(form_);
  // False is returned for a cancelled dialog, for unusable scales and for a failed write alike; of
  // these, only the unusable scales are reported from here.
  if (!AskOutputScales(*dialog, TMainForm::ShowModalWindow)) return false;  // cancelled
  const std::optional<DxfScales> scales =
      DxfScalesOf(dialog->Edit1->text().toStdString(), dialog->Edit2->text().toStdString(),
                  dialog->Edit3->text().toStdString());
  if (!scales) {
    platform::ShowMessage(
        "The output scales must be positive numbers; " + fileName + " was not written.",
        platform::MessageKind::Warning);
    return false;
  }
  TPolygonChart& chart = *PolygonChart1;
  // The layout is brought up to date before the axis ranges and labels are read, because the
  // drawing takes both from the chart.
  chart.UpdateLayout();
  PolygonDxfAxes axes;
  axes.a = chart.LeftAxis().LabelOffset;
  axes.VerticalMin = chart.LeftAxis().Minimum();
  axes.VerticalMax = chart.LeftAxis().Maximum();
  axparams params;
  axes.XLabels = AxisLabelTexts(chart, 0, params);
  // This must be copied before the next call, which resets the parameters for the left axis.
  axes.XAxisZ = params.zStart;
  axes.ZLabels = AxisLabelTexts(chart, 1, params);
  axes.X0 = params.xStart;
  const platform::dxf::Drawing drawing = PolygonDxfDrawing(chart.Model, axes, *scales, SolidBrush);
  return platform::dxf::SaveDrawing(fileName, drawing);
}

// ---- Grid file

bool TPolygonModeMenus::SavePolygonGrid(const std::string& fileName) {
  const PolygonChartModel& m = PolygonChart1->Model;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  // The first polygon of group 0 is the frame and supplies the background values, so it has to
  // exist, as must at least one mesh column.
  if (m.polygons.IsEmpty() || m.polygons[0].IsEmpty() || section.LastColumn < 0) {
    platform::ShowMessage("The polygon model has no " +
                              std::string(section.LastColumn < 0 ? "mesh" : "model frame") +
                              " to sample; " + fileName + " was not written.",
                          platform::MessageKind::Warning);
    return false;
  }
  const auto values = [](const Polygon& p) {
    return PolygonSampleValues{BodyParamValue(p.params[polyparam::Resistivity]),
                               BodyParamValue(p.params[polyparam::Polarizability]),
                               BodyParamValue(p.params[polyparam::Density]),
                               BodyParamValue(p.params[polyparam::Susceptibility])};
  };
  PolygonGridSampling sampling;
  sampling.section = &section;
  // Depths are shifted only when the view shows absolute coordinates; otherwise the samples keep
  // the model's own depths.
  sampling.verticalShift = form_.view.AbsoluteCoordinates ? form_.frame.VerticalLabelShift : 0.0;
  sampling.ipUnitFactor = form_.display.IPUnitFactor;
  sampling.background = values(m.polygons[0][0]);
  // The first polygon after the frame that holds the point, groups in order.
  sampling.polygonAt = [&m, &values](double x, double z) -> std::optional<PolygonSampleValues> {
    for (int g = 0; g < m.polygons.Length(); ++g)
      for (int i = 0; i < m.polygons[g].Length(); ++i) {
        // The frame comes first in the order and would answer for the points inside it, hiding the
        // bodies. Where bodies overlap, the first one found wins.
        if (g == 0 && i == 0) continue;
        if (PointInNodeRing(complex{x, z}, m.polygons[g][i].ring, m.nodes))
          return values(m.polygons[g][i]);
      }
    return std::nullopt;
  };
  return SAvePoltogrid(fileName, sampling);
}

// ---- Project

void TPolygonModeMenus::StorePolygonModel(PolygonModel& target) const {
  const PolygonChartModel& m = PolygonChart1->Model;
  // The target is emptied before the readiness test, so a chart without a model stores no groups
  // and no nodes, which RestorePolygonModel takes as having no polygon model.
  target = PolygonModel{};
  if (!PolygonChart1->ModelReady) return;
  target.left = m.box.left;
  target.right = m.box.right;
  target.top = m.box.top;
  target.bottom = m.box.bottom;
  for (const SPolygon& group : m.polygons) {
    PolygonGroup out;
    for (const Polygon& p : group)
      out.Append(PolygonRecord{p.ring.Clone(), PolygonParamsToText(p.params)});
    target.groups.Append(std::move(out));
  }
  // The record's field names differ from the chart's: number holds nodeClass, real1 mergeIndex and
  // real2 mergeFlag. RestorePolygonModel maps them back, so both loops must change together.
  for (const Tnode& n : m.nodes) {
    PolygonNode out;
    out.x = n.x;
    out.z = n.z;
    out.fixed = n.fixed != 0;
    out.number = n.nodeClass;
    out.kind = n.kind;
    out.real1 = n.mergeIndex;
    out.real2 = n.mergeFlag;
    target.nodes.Append(out);
  }
}

// Builds the polygons in a local list and hands them to the chart only once all have passed. True
// also covers a source without a model; false means a damaged one, which the user has been told
// about.
bool TPolygonModeMenus::RestorePolygonModel(const PolygonModel& source) {
  TPolygonChart& chart = *PolygonChart1;
  if (source.groups.IsEmpty() && source.nodes.IsEmpty()) {
    // No polygon model: the next entry starts one from the view.
    chart.Model.polygons = AllSpolygon{};
    chart.Model.nodes = Tnodes{};
    return true;
  }
  const arofcomplexM& topo = form_.raw.TopoPoints;
  // Makes a fresh frame in the stored box. It has to come first, because the frame's defaults are
  // read from it and it is what remains if the stored model is refused.
  chart.InitModel(topo, !topo.IsEmpty(), source.left, source.right, source.top, source.bottom);

  // Everything is checked before the reset frame gives way. The frame's fields that
  // the text leaves open stay as the reset made them; a body's take the editor's.
  const aaa frameDefaults = chart.Model.polygons[0][0].params;
  std::string problem;
  AllSpolygon polygons;
  if (source.groups.IsEmpty() || source.groups[0].IsEmpty()) problem = "it has no model frame";
  for (int g = 0; problem.empty() && g < source.groups.Length(); ++g) {
    SPolygon group;
    for (int i = 0; problem.empty() && i < source.groups[g].Length(); ++i) {
      const PolygonRecord& record = source.groups[g][i];
      Polygon p;
      // Ring entries are indices into the stored nodes: with 4 nodes, 0 to 3 pass and 4 is
      // refused. The outer loops test the problem text and stop after the polygon that set it.
      for (std::int32_t n : record.ring)
        if (n < 0 || n >= source.nodes.Length())
          problem = "a polygon names a node it does not have";
      p.ring = record.ring.Clone();
      std::string error;
      const aaa defaults = g == 0 && i == 0 ? frameDefaults : EditorDefaultPolygonParams();
      if (!PolygonParamsFromText(p.params, defaults, record.params, error))
        problem = "the parameters of a polygon are damaged (" + error + ")";
      group.Append(std::move(p));
    }
    polygons.Append(std::move(group));
  }
  if (!problem.empty()) {
    platform::ShowMessage("The polygon model of the project was not taken: " + problem +
                              ". The polygon chart starts with an empty model.",
                          platform::MessageKind::Warning);
    return false;
  }
  Tnodes nodes;
  for (const PolygonNode& n : source.nodes) {
    Tnode out;
    out.x = n.x;
    out.z = n.z;
    out.fixed = n.fixed ? 1 : 0;
    out.nodeClass = n.number;
    out.kind = n.kind;
    out.mergeIndex = static_cast<std::int32_t>(n.real1);
    out.mergeFlag = static_cast<std::int32_t>(n.real2);
    nodes.Append(out);
  }
  chart.Model.polygons = std::move(polygons);
  chart.Model.nodes = std::move(nodes);
  // The history is emptied so that undo cannot lead back to polygons from before the restore; the
  // push then makes the restored model its first state.
  chart.UndoRing.Clear();
  chart.PushUndo();
  chart.DrawPolygons();
  return true;
}

// The counterpart of RestoreFromState: the model and the chart's settings line go to separate
// places in the kept state.
void TPolygonModeMenus::StoreIntoState() {
  StorePolygonModel(form_.kept.models.polygonChart);
  std::string line;
  PolygonChart1->WriteSettingsLine(line);
  form_.kept.display.charts.PolygonChartSettings = line;
}

void TPolygonModeMenus::RestoreFromState() {
  const std::string& line = form_.kept.display.charts.PolygonChartSettings;
  // Without a kept line the chart's present settings stay. The result of the restore below can be
  // ignored, since a refusal shows its own message.
  if (!line.empty()) PolygonChart1->ReadSettingsLine(line);
  RestorePolygonModel(form_.kept.models.polygonChart);
}

}  // namespace qv
