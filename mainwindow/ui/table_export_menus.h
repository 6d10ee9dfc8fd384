#pragma once

#include <QObject>
#include <string>
// Options > "Import/Export": the pseudosection as a point table ("Export GR
// pseudosection"), the model as the mapping program's columns ("Export model to
// geosoft"), the data for the sibling 3D program ("Convert to 3D (Palomerix) ") and the
// self-potential points with the model for the sibling self-potential program ("Export
// to Grenwick"), the model as a layered drawing ("Export model to CAD (DXF)") and the
// readings by data level as a workbook ("Export to Excel" > "Data levels"). The files
// are written in presentation/exports/ and dataio/; here the dialogs and the views.
namespace qv::platform::dxf {
class Drawing;
}
namespace qv {
struct DxfScales;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TTableExportMenus : public QObject {
  Q_OBJECT

 public:
  explicit TTableExportMenus(TMainForm& form);

  // Options > "Import/Export": the pseudosection table, the mapping program's columns
  // and the files for the sibling 3D and self-potential programs.
  QAction* ExportGRpseudosection1 = nullptr;
  QAction* Exportmodeltogeosoft1 = nullptr;
  QAction* Exportdatato3D1 = nullptr;
  QAction* ExporttoGrenwick1 = nullptr;
  void ExportGRpseudosection1Click();
  void Exportmodeltogeosoft1Click();
  void Exportdatato3D1Click();
  void ExporttoGrenwick1Click();
  // "Export model to CAD (DXF)": the mesh model as a layered drawing at the scales of
  // "Output scales".
  QAction* ExportmodeltoCAD1 = nullptr;
  void ExportmodeltoCAD1Click();
  void savetodxf(const std::string& fileName);
  // The drawing of the model at `scales`, with the contour view's areas and isolines;
  // the views are as they were afterwards.
  platform::dxf::Drawing ModelCadDrawing(const DxfScales& scales);
  // "Export to Excel" > "Data levels": the readings by data level as a workbook.
  QAction* Datalevels1 = nullptr;
  void Datalevels1Click();

 private:
  TMainForm& form_;
};

}  // namespace qv
