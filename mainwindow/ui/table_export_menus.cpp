// Options > "Import/Export": the pseudosection as a point table ("Export GR
// pseudosection"), the model as the mapping program's columns ("Export model to
// geosoft"), the data for the sibling 3D program ("Convert to 3D (Palomerix) ") and the
// self-potential points with the model for the sibling self-potential program ("Export
// to Grenwick"), the model as a layered drawing ("Export model to CAD (DXF)") and the
// readings by data level as a workbook ("Export to Excel" > "Data levels"). The files
// are written in presentation/exports/ and dataio/; here the dialogs and the views.

#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "dataio/sheet_export.h"
#include "dataio/text_filters.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/cutting_polygon.h"
#include "presentation/exports/model_dxf.h"
#include "presentation/exports/table_exports.h"
#include "presentation/ui/axis_reading.h"
#include "presentation/ui/cad_output_form.h"
#include "presentation/ui/contour_dxf_shapes.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The save dialog with one filter; the chosen name with the filter's extension forced.
// Empty when cancelled.
std::string AskExportName(TMainForm& form, const char* filter, const char* extension) {
  TMainForm::ModelFileDialog dialog{filter, 1, {}, true};
  if (!TMainForm::RunModelFileDialog || !TMainForm::RunModelFileDialog(form, dialog) ||
      dialog.fileName.empty())
    return {};
  return ChangeExtension(dialog.fileName, extension);
}

// A colour of the charts (R + 256 G + 65536 B) as 0xRRGGBB.
std::int32_t Rgb(std::int32_t color) {
  return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

// The numeric labels of one axis of `chart`.
std::vector<double> AxisLabels(platform::Chart& chart, int kind) {
  axparams params;
  params.kind = kind;
  params.chart = &chart;
  Getaxparams(params);
  std::vector<double> values;
  for (const std::string& text : params.labels) {
    const double v = StrToValue(text);
    if (v != NoValue) values.push_back(v);
  }
  return values;
}

}  // namespace

TTableExportMenus::TTableExportMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("TableExportMenus1");
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  ExportGRpseudosection1 =
      AddItem(importExport, "ExportGRpseudosection1", "Export GR pseudosection");
  Exportmodeltogeosoft1 = AddItem(importExport, "Exportmodeltogeosoft1", "Export model to geosoft");
  Exportdatato3D1 = AddItem(importExport, "Exportdatato3D1", "Convert to 3D (Palomerix) ");
  ExporttoGrenwick1 = AddItem(importExport, "ExporttoGrenwick1", "Export to Grenwick");
  ExportmodeltoCAD1 = AddItem(importExport, "ExportmodeltoCAD1", "Export model to CAD (DXF)");
  // One "Export to Excel" for "Model" (the window's own commands) and "Data levels".
  QMenu* excel = SubMenu(importExport, "ExporttoExcel1", "Export to Excel");
  Datalevels1 = AddItem(excel, "Datalevels1", "Data levels");
  connect(Datalevels1, &QAction::triggered, this, [this] { Datalevels1Click(); });
  connect(ExportmodeltoCAD1, &QAction::triggered, this, [this] { ExportmodeltoCAD1Click(); });
  connect(ExportGRpseudosection1, &QAction::triggered, this,
          [this] { ExportGRpseudosection1Click(); });
  connect(Exportmodeltogeosoft1, &QAction::triggered, this,
          [this] { Exportmodeltogeosoft1Click(); });
  connect(Exportdatato3D1, &QAction::triggered, this, [this] { Exportdatato3D1Click(); });
  connect(ExporttoGrenwick1, &QAction::triggered, this, [this] { ExporttoGrenwick1Click(); });
}

void TTableExportMenus::ExportGRpseudosection1Click() {
  if (!form_.flags.HasData) {
    platform::ShowMessage("There are no observed data to export.", platform::MessageKind::Warning);
    return;
  }
  const std::string name = AskExportName(form_, "XYZ file (*.xyz)", ".xyz");
  if (name.empty()) return;
  SavePseudoGrid(name, form_, form_.TModelSection2d1->XNodes);
}

void TTableExportMenus::Exportmodeltogeosoft1Click() {
  const std::string name = AskExportName(form_, "DAT files (*.dat)", ".dat");
  if (name.empty()) return;
  const ModelGridExport model = GeosoftModelOf(form_, *form_.TModelSection2d1, form_.Hosts());
  const std::string stem = std::filesystem::path(name).stem().string();
  const std::string lineName = platform::InputBox("Line name", "Line name", stem).value_or(stem);
  ExportGeosoftModel(name, model, lineName);
}

void TTableExportMenus::Exportdatato3D1Click() {
  if (!form_.flags.HasData) {
    platform::ShowMessage("There are no observed data to convert.", platform::MessageKind::Warning);
    return;
  }
  const std::string name = AskExportName(form_, "Palomerix (*.qtv)", ".qtv");
  if (name.empty()) return;
  auto edit = [this](const std::vector<LineVertex>& vertices) {
    auto* window = qobject_cast<Tgnfrm*>(ProgramWindow("Tgnfrm"));
    if (!window || !form_.ShowModalWindow) return vertices;
    std::vector<LineGeometryPoint> points;
    for (const LineVertex& v : vertices) points.push_back({v.d, v.X, v.Y});
    window->Fill(points);
    form_.ShowModalWindow(*window);
    std::vector<LineVertex> edited;
    for (const LineGeometryPoint& p : window->ReadBack()) edited.push_back({p.Distance, p.X, p.Y});
    return edited;
  };
  ExportDataTo3D(name, form_, form_.TModelSection2d1->XNodes, edit);
}

void TTableExportMenus::ExporttoGrenwick1Click() {
  if (form_.methods.SPPoints.IsEmpty()) {
    platform::ShowMessage(
        "There are no self-potential points to export: load them with Options > \"Self potential\" "
        "> \"Load SP data\" first.",
        platform::MessageKind::Warning);
    return;
  }
  const std::string name = AskExportName(form_, "Grenwick files (*.gwk)", ".gwk");
  if (name.empty()) return;
  const TTModelSection2d& section = *form_.TModelSection2d1;
  const double shift = form_.view.AbsoluteCoordinates ? form_.frame.VerticalLabelShift : 0.0;
  // The surface: the mesh z of the top node of every column.
  arofdoubleM surface;
  for (int i = 0; i < section.XNodes.Length(); ++i)
    surface.Append(section.ZNodes.IsEmpty() ? 0.0 : section.NodeZ(i, 0));
  if (!platform::WriteFileReplacing(name, GwkText(form_.methods.SPPoints, form_.raw.GeoCoords,
                                                  section.XNodes, surface, shift)))
    return;
  form_.SaveModelTextInResistivity(ChangeExtension(name, ".mod2d"));
}

void TTableExportMenus::ExportmodeltoCAD1Click() {
  if (form_.PolygonChartVisible) {
    TPolygonModeMenus* polygons = form_.PolygonModeMenus1;
    if (!polygons) return;
    const std::string name = AskExportName(form_, "DXF files (*.dxf)", ".dxf");
    if (!name.empty()) polygons->ExportToDXF(name);
    return;
  }
  if (form_.TModelSection2d1->LayeredMode) {
    if (!form_.LayeredMenus1) return;
    const std::string name = AskExportName(form_, "DXF files (*.dxf)", ".dxf");
    if (!name.empty()) form_.LayeredMenus1->ExportLayeredDXF(name);
    return;
  }
  if (form_.TModelSection2d1->LastColumn < 0) {
    platform::ShowMessage("There is no model to draw: build or load a model first.",
                          platform::MessageKind::Warning);
    return;
  }
  const std::string name = AskExportName(form_, "DXF files (*.dxf)", ".dxf");
  if (name.empty()) return;
  savetodxf(name);
}

void TTableExportMenus::savetodxf(const std::string& fileName) {
  // One dialog per window, kept with its answers for the next export.
  Tcadoutp* dialog = &CadOutputDialog(form_);
  if (!AskOutputScales(*dialog, form_.ShowModalWindow)) return;  // cancelled: no file
  const std::optional<DxfScales> scales =
      DxfScalesOf(dialog->Edit1->text().toStdString(), dialog->Edit2->text().toStdString(),
                  dialog->Edit3->text().toStdString());
  if (!scales) {
    platform::ShowMessage(
        "The output scales must be positive numbers; " + fileName + " was not written.",
        platform::MessageKind::Warning);
    return;
  }
  const std::string drawing = ModelCadDrawing(*scales).DxfText();
  platform::WriteFileReplacing(fileName, drawing);
}

platform::dxf::Drawing TTableExportMenus::ModelCadDrawing(const DxfScales& scales) {
  // The contour areas and isolines come from the contour view's vector picture: switch
  // to it from the block view, and to its vector picture from the smooth image.
  const int modelType = form_.display.ModelType;
  const bool blockSmooth = form_.TModelSection2d1->SmoothMode;
  if (modelType == 1) form_.Contoursection1Click();
  TPseudoSection2d& contour = *form_.PseudoSection2d3;
  const bool imageMode = contour.SmoothMode, isolines = contour.IsolinesVisible;
  if (imageMode) {
    contour.SmoothMode = false;
    contour.RefreshPoints();
  }
  ModelDxfInput in;
  contour.IsolinesVisible = false;
  contour.RefreshPoints();
  in.ContourAreas = RecordContourShapes(contour).Areas;
  contour.IsolinesVisible = true;
  FillVectorBands = false;
  contour.RefreshPoints();
  in.Isolines = RecordContourShapes(contour).Lines;
  FillVectorBands = true;
  contour.RefreshPoints();

  TTModelSection2d& section = *form_.TModelSection2d1;
  const int nx = section.XNodes.Length(), nz = section.ZNodes.Length();
  in.X = CopyDoubles(section.XNodes);
  in.NodeZ = ararofdoubleM(nx);
  for (int i = 0; i < nx; ++i) {
    in.NodeZ[i] = arofdoubleM(nz);
    for (int j = 0; j < nz; ++j) in.NodeZ[i][j] = section.NodeZ(i, j);
  }
  if (!section.ValueLayers.IsEmpty()) {
    const ararofdoubleM& cells = section.ValueLayers[0];
    in.CellColors.resize(cells.Length());
    for (int c = 0; c < cells.Length(); ++c)
      for (int r = 0; r < cells[c].Length(); ++r)
        in.CellColors[c].push_back(Rgb(section.ColorOfValue(cells[c][r])));
  }
  in.a = form_.view.AbsoluteCoordinates ? form_.frame.VerticalLabelShift : 0.0;
  in.Cutting = GetCuttingPolygon(form_, section, form_.Hosts());
  for (int i = 0; i < contour.Levels.Length(); ++i) {
    in.Levels.Append(contour.Levels[i] * contour.ValueFactor);
    in.LevelColors.push_back(
        Rgb(i < contour.IntervalColors.Length() ? contour.IntervalColors[i] : 0));
    in.LineColors.push_back(Rgb(i < contour.IsolineColors.Length() ? contour.IsolineColors[i] : 0));
  }
  in.LabelFactor = form_.view.ParamMode == 1 && form_.display.ParameterType == 0
                       ? form_.display.IPUnitFactor
                       : 1.0;
  // The picture's frame and the colour bar's height: the axis ranges of the chart shown.
  platform::Chart& shown = form_.display.ModelType == 0 ? static_cast<platform::Chart&>(contour)
                                                        : static_cast<platform::Chart&>(section);
  shown.UpdateLayout();
  in.XMin = std::min(shown.BottomAxis().Minimum(), shown.BottomAxis().Maximum());
  in.XMax = std::max(shown.BottomAxis().Minimum(), shown.BottomAxis().Maximum());
  in.ZMin = std::min(shown.LeftAxis().Minimum(), shown.LeftAxis().Maximum());
  in.ZMax = std::max(shown.LeftAxis().Minimum(), shown.LeftAxis().Maximum());
  in.XLabels = AxisLabels(contour, 0);
  in.ZLabels = AxisLabels(contour, 1);
  // The columns of the boreholes within the model section's range, hanging from the
  // surface as on the sections.
  section.UpdateLayout();
  const bool topography = form_.raw.TopoPoints.Length() >= 2;
  in.Boreholes = DxfBoreholeColumns(
      form_.kept.Boreholes, section.BottomAxis().Minimum(), section.BottomAxis().Maximum(),
      [&](double x) { return topography ? section.ZWithTopography(0, x) : 0.0; });
  platform::dxf::Drawing drawing = ModelDxfDrawing(in, scales);

  // The views as they were, before anything is reported.
  contour.IsolinesVisible = isolines;
  contour.SmoothMode = imageMode;
  if (imageMode) contour.ResetImage();
  contour.RefreshPoints();
  if (modelType == 1) {
    if (blockSmooth)
      form_.Smoothsection1Click();
    else
      form_.Blocksection1Click();
  }
  return drawing;
}

void TTableExportMenus::Datalevels1Click() {
  if (!form_.flags.HasData || form_.lists.CoefficientLevels.IsEmpty()) {
    platform::ShowMessage("There are no observed data levels to export.",
                          platform::MessageKind::Warning);
    return;
  }
  const std::string name = AskExportName(form_, "Excel files (*.xls)", ".xls");
  if (name.empty()) return;
  Texptoexel sheet;
  sheet.ExportDataLevels(name, SheetDataLevels{form_.data.Sources, form_.lists.CoefficientLevels,
                                               form_.view.ParamMode});
}

}  // namespace qv
