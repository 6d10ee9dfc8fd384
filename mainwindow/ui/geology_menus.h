#pragma once

#include <QObject>
#include <string>

#include "modeltools/ui/geological_editor_form.h"

// The main window's commands of the geological editor and of the relief look of the
// model: "Geological editor" (Model), "Create shaded map" and "Apply relief filter"
// (Options > Import/Export), with "Perpendicular array" and "Precondition" of the same
// group. The menus object is also the editor's host: it hands the editor the model
// section, its picture, the topography, the polygon model and the boreholes.

class QAction;

namespace qv {

class TMainForm;

class TGeologyMenus : public QObject, public GeologicalEditorHost {
  Q_OBJECT

 public:
  explicit TGeologyMenus(TMainForm& form);

  QAction* Geologicaleditor1 = nullptr;
  QAction* Createshadedmap1 = nullptr;
  QAction* Applyrelieffilter1 = nullptr;
  QAction* Perpendiculararray1 = nullptr;
  QAction* Precondition1 = nullptr;

  void Geologicaleditor1Click();
  void Createshadedmap1Click();
  void Applyrelieffilter1Click();
  void Perpendiculararray1Click();
  // The Import/Export group opens: the shaded map only outside polygon modelling.
  void ImportExport1Click();

  // ---- The editor's host
  platform::Chart* SourceSection() override;
  PictureRect SourceExtent() const override;
  QImage SourcePicture() override;
  int BackgroundTransparency() const override;
  arofcomplexM Topography() const override;
  TPolygonChart* MainPolygonChart() override;
  void BindClipping(platform::ChartImageTool& tool, bool on) override;
  BoreholeSection BoreholeView() override;
  BoreholeFileContext BoreholeContext() const override;
  std::string ProgramName() const override;
  Tprntset* PictureSettings() override;
  bool ShowModal(QDialog& dialog) override;
  bool ChooseFile(bool save, const QString& filter, int& index, std::string& fileName) override;
  void ModelChanged(const PolygonChartModel& model) override;

 private:
  TMainForm& form_;
  platform::PointSeries* reliefCorners_ = nullptr;
};

// "a|*.x|b|*.y" as the file dialog's filters "a (*.x);;b (*.y)".
std::string DialogFilters(const QString& filter);

}  // namespace qv
