// The model-file commands of the main window: "Save MOD1D/2D file", "Load MOD1D/2D and
// Tollimar" with its three filters, the MOD2D file beside saved work and the reading of
// the flatness filter's reference model. The files are read and written in
// presentation/; here the dialogs, the questions and the redraw.

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

#include "dataio/readers/text_lines.h"
#include "dataio/text_filters.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "numeric/number_text.h"
#include "numeric/profile_projection.h"
#include "platform/messages.h"
#include "presentation/mod1d_file.h"
#include "presentation/mod2d_writer.h"
#include "presentation/model_interpolation.h"
#include "presentation/model_table_1d.h"
#include "presentation/model_with_mesh.h"
#include "presentation/parameter_grids.h"
#include "presentation/ui/model_table_dialog.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Menu commands ask for a file name, hand it with the live section to a reader or writer, and
// redraw after a load. The three dialogs are reached through replaceable function pointers. Saving
// stops early when the section has no columns, and the MOD2D path switches an IP view to
// resistivity for the write and back afterwards. Loading puts values straight into the section on
// screen, and ModelChanged is set and the view refreshed only if something was taken. A cancelled
// file dialog leaves everything as it was.
constexpr int kDefaultSoundings = 5;

// The request d is both input and output: filters and filterIndex set the dialog up, and the name
// and the chosen filter are written back only after acceptance. False means cancelled or no name.
bool RunModelFileDialogWindow(TMainForm& form, TMainForm::ModelFileDialog& d) {
  const QStringList filters = QString::fromStdString(d.filters).split(";;");
  QFileDialog dialog(&form);
  dialog.setNameFilters(filters);
  // filterIndex counts from 1, so 2 selects filters[1]; an index outside the list leaves the
  // dialog's own choice.
  if (d.filterIndex >= 1 && d.filterIndex <= filters.size())
    dialog.selectNameFilter(filters[d.filterIndex - 1]);
  dialog.setAcceptMode(d.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(d.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!form.OpenFolder.empty()) dialog.setDirectory(QString::fromStdString(form.OpenFolder));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  d.fileName = dialog.selectedFiles().front().toStdString();
  // Back to counting from 1. A filter not found gives -1 + 1 = 0, which matches no branch when
  // loading.
  d.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return !d.fileName.empty();
}

int ChooseModelParameterWindow(TMainForm& form, const std::vector<std::string>& names) {
  return ChooseParameterDialog(&form, names);
}

// The result of exec is not looked at: the cells are read back however the dialog was closed.
void EditLayerTableWindow(TMainForm& form, std::vector<std::vector<std::string>>& cells) {
  Timpmod1d dialog(&form);
  dialog.LoadCells(cells);
  dialog.exec();
  cells = dialog.Cells();
}

}  // namespace

// The windows above are the defaults. Callers test these pointers before use: a null file dialog
// acts like a cancel, a null parameter chooser answers 0, and a null table editor leaves the cells
// as they were read.
bool (*TMainForm::RunModelFileDialog)(TMainForm&, ModelFileDialog&) = &RunModelFileDialogWindow;
int (*TMainForm::ChooseModelParameter)(TMainForm&, const std::vector<std::string>&) =
    &ChooseModelParameterWindow;
void (*TMainForm::EditLayerTable)(TMainForm&,
                                  std::vector<std::vector<std::string>>&) = &EditLayerTableWindow;

void TMainForm::AddModelFileItems(QMenu* file) {
  // Set before the menu items exist, because SaveMOD1Dfile1Click writes this name into the file as
  // its Software.
  ModelProgramName() = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
  SaveMOD1Dfile1 = file->addAction("Save MOD1D/2D file");
  SaveMOD1Dfile1->setObjectName("SaveMOD1Dfile1");
  N1DmodelTollimar1 = file->addAction("Load MOD1D/2D and Tollimar");
  N1DmodelTollimar1->setObjectName("N1DmodelTollimar1");
  N1DmodelTollimar1->setToolTip(
      "MOD1D/2D formats are internals and using by vesk software  for exchanging between "
      "|softwares and projects. Imported file will build in current model.");
  connect(SaveMOD1Dfile1, &QAction::triggered, this, [this] { SaveMOD1Dfile1Click(); });
  connect(N1DmodelTollimar1, &QAction::triggered, this, [this] { N1DmodelTollimar1Click(); });
}

// Writes the section in whichever parameter is active; callers that need resistivity go through
// SaveModelTextInResistivity.
void TMainForm::SaveModelText(const std::string& fileName) {
  TTModelSection2d& section = *TModelSection2d1;
  if (section.LastColumn < 0) return;
  Savemodeltextformat(fileName,
                      Mod2dModelOfSection(section, Mod2dFrameOfState(*this, section, *hosts_)));
}

void TMainForm::SaveModelTextInResistivity(const std::string& fileName) {
  // Parameter 1 of the file is resistivity whatever is shown; the scales stay as they were.
  const bool ip = view.ParamMode == 1;
  if (ip) {
    StoreSectionScales();
    SwitchParameter(0, false);
    RestoreSectionScales();
  }
  SaveModelText(fileName);
  // Without this second switch the section would stay on resistivity after a save made in IP mode.
  if (ip) {
    StoreSectionScales();
    SwitchParameter(1, true);
    RestoreSectionScales();
  }
}

void TMainForm::SaveMOD1Dfile1Click() {
  if (TModelSection2d1->LastColumn < 0) return;
  ModelFileDialog dialog{"MOD1D file (*.mod1d);;MOD2D file (*.mod2d)", 1, {}, true};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  // The chosen filter, not the typed extension, decides the format; the name then gets the
  // extension of that format.
  if (dialog.filterIndex == 2) {
    SaveModelTextInResistivity(ChangeExtension(dialog.fileName, ".mod2d"));
    return;
  }
  const std::string name = ChangeExtension(dialog.fileName, ".mod1d");
  // Cancelling this box does not cancel the save: it gives the same 5 soundings as accepting the
  // prefilled text.
  const std::string answer =
      platform::InputBox("Number of 1D models", "", std::to_string(kDefaultSoundings))
          .value_or(std::to_string(kDefaultSoundings));
  const std::optional<int> soundings = SoundingCountFromText(answer);
  if (!soundings) {
    platform::ShowMessage("The number of 1D models must be a whole number from 1 to 1000.",
                          platform::MessageKind::Warning);
    return;
  }
  const TTModelSection2d& section = *TModelSection2d1;
  Mod1dSource source;
  source.Software = ModelProgramName();
  source.XNodes = CopyDoubles(section.XNodes);
  source.ZNodes = CopyDoubles(section.ZNodes);
  source.SurfaceDepths = CopyDoubles(section.SurfaceDepth);
  // The section keeps the shown parameter and the other one in different places, so the current
  // mode goes along with the parameter wanted. Eta stays empty without IP data.
  source.Rho = ParameterGrid(section, view.ParamMode, kResistivity);
  if (raw.HasIP) source.Eta = ParameterGrid(section, view.ParamMode, kPolarizability);
  // The map position of a sounding on the line's plan nodes, whose ends are the mesh's
  // first and last x nodes; none without a plan line.
  std::vector<PlanPoint> line;
  for (const complex& node : raw.GeoCoords) line.push_back({node.re, node.im});
  const double first = section.XNodes[0], last = section.XNodes[section.XNodes.High()];
  // The function holds its own copies of the line and its ends, so it does not depend on the
  // section or on these locals.
  source.PlanPoint = [line, first, last](double distance) {
    const PlanPoint p = ProfilePointAtDistance(line, distance, first, last);
    return complex{p.x, p.y};
  };
  WriteMod1dFile(name, source, *soundings);
}

void TMainForm::SaveMOD2Dfile1Click() {
  if (TModelSection2d1->LastColumn < 0) return;
  ModelFileDialog dialog{"MOD2D file (*.mod2d)", 1, {}, true};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  SaveModelTextInResistivity(ChangeExtension(dialog.fileName, ".mod2d"));
}

// Each filter has its own reader and reports through changed; the failures return or leave it
// false, so the shared end runs only for a model that took new values.
void TMainForm::N1DmodelTollimar1Click() {
  if (!flags.HasData && !flags.HasModel) return;
  TTModelSection2d& section = *TModelSection2d1;
  ModelFileDialog dialog{
      "Tollimar model table and MOD1D (*.mdl *.mod1d);;MOD2D file (*.mdl *.mod2d *.inv);;"
      "MOD2D mod&mesh (*mod2d)",
      1,
      {},
      false};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  const std::string& name = dialog.fileName;
  const std::string extension = LowerExtension(name);
  bool changed = false, newMesh = false;
  if (dialog.filterIndex == 1) {
    const auto lines = ReadTextLines(name);
    if (!lines) {
      platform::ShowMessage("The file " + name + " cannot be read.",
                            platform::MessageKind::Warning);
      return;
    }
    std::string error;
    // The first filter covers two formats: a name with mod1d in its extension is read as
    // soundings, anything else as a layer table.
    if (Contains(extension, "mod1d")) {
      Mod1dSoundings soundings;
      if (!ReadMod1dSoundings(*lines, name, soundings, error)) {
        platform::ShowMessage(error, platform::MessageKind::Warning);
        return;
      }
      const double typed = StrToValue(
          platform::InputBox("Enter shift of stations in meters", "", "0").value_or("0"));
      // A cancelled box, or text that comes back as NoValue, counts as a shift of 0. The soundings
      // are fitted to the section's existing nodes, so the mesh stays.
      const Mod1dGrids grids =
          Mod1dOntoMesh(soundings, typed == NoValue ? 0.0 : typed, section.XNodes, section.ZNodes);
      const std::string skipped = Mod1dSkippedText(soundings);
      if (grids.Rho.IsEmpty()) {
        platform::ShowMessage("The MOD1D file " + name + " holds no usable sounding." +
                                  (skipped.empty() ? "" : " " + skipped + "."),
                              platform::MessageKind::Warning);
        return;
      }
      // Some soundings were usable, so the skipped ones are only reported and the load goes on.
      if (!skipped.empty())
        platform::ShowMessage("The MOD1D file " + name + ": " + skipped + ".",
                              platform::MessageKind::Warning);
      changed = SetParameterGrid(section, view.ParamMode, kResistivity, grids.Rho);
      if (raw.HasIP && !grids.Eta.IsEmpty())
        SetParameterGrid(section, view.ParamMode, kPolarizability, grids.Eta);
    } else {
      LayerTable table;
      if (!ReadLayerTable(*lines, name, table, error)) {
        platform::ShowMessage(error, platform::MessageKind::Warning);
        return;
      }
      // One flag for all the steps below: cells laid out with chargeabilities must also be read
      // back and placed with them.
      const bool withEta = raw.HasIP && table.IPLayout;
      std::vector<std::vector<std::string>> cells = LayerTableCells(table, withEta);
      if (EditLayerTable) EditLayerTable(*this, cells);
      // The edited cells go back into the table first, so that the user's changes reach the mesh.
      TakeLayerTableCells(table, cells, withEta);
      PutLayerTableOnMesh(table, withEta, section, view.ParamMode);
      changed = true;
    }
  } else if (dialog.filterIndex == 2) {
    if (!Contains(extension, "mod2d") && !Contains(extension, "inv")) return;
    ararofdoubleM unused;
    // With true the values go into the section and the grid argument is not used afterwards;
    // ReadFlatnessReferenceModel passes false to get a grid instead.
    changed = Load12dModel(name, true, unused, section, view.ParamMode, raw.HasIP, {});
  } else if (dialog.filterIndex == 3) {
    changed = Loadmod2d(name, *this, section, *hosts_);
    // Only this filter replaces the mesh itself; the other two keep it, and the polygons with it.
    newMesh = changed;
  }
  if (!changed) return;
  flags.ModelChanged = true;
  RefreshModelView();
  // The polygons were drawn on the mesh and surface the file replaced.
  if (newMesh && PolygonModeMenus1) PolygonModeMenus1->RemovePolygonsOfOldModel();
}

// Loads as the second filter of N1DmodelTollimar1Click does, from a dialog of its own.
void TMainForm::LoadMOD2Dfile1Click() {
  ModelFileDialog dialog{"MOD2D file (*.mdl *.mod2d *inv)", 1, {}, false};
  if (!RunModelFileDialog || !RunModelFileDialog(*this, dialog)) return;
  const std::string extension = LowerExtension(dialog.fileName);
  if (!Contains(extension, "mod2d") && !Contains(extension, "inv")) return;
  ararofdoubleM unused;
  if (Load12dModel(dialog.fileName, true, unused, *TModelSection2d1, view.ParamMode, raw.HasIP,
                   {})) {
    flags.ModelChanged = true;
    RefreshModelView();
  }
}

// Fills the caller's grid and leaves ModelChanged and the view alone, since a reference is not the
// current model. Extensions without mod2d are refused before any reading.
bool TMainForm::ReadFlatnessReferenceModel(const std::string& fileName, ararofdoubleM& grid) {
  if (!Contains(LowerExtension(fileName), "mod2d")) return false;
  return Load12dModel(fileName, false, grid, *TModelSection2d1, view.ParamMode, raw.HasIP,
                      [this](const std::vector<std::string>& names) {
                        return ChooseModelParameter ? ChooseModelParameter(*this, names) : 0;
                      });
}

}  // namespace qv
