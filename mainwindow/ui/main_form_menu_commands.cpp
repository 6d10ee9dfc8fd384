// Smaller commands of the main menu and the tool bar: "Open data file" with the script
// recorder and player, the "Extra" menu's states, the ticks other commands read, and
// the model table for the spreadsheet.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include "dataio/sheet_export.h"
#include "dataio/open_data.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "numeric/number_text.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

bool OpenWithDialog(TMainForm& form, std::string& fileName, int& filterIndex) {
  QStringList filters;
  for (const OpenFilter& f : OpenDialogFilters()) {
    QString patterns =
        QString::fromUtf8(f.patterns.data(), static_cast<qsizetype>(f.patterns.size()));
    patterns.replace(';', ' ');
    filters << QString("%1 (%2)").arg(QString::fromUtf8(f.text.data(), f.text.size()), patterns);
  }
  QString selected = filters.value(filterIndex - 1, filters.value(0));
  const QString name =
      QFileDialog::getOpenFileName(&form, "Open data file", QString::fromStdString(form.OpenFolder),
                                   filters.join(";;"), &selected);
  if (name.isEmpty()) return false;
  fileName = name.toStdString();
  filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
  if (filterIndex < 1) filterIndex = openfilter::OwnData;
  form.OpenFolder = QFileInfo(name).absolutePath().toStdString();
  return true;
}

// Projects go to the recent files; hand-off files ("tmp") and data files do not.
bool IsRecentProject(const std::string& fileName) {
  const QString name = QString::fromStdString(fileName).toLower();
  return (name.contains(".qqvd") || name.contains(".qvd")) && !name.contains("tmp");
}

}  // namespace

bool MainFormHosts::OpenInModelingMode() const {
  return form_.OpenInModelingMode;
}

void MainFormHosts::TickOpenInModelingMode() {
  form_.OpenInModelingMode = true;
}

bool (*TMainForm::RunOpenDialog)(TMainForm& form, std::string& fileName, int& filterIndex) =
    &OpenWithDialog;

void TMainForm::BuildMenuCommands() {
  QMenuBar* bar = menuBar();
  QMenu* file = BarMenu(bar, "File1", "File");
  Openinmodelingmode1 = AddItem(file, "Openinmodelingmode1", "Open in modeling mode", true);
  QMenu* importExport = BarMenu(bar, "Options1", "Options");
  if (ImportExport1) importExport = ImportExport1;
  QMenu* excel = SubMenu(importExport, "ExporttoExcel1", "Export to Excel");
  Model2 = AddItem(excel, "Model2", "Model");
  QMenu* inversion = BarMenu(bar, "Inversion1", "Inversion");
  Lengthstepoptimize1 = AddItem(inversion, "Lengthstepoptimize1", "Length step", true);
  Displayprocess1 = AddItem(inversion, "Displayprocess1", "Display process", true);
  connect(inversion, &QMenu::aboutToShow, this, [this] {
    Lengthstepoptimize1->setChecked(kept.menus.Lengthstepoptimize1);
    Displayprocess1->setChecked(kept.menus.Displayprocess1);
  });
  connect(file, &QMenu::aboutToShow, this,
          [this] { Openinmodelingmode1->setChecked(OpenInModelingMode); });
  // The two ticks are read by the inversion start and the project; the field is theirs.
  connect(Openinmodelingmode1, &QAction::triggered, this, [this] {
    OpenInModelingMode = !OpenInModelingMode;
    Openinmodelingmode1->setChecked(OpenInModelingMode);
  });
  connect(Lengthstepoptimize1, &QAction::triggered, this, [this] {
    kept.menus.Lengthstepoptimize1 = !kept.menus.Lengthstepoptimize1;
    Lengthstepoptimize1->setChecked(kept.menus.Lengthstepoptimize1);
  });
  connect(Displayprocess1, &QAction::triggered, this, [this] {
    kept.menus.Displayprocess1 = !kept.menus.Displayprocess1;
    Displayprocess1->setChecked(kept.menus.Displayprocess1);
  });
  connect(Model2, &QAction::triggered, this, [this] { Model2Click(); });
  if (QMenu* extra = BarMenu(bar, "Extra1", "Extra"))
    connect(extra, &QMenu::aboutToShow, this, [this] { Advanced1Click(); });
  if (QMenu* options = BarMenu(bar, "Options1", "Options"))
    connect(options, &QMenu::aboutToShow, this, [this] { Advanced1Click(); });
}

void TMainForm::SpeedButton1Click() {
  std::string fileName;
  int filterIndex = OpenDialog1.filterIndex;
  if (flags.ScriptMode == 2) {
    // A script being played opens its own file without asking.
    fileName = scripts.BatchFileName;
    filterIndex = scripts.CurrentScript.dataFilterIndex;
  } else {
    if (!RunOpenDialog || !RunOpenDialog(*this, fileName, filterIndex)) return;
    if (flags.ScriptMode == 1) scripts.CurrentScript.dataFilterIndex = filterIndex;
  }
  if (fileName.empty()) return;
  // Unsaved work is never dropped: a cancelled save question keeps it and opens nothing.
  if (flags.ScriptMode != 2 && !ConfirmSaveChanges()) return;
  OpenDialog1.filterIndex = filterIndex;
  TModelSection2d1->TopoDecay = 0.0;
  OpenData(fileName);
  if (IsRecentProject(fileName)) FileMenuOpens1->AddFile(fileName);
  setup.SpinEdit1 = 0;
}

void TMainForm::Advanced1Click() {
  if (Calculatetrueappres1) {
    if (QMenu* converting = menuBar()->findChild<QMenu*>("Arrayconverting1"))
      converting->menuAction()->setEnabled(view.ParamMode == 0);
  }
  const bool bothKinds = lists.ArrayKindsPresent[1] && lists.ArrayKindsPresent[2];
  if (ConvertAMNMNBAMNB1) ConvertAMNMNBAMNB1->setEnabled(bothKinds);
  if (ConvertAMNMNBAMNA1) ConvertAMNMNBAMNA1->setEnabled(bothKinds);
  if (Roundelectrodespositions1)
    Roundelectrodespositions1->setText(
        QString::fromStdString("Round positions to " + FormatValue(prep.RoundingStep, 1, true)));
}

void TMainForm::Model2Click() {
  const TTModelSection2d& section = *TModelSection2d1;
  if (!flags.HasModel || section.ValueLayers.IsEmpty() || section.LayeredMode) return;
  ModelFileDialog dialog;
  dialog.filters = "Excel files (*.xls);;Text files (*.txt)";
  dialog.save = true;
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog) || dialog.fileName.empty()) return;
  SheetModel model;
  model.XNodes = section.XNodes.Clone();
  model.ZNodes = section.ZNodes.Clone();
  model.SurfaceDepth = section.SurfaceDepth.Clone();
  model.Values = section.ValueLayers[0].Clone();
  model.AxisOffset = section.LeftAxis().LabelOffset;
  model.AxisScale = section.LeftAxis().LabelFactor;
  model.IPShown = view.ParamMode == 1;
  model.IPUnitFactor = display.IPUnitFactor;
  model.GeoCoords = raw.GeoCoords.Clone();
  Texptoexel sheet;
  sheet.ExportModelGrid(dialog.fileName, dialog.filterIndex, model);
}

}  // namespace qv
