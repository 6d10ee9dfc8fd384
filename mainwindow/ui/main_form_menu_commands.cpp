// Smaller commands of the main menu and the tool bar: "Open data file" with the script
// recorder and player, the "Extra" menu's states, the ticks other commands read, and
// the model table for the spreadsheet.

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dataio/open_data.h"
#include "dataio/reader_series.h"
#include "dataio/readers/hand_off.h"
#include "dataio/sheet_export.h"
#include "modeltools/ui/information_form.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_map_picture.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/model_section.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// Returns false on cancel and leaves the name, the filter and the remembered folder as they were.
// The first chosen name always goes into fileName; OpenDialogSelection is filled for two or more
// files and stays empty for one, which SpeedButton1Click takes as the sign to use fileName alone.
bool OpenWithDialog(TMainForm& form, std::string& fileName, int& filterIndex) {
  QStringList filters;
  for (const OpenFilter& f : OpenDialogFilters()) {
    QString patterns =
        QString::fromUtf8(f.patterns.data(), static_cast<qsizetype>(f.patterns.size()));
    // Qt separates the patterns of one filter by spaces, so a list such as "*.a;*.b" has to become
    // "*.a *.b" inside the brackets.
    patterns.replace(';', ' ');
    filters << QString("%1 (%2)").arg(QString::fromUtf8(f.text.data(), f.text.size()), patterns);
  }
  // filterIndex counts from 1: 3 selects filters[2]. An index of 0 or one past the end falls back
  // to the first filter instead of reading outside the list.
  QString selected = filters.value(filterIndex - 1, filters.value(0));
  // Several files of one survey make a time-lapse set or a joined data set.
  const QStringList names = QFileDialog::getOpenFileNames(&form, "Open data file",
                                                          QString::fromStdString(form.OpenFolder),
                                                          filters.join(";;"), &selected);
  if (names.isEmpty()) return false;
  fileName = names.front().toStdString();
  form.OpenDialogSelection.clear();
  if (names.size() > 1)
    for (const QString& name : names) form.OpenDialogSelection.push_back(name.toStdString());
  // Back to counting from 1. A filter text that is not in the list gives -1 + 1 = 0, which the
  // next test replaces by OwnData.
  filterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
  if (filterIndex < 1) filterIndex = openfilter::OwnData;
  form.OpenFolder = QFileInfo(names.front()).absolutePath().toStdString();
  return true;
}

// The information window lays the page out: the sections with the survey's table and a
// place for a logo (the observed pane, the model and the lower pane; without data the
// lower pane and the model).
void PreviewWithWindow(TMainForm& form, const std::vector<platform::Chart*>& charts) {
  // A window that is not registered or is of another class leaves info null, and the charts then
  // go to the plain preview at the end.
  auto* info = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
  auto* first = charts.empty() ? nullptr : dynamic_cast<TPseudoSection2d*>(charts.front());
  if (info && first && charts.size() == 3) {
    // The charts are told apart by position, as Printpreview1Click lists them: observed pane,
    // model, lower pane. The window takes the two data sections first and the model last, hence
    // charts[2] before charts[1]. If the third chart is no pseudo-section, neither layout fits and
    // the plain preview is used.
    if (auto* lower = dynamic_cast<TPseudoSection2d*>(charts[2])) {
      info->PreviewTwoSectionsAndChart(&form, *first, *lower, *charts[1]);
      return;
    }
  }
  if (info && first && charts.size() == 2) {
    info->PreviewSectionAndChart(&form, *first, *charts[1]);
    return;
  }
  ShowChartsPreview(&form, charts);
}

// The number of the status bar's misfit text ("Misfit 2.9 %" gives "2.9").
std::string RmsNumber(std::string text) {
  // rfind with position 0 looks at the start of the text alone, so this is a prefix test; "Misfit
  // " is 7 characters long.
  if (text.rfind("Misfit ", 0) == 0) text.erase(0, 7);
  // A unit is cut where it ends the text: "2.9 %" has " %" at 3, and 3 + 2 is the length 5, so
  // "2.9" stays. The test for npos must come first: npos + 2 wraps round to 1, which would match a
  // one-character text and make erase throw. A text without a unit, or an empty one, passes
  // unchanged.
  for (const char* unit : {" mV/V", " %"})
    if (const size_t at = text.rfind(unit);
        at != std::string::npos && at + std::strlen(unit) == text.size())
      text.erase(at);
  return text;
}

// Projects go to the recent files; the program's own hand-off files and data files do not.
bool IsRecentProject(const std::string& fileName) {
  // Lower case makes the test blind to the case of the extension. Both extensions are tested
  // because ".qqvd" does not contain ".qvd".
  const QString name = QString::fromStdString(fileName).toLower();
  return (name.contains(".qqvd") || name.contains(".qvd")) && !IsHandOffFile(fileName);
}

}  // namespace

bool MainFormHosts::OpenInModelingMode() const {
  return form_.OpenInModelingMode;
}

// Sets the field and leaves the menu item alone; its tick is copied from the field when the File
// menu is next opened.
void MainFormHosts::TickOpenInModelingMode() {
  form_.OpenInModelingMode = true;
}

// A replaceable function pointer: Printpreview1Click tests it for null and then shows no preview,
// while the rest of the command still runs.
void (*TMainForm::RunSectionsPreview)(
    TMainForm& form, const std::vector<platform::Chart*>& charts) = &PreviewWithWindow;

// Can be replaced to answer without a dialog. A null pointer or a false return counts as a cancel
// in SpeedButton1Click.
bool (*TMainForm::RunOpenDialog)(TMainForm& form, std::string& fileName,
                                 int& filterIndex) = &OpenWithDialog;

// Must run after ModelExportMenus1 has been created, because that pointer is used here without a
// test. The items that DataEditMenus1 supplies are connected only if they exist already, so it too
// has to come first; BuildMenus keeps this order.
void TMainForm::BuildMenuCommands() {
  QMenuBar* bar = menuBar();
  QMenu* file = BarMenu(bar, "File1", "File");
  Openinmodelingmode1 = AddItem(file, "Openinmodelingmode1", "Open in modeling mode", true);
  Printpreview1 = AddItem(file, "Printpreview1", "Print preview");
  connect(Printpreview1, &QAction::triggered, this, [this] { Printpreview1Click(); });
  QMenu* importExport = BarMenu(bar, "Options1", "Options");
  if (ModelExportMenus1->ImportExport1) importExport = ModelExportMenus1->ImportExport1;
  QMenu* excel = SubMenu(importExport, "ExporttoExcel1", "Export to Excel");
  Model2 = AddItem(excel, "Model2", "Model");
  // "Model" heads the submenu, above the "Data levels" the table exports put there.
  excel->removeAction(Model2);
  // In an empty submenu value(0, nullptr) gives null, and insertAction before null appends, so the
  // item is placed correctly with or without other entries.
  excel->insertAction(excel->actions().value(0, nullptr), Model2);
  QMenu* inversion = BarMenu(bar, "Inversion1", "Inversion");
  Lengthstepoptimize1 = AddItem(inversion, "Lengthstepoptimize1", "Length step", true);
  Displayprocess1 = AddItem(inversion, "Displayprocess1", "Display process", true);
  // The settings live in kept.menus, and the ticks are only a copy. Copying them each time the
  // menu opens shows values that were changed elsewhere in the meantime.
  connect(inversion, &QMenu::aboutToShow, this, [this] {
    Lengthstepoptimize1->setChecked(kept.menus.Lengthstepoptimize1);
    Displayprocess1->setChecked(kept.menus.Displayprocess1);
  });
  connect(file, &QMenu::aboutToShow, this,
          [this] { Openinmodelingmode1->setChecked(OpenInModelingMode); });
  // The two ticks are read by the inversion start and the project; the field is theirs.
  connect(Openinmodelingmode1, &QAction::triggered, this, [this] {
    // Qt has already toggled the checkable item when this runs. The field is inverted on its own
    // and then written to the tick, so the two agree even if the tick was out of date.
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
  if (QMenu* extra = BarMenu(bar, "Extra1", "Extra")) {
    connect(extra, &QMenu::aboutToShow, this, [this] { Advanced1Click(); });
    QMenu* beforeLoading = SubMenu(extra, "Beforeloading1", "Before loading");
    Extendednodes1 = AddItem(beforeLoading, "Extendednodes1", "Include extended nodes", true);
    Extendednodes1->setStatusTip(
        "The mesh reaches one electrode spacing beyond the outermost electrodes.");
    connect(beforeLoading, &QMenu::aboutToShow, this,
            [this] { Extendednodes1->setChecked(kept.menus.Extendednodes1); });
    connect(Extendednodes1, &QAction::triggered, this, [this] {
      kept.menus.Extendednodes1 = !kept.menus.Extendednodes1;
      Extendednodes1->setChecked(kept.menus.Extendednodes1);
    });
  }
  if (DataEditMenus1 && DataEditMenus1->Smoothtopo1) {
    DataEditMenus1->Smoothtopo1->setStatusTip(
        "The model surface follows a spline through the topography points.");
    connect(DataEditMenus1->Smoothtopo1, &QAction::triggered, this, [this] { Smoothtopo1Click(); });
    // The menu holding the item is reached through the item's parent. If that is no menu, the
    // refresh on opening is left out and the tick is set by Smoothtopo1Click alone.
    if (QMenu* topo = qobject_cast<QMenu*>(DataEditMenus1->Smoothtopo1->parent()))
      connect(topo, &QMenu::aboutToShow, this,
              [this] { DataEditMenus1->Smoothtopo1->setChecked(kept.menus.Smoothtopo1); });
  }
  // Advanced1Click serves the Extra and the Options menu alike, so the states it sets are current
  // whichever of the two is opened.
  if (QMenu* options = BarMenu(bar, "Options1", "Options"))
    connect(options, &QMenu::aboutToShow, this, [this] { Advanced1Click(); });
}

void TMainForm::Smoothtopo1Click() {
  kept.menus.Smoothtopo1 = !kept.menus.Smoothtopo1;
  DataEditMenus1->Smoothtopo1->setChecked(kept.menus.Smoothtopo1);
  flags.ModelChanged = true;
  TTModelSection2d& model = *TModelSection2d1;
  model.UpdateTopography();
  // The electrode depths are read from the surface as it stands after UpdateTopography, so the
  // order matters. With three topography points or fewer the electrodes keep their depths, and
  // interpolation needs at least two mesh nodes. Electrodes not marked as on the surface are left
  // where they are.
  if (raw.TopoPoints.Length() > 3 && model.XNodes.Length() >= 2) {
    for (elecrec& e : data.Electrodes)
      if (e.onSurface) e.zModel = InterpolateXY(model.XNodes, model.SurfaceDepth, e.x);
    model.ElectrodeSeries->Clear();
  }
  model.RepaintImage();
  RefreshModelView();
}

// Script mode 2 plays a script and takes the file and filter from it; mode 1 records the filter
// chosen in the dialog. Both ways end in one list of files, which is ordered, then guarded by the
// save question, then opened.
void TMainForm::SpeedButton1Click() {
  std::string fileName;
  std::vector<std::string> files;
  // Works on a copy: the dialog's own filter index is written back only after the save question,
  // so a cancel before that leaves it unchanged.
  int filterIndex = OpenDialog1.filterIndex;
  if (flags.ScriptMode == 2) {
    // A script being played opens its own file without asking.
    fileName = scripts.BatchFileName;
    filterIndex = scripts.CurrentScript.dataFilterIndex;
  } else {
    OpenDialogSelection.clear();
    if (!RunOpenDialog || !RunOpenDialog(*this, fileName, filterIndex)) return;
    if (flags.ScriptMode == 1) scripts.CurrentScript.dataFilterIndex = filterIndex;
    // The selection is taken over and emptied at once, so names from this dialog cannot turn up in
    // a later opening.
    files = OpenDialogSelection;
    OpenDialogSelection.clear();
  }
  // One file chosen in the dialog, or the script's file, arrives in fileName with an empty list.
  // If that name is empty too, there is nothing to open.
  if (files.empty() && !fileName.empty()) files = {fileName};
  if (files.empty()) return;
  // A series is read in the order of its file names.
  OrderSelection(files);
  fileName = files.front();
  // Unsaved work is never dropped: a cancelled save question keeps it and opens nothing.
  if (flags.ScriptMode != 2 && !ConfirmSaveChanges()) return;
  OpenDialog1.filterIndex = filterIndex;
  TModelSection2d1->TopoDecay = 0.0;
  OpenData(files);
  // A set of several files is not entered in the recent list, since an entry names a single file.
  if (files.size() == 1 && IsRecentProject(fileName)) FileMenuOpens1->AddFile(fileName);
  setup.SpinEdit1 = 0;
}

void TMainForm::Printpreview1Click() {
  if (!flags.HasModel) return;
  // "MAP" of a placeholder: the line on the map service's picture (none without a
  // service or without two map points).
  PreviewSettings().MapPictureProvider = LineMapPictureProvider(*this);
  // Rounded to whole dots per inch and kept at 1 or more: 0.4 would round to 0 and is raised to 1.
  if (const auto* settings = dynamic_cast<const Tprntset*>(ProgramWindow("Tprntset")))
    PreviewSettings().PreviewSaveDpi =
        std::max(1, static_cast<int>(std::lround(settings->Resolution())));
  TTModelSection2d& model = *TModelSection2d1;
  platform::Chart* modelChart = display.ModelType == 1
                                    ? static_cast<platform::Chart*>(TModelSection2d1)
                                    : static_cast<platform::Chart*>(PseudoSection2d3);
  // The cursor marker and the legends are switched off for the preview and put back after it. A
  // return added between here and the end would leave them hidden on the screen.
  const bool marker = model.ShowCursorMarker;
  const bool legend = PseudoSection2d1->Legend.visible;
  model.ShowCursorMarker = false;
  PseudoSection2d1->Legend.visible = false;
  PseudoSection2d2->Legend.visible = false;
  std::vector<platform::Chart*> charts;
  if (flags.HasData) {
    // A status text "Misfit 2.9 %" becomes "RMS error = 2.9%"; the unit is taken off by RmsNumber
    // and the sign added again here.
    Information.Cells[1][2] = "RMS error = " + RmsNumber(StatusText(6).toStdString()) + "%";
    // The entry with index 6 exists only in a list of at least seven; a shorter list or an empty
    // entry leaves the table cell as it was.
    const std::string instrument = ProjectInfo.Length() > 6 ? ProjectInfo[6] : std::string();
    if (!instrument.empty()) Information.Cells[0][0] = "Instrument: " + instrument;
    // PreviewWithWindow recognises the charts by their number and order, so a change here needs
    // the same change there.
    charts = {PseudoSection2d1, modelChart, PseudoSection2d2};
  } else {
    charts = {PseudoSection2d2, modelChart};
  }
  ShowInformationInTable();
  if (RunSectionsPreview) RunSectionsPreview(*this, charts);
  model.ShowCursorMarker = marker;
  PseudoSection2d1->Legend.visible = legend;
  PseudoSection2d2->Legend.visible = legend;
}

// Brings items up to date just before their menu shows. They are made by other builders, so each
// pointer is tested before use.
void TMainForm::Advanced1Click() {
  if (Calculatetrueappres1) {
    if (QMenu* converting = menuBar()->findChild<QMenu*>("Arrayconverting1"))
      converting->menuAction()->setEnabled(view.ParamMode == 0);
  }
  // The two conversions need data of both kinds, 1 and 2; with one of them missing the items are
  // greyed.
  const bool bothKinds = lists.ArrayKindsPresent[1] && lists.ArrayKindsPresent[2];
  if (ConvertAMNMNBAMNB1) ConvertAMNMNBAMNB1->setEnabled(bothKinds);
  if (ConvertAMNMNBAMNA1) ConvertAMNMNBAMNA1->setEnabled(bothKinds);
  if (Roundelectrodespositions1)
    Roundelectrodespositions1->setText(
        QString::fromStdString("Round positions to " + FormatValue(prep.RoundingStep, 1, true)));
}

void TMainForm::Model2Click() {
  const TTModelSection2d& section = *TModelSection2d1;
  // Keeps the code below from reading ValueLayers[0] of an empty list, and turns away a section
  // without columns.
  if (!flags.HasModel || section.ValueLayers.IsEmpty() || section.LastColumn < 0) {
    platform::ShowMessage("There is no model to export: build or load a model first.",
                          platform::MessageKind::Warning);
    return;
  }
  ModelFileDialog dialog;
  // The layered model has its workbook only (a text table is the mesh model's).
  dialog.filters =
      section.LayeredMode ? "Excel files (*.xls)" : "Excel files (*.xls);;Text files (*.txt)";
  dialog.save = true;
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog) || dialog.fileName.empty()) return;
  // The layered model goes its own way and must return here, before the mesh arrays are gathered.
  if (section.LayeredMode) {
    if (LayeredMenus1) LayeredMenus1->ExportLayeredSheet(dialog.fileName);
    return;
  }
  // The export gets a record of cloned arrays together with the axis and unit settings of the
  // display, so the sheet writer needs neither the section nor the window.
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
  // The chosen filter goes along with the name because the mesh model can be saved as a workbook
  // or as a text table.
  sheet.ExportModelGrid(dialog.fileName, dialog.filterIndex, model);
}

}  // namespace qv
