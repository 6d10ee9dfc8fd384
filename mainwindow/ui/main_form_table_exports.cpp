// Options > "Import/Export": the pseudosection as a point table ("Export GR
// pseudosection"), the model as the mapping program's columns ("Export model to
// geosoft"), the data for the sibling 3D program ("Convert to 3D (Palomerix) ") and the
// self-potential points with the model for the sibling self-potential program ("Export
// to Grenwick"). The files are written in presentation/exports/; here the dialogs.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>

#include "dataio/text_filters.h"
#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/file_replace.h"
#include "platform/messages.h"
#include "presentation/exports/table_exports.h"
#include "sections/ui/model_section.h"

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

}  // namespace

void TMainForm::AddTableExportItems() {
  QMenu* options = BarMenu(menuBar(), "Options1", "Options");
  QMenu* importExport = SubMenu(options, "ImportExport1", "Import/Export");
  ExportGRpseudosection1 =
      AddItem(importExport, "ExportGRpseudosection1", "Export GR pseudosection");
  Exportmodeltogeosoft1 = AddItem(importExport, "Exportmodeltogeosoft1", "Export model to geosoft");
  Exportdatato3D1 = AddItem(importExport, "Exportdatato3D1", "Convert to 3D (Palomerix) ");
  ExporttoGrenwick1 = AddItem(importExport, "ExporttoGrenwick1", "Export to Grenwick");
  connect(ExportGRpseudosection1, &QAction::triggered, this,
          [this] { ExportGRpseudosection1Click(); });
  connect(Exportmodeltogeosoft1, &QAction::triggered, this,
          [this] { Exportmodeltogeosoft1Click(); });
  connect(Exportdatato3D1, &QAction::triggered, this, [this] { Exportdatato3D1Click(); });
  connect(ExporttoGrenwick1, &QAction::triggered, this, [this] { ExporttoGrenwick1Click(); });
}

void TMainForm::ExportGRpseudosection1Click() {
  const std::string name = AskExportName(*this, "XYZ file (*.xyz)", ".xyz");
  if (name.empty()) return;
  SavePseudoGrid(name, *this, TModelSection2d1->XNodes);
}

void TMainForm::Exportmodeltogeosoft1Click() {
  const std::string name = AskExportName(*this, "DAT files (*.dat)", ".dat");
  if (name.empty()) return;
  const ModelGridExport model = GeosoftModelOf(*this, *TModelSection2d1, *hosts_);
  const std::string stem = std::filesystem::path(name).stem().string();
  const std::string lineName = platform::InputBox("Line name", "Line name", stem).value_or(stem);
  ExportGeosoftModel(name, model, lineName);
}

void TMainForm::Exportdatato3D1Click() {
  if (!flags.HasData) return;
  const std::string name = AskExportName(*this, "Palomerix (*.qtv)", ".qtv");
  if (name.empty()) return;
  auto edit = [this](const std::vector<LineVertex>& vertices) {
    auto* window = qobject_cast<Tgnfrm*>(ProgramWindow("Tgnfrm"));
    if (!window || !ShowModalWindow) return vertices;
    std::vector<LineGeometryPoint> points;
    for (const LineVertex& v : vertices) points.push_back({v.d, v.X, v.Y});
    window->Fill(points);
    ShowModalWindow(*window);
    std::vector<LineVertex> edited;
    for (const LineGeometryPoint& p : window->ReadBack()) edited.push_back({p.Distance, p.X, p.Y});
    return edited;
  };
  ExportDataTo3D(name, *this, TModelSection2d1->XNodes, edit);
}

void TMainForm::ExporttoGrenwick1Click() {
  if (methods.SPPoints.IsEmpty()) return;
  const std::string name = AskExportName(*this, "Grenwick files (*.gwk)", ".gwk");
  if (name.empty()) return;
  const TTModelSection2d& section = *TModelSection2d1;
  const double shift = view.AbsoluteCoordinates ? frame.VerticalLabelShift : 0.0;
  // The surface: the mesh z of the top node of every column.
  arofdoubleM surface;
  for (int i = 0; i < section.XNodes.Length(); ++i)
    surface.Append(section.ZNodes.IsEmpty() ? 0.0 : section.NodeZ(i, 0));
  if (!platform::WriteFileReplacing(
          name, GwkText(methods.SPPoints, raw.GeoCoords, section.XNodes, surface, shift)))
    return;
  SaveModelTextInResistivity(ChangeExtension(name, ".mod2d"));
}

}  // namespace qv
