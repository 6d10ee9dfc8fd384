// The model tools of the main window: the "Mesh constructor" and its driver, "Set 1D
// model" (the start model with limits) and "Model smooth/raster". The dialogs are
// modeltools/ui's; the Qt-free parts of the driver are mainwindow/mesh_constructor_driver.

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>

#include "layered/ui/layered_settings_window.h"
#include "mainwindow/mesh_constructor_driver.h"
#include "mainwindow/script.h"
#include "mainwindow/ui/distances_window.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/layered_term_dialog.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/tdem_cone_window.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/data_editor_form.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "modeltools/ui/geological_editor_form.h"
#include "modeltools/ui/information_form.h"
#include "modeltools/ui/isolines_form.h"
#include "modeltools/ui/mesh_constructor_form.h"
#include "modeltools/ui/model_operations_form.h"
#include "modeltools/ui/start_model_form.h"
#include "modeltools/ui/topo_graph_editor.h"
#include "modeltools/ui/user_cutting_form.h"
#include "platform/messages.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The model tools fill a dialog from the window's section, run it, and write its result back to
// the section. Dialogs that wait for an answer go through the RunModelToolDialog pointer, and
// ApplyAtOnce gives the same kind of answer without waiting. The mesh constructor goes through
// fixed stages: survey, preparation, a recorded mesh if one is played back, the dialog, then the
// application to the section. Its menu command follows this with a redraw, a forward calculation
// and a history state. Other tool windows are made by factories registered under their class
// names.
bool ExecModelToolDialog(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted;
}

// The "Mesh mode" button is down: neither the polygon chart nor the layered model.
bool InMeshMode(const TMainForm& form) {
  return !form.PolygonChartVisible && !form.TModelSection2d1->LayeredMode;
}

}  // namespace

// Replaceable, but it must not be null: the callers here use it without a test.
bool (*TMainForm::RunModelToolDialog)(QDialog& dialog) = &ExecModelToolDialog;

// Stands in for a user. The mesh constructor has its button pressed and counts as accepted; any
// other dialog is rejected, so Set1Dmodel1Click, for example, would leave the model unchanged.
bool TMainForm::ApplyAtOnce(QDialog& dialog) {
  dialog.show();
  if (auto* mesh = qobject_cast<TModConstr*>(&dialog)) {
    mesh->abcPicBtn1Click();
    return true;
  }
  dialog.reject();
  return false;
}

void TMainForm::BuildModelToolMenus() {
  QMenu* model = new QMenu("Model", menuBar());
  model->setObjectName("Model1");
  menuBar()->addMenu(model);
  Newmodel2 = AddItem(model, "Newmodel2", "Mesh constructor");
  Set1Dmodel1 = AddItem(model, "Set1Dmodel1", "Set 1D model");
  Cellssummarzation1 = AddItem(model, "Cellssummarzation1", "Model smooth/raster");
  // Decided at each opening of the menu, because the mode can change between openings.
  connect(model, &QMenu::aboutToShow, this, [this] { Set1Dmodel1->setVisible(InMeshMode(*this)); });
  connect(Newmodel2, &QAction::triggered, this, [this] { Newmodel2Click(); });
  connect(Set1Dmodel1, &QAction::triggered, this, [this] { Set1Dmodel1Click(); });
  connect(Cellssummarzation1, &QAction::triggered, this, [this] { Cellssummarzation1Click(); });
  QAction* toolbox = AddItem(model, "Elementstoolbox1", "Elements toolbox");
  connect(toolbox, &QAction::triggered, this, [this] { Elementstoolbox1Click(*this); });
}

// Gathers a fresh snapshot for the constructor. The mesh positions fall back to the electrode list
// when there are none of their own, while the active positions come from the electrode list in
// both cases.
MeshConstructorSurvey TMainForm::MeshSurvey() const {
  MeshConstructorSurvey s;
  const arofdoubleM& positions = lists.MeshElectrodePositions.IsEmpty()
                                     ? lists.ElectrodeXPositions
                                     : lists.MeshElectrodePositions;
  s.ElectrodeXPositions = positions.ToVector();
  s.ActiveElectrodeXPositions = lists.ElectrodeXPositions.ToVector();
  // A surface electrode is passed with depth 0 whatever depth it stores: a stored 2 becomes 0 on
  // the surface and stays 2 below it.
  for (const elecrec& e : data.Electrodes)
    s.Electrodes.push_back(
        {e.x, e.onSurface ? 0.0 : e.depth, e.kind == RemoteElectrodeKind, e.onSurface});
  s.BoreholeSurvey = flags.BoreholeSurvey;
  s.HasIP = raw.HasIP;
  s.IPUnitFactor = display.IPUnitFactor;
  s.ScriptMode = flags.ScriptMode;
  s.IncludeExtendedNodes = kept.menus.Extendednodes1;
  return s;
}

// Returns true only when the mesh was applied. Playback ignores show; otherwise show = false
// prepares the dialog and returns false without applying, also for an automatic run.
bool TMainForm::RunMeshConstructor(bool automatic, bool show) {
  if (!MeshConstructorForm) MeshConstructorForm = std::make_unique<TModConstr>(meshConstructor);
  TModConstr& dialog = *MeshConstructorForm;
  // The dialog is kept between calls, so the survey is filled in anew each time.
  dialog.Survey = MeshSurvey();
  if (!PrepareMeshConstruction(*this, *TModelSection2d1, automatic)) return false;
  // Loaded after the preparation, so that the recorded mesh has the last word, and before the
  // settings are shown, so that the dialog displays it.
  if (flags.ScriptMode == 2 && scripts.CurrentScript.keepMesh)
    loadmeshfromscript(scripts.CurrentScript, meshConstructor);
  dialog.CheckBox2Click();
  dialog.ShowSettings();
  if (flags.ScriptMode == 2) {
    // Played back: shown and closed at once, and applied.
    dialog.ShowBottomDepth();
    dialog.show();
    dialog.accept();
  } else if (!show) {
    return false;
  } else {
    const bool accepted = RunModelToolDialog(dialog);
    // Closing the constructor while recording starts the steps anew from this mesh.
    if (flags.ScriptMode == 1)
      Savemeshtoscript(meshConstructor, scripts.CurrentScript, dialog.CheckBox6->isChecked());
    // Only a run started by hand is dropped when the dialog is not accepted; an automatic one is
    // applied anyway. The recording above has by then taken place in either case.
    if (!accepted && !automatic) return false;
  }
  return ApplyMeshConstruction(*this, *TModelSection2d1, automatic);
}

void TMainForm::Newmodel2Click() {
  if (!flags.HasModel) {
    platform::ShowMessage(
        "The model constructor needs a model: open a data file or create a "
        "survey first.");
    return;
  }
  // The layered model has its own constructor. Both branches meet again at the polygon fit and the
  // history state, which the early returns skip.
  if (TModelSection2d1->LayeredMode && !PolygonChartVisible) {
    if (!LayeredMenus1) return;
    LayeredMenus1->RunLayeredConstructor();
  } else {
    // Layered mode without the polygon chart was handled above, so failing this test means that
    // the polygon chart is visible.
    if (!InMeshMode(*this)) {
      platform::ShowMessage(
          "The mesh constructor builds the mesh of the mesh mode: leave "
          "polygon modelling (\"Exit from modeling mode\") first.");
      return;
    }
    if (!RunMeshConstructor(false, true)) return;
    RefreshModelView();
    // The lower pane shows the new mesh's model, not the response of the one it replaced.
    RunForward(true);
  }
  // The polygons are drawn on the model's box: it follows the new model, or they go.
  if (PolygonModeMenus1) PolygonModeMenus1->FitToModel();
  // Last, so that the history holds the finished new model.
  TModelSection2d1->SaveHistoryState();
}

// Must run before a window is asked for by name: the key has to equal the string given to
// ProgramWindow, as with Tconstrfrm in Set1Dmodel1Click.
void RegisterModelToolWindows() {
  RegisterWindowFactory("Tconstrfrm", [] { return new Tconstrfrm; });
  RegisterWindowFactory("TEditForm", [] { return new TEditForm; });
  RegisterWindowFactory("Ttpedit", [] { return new Ttpedit; });
  RegisterWindowFactory("Tctngfrm", [] { return new Tctngfrm; });
  RegisterWindowFactory("Tinfofrm", [] { return new Tinfofrm; });
  RegisterWindowFactory("Tcntfrm", [] { return new Tcntfrm; });
  RegisterWindowFactory("Thrzsm", [] { return new Thrzsm; });
  RegisterWindowFactory("Tdstncfrm", [] { return new Tdstncfrm; });
  RegisterWindowFactory("Tfrmtdemcn", [] { return new Tfrmtdemcn; });
  RegisterWindowFactory("Trectfrm", [] { return new Trectfrm; });
  RegisterWindowFactory("Tkmpvset", [] { return new Tkmpvset; });
  RegisterWindowFactory("Tmrkfrm", [] { return new Tmrkfrm; });
  RegisterWindowFactory("Teditboundfrm", [] { return new Teditboundfrm; });
}

void TMainForm::Set1Dmodel1Click() {
  auto* dialog = qobject_cast<Tconstrfrm*>(ProgramWindow("Tconstrfrm"));
  TTModelSection2d& section = *TModelSection2d1;
  // At least two depth nodes are needed to enclose one layer.
  if (!dialog || section.ValueLayers.Length() == 0 || section.ZNodes.Length() < 2) return;
  const bool ip = view.ParamMode == 1;
  StartModelTable& t = dialog->Table;
  // Chargeability uses a linear scale that may start at 0; resistivity uses a logarithmic one, so
  // its lower limit must stay above 0.
  t.MinLimit = ip ? 0.0 : 0.001;
  t.MaxLimit = ip ? 100.0 : 1000000.0;
  t.LogScale = !ip;
  t.DefaultLimit = ip ? 10.0 : 100.0;
  // A reference to the section's first value layer, not a copy: the writes to grid[c][j] below
  // change the model itself.
  const ararofdoubleM& grid = section.ValueLayers[0];
  t.ModelGrid.clear();
  for (const arofdoubleM& column : grid) t.ModelGrid.push_back(column.ToVector());
  t.ModelDepths = section.ZNodes.ToVector();
  dialog->LoadFromModel();
  dialog->ShowMinColumn();
  dialog->ShowMaxColumn();
  dialog->ShowValueColumn();
  dialog->ShowThicknessColumn();
  dialog->ShowDepthColumn();
  dialog->DrawConstraints();
  // Nothing in the section has been changed up to here, so a cancel needs no undoing.
  if (!RunModelToolDialog(*dialog)) return;

  // Every column takes the layers, and every cell their limits.
  const int rows = std::min<int>(static_cast<int>(t.RowValues.size()), section.ZNodes.Length() - 1);
  ararofcomplexM& bounds = section.ModelSectionData::Bounds;
  // Limits are kept per cell, so they must have the shape of the grid. Only a mismatch builds them
  // anew, with 0, 0 in each cell.
  if (bounds.Length() != grid.Length()) bounds = ararofcomplexM(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    if (bounds[c].Length() != grid[c].Length())
      bounds[c] = arofcomplexM(grid[c].Length(), complex{0.0, 0.0});
    // With 12 table rows and 9 depth nodes, rows is 8 and the last 4 table rows are dropped. With
    // 5 table rows, the cells from index 5 down keep their values and limits.
    for (int j = 0; j < std::min(rows, grid[c].Length()); ++j) {
      grid[c][j] = t.RowValues[j];
      // The complex number only carries a pair, the first limit in re and the second in im.
      // RowLimits must reach as far as the rows used, since rows is cut by RowValues alone.
      bounds[c][j] = complex{t.RowLimits[j].first, t.RowLimits[j].second};
    }
  }
  if (t.LimitRange.first < 1e20) {
    double& lower = ip ? startModel.minres1 : startModel.minres0;
    double& upper = ip ? startModel.maxres1 : startModel.maxres0;
    // The range is widened and never narrowed: 10 to 500 with new limits of 1 to 200 becomes 1 to
    // 500.
    lower = std::min(lower, t.LimitRange.first);
    upper = std::max(upper, t.LimitRange.second);
  }
  flags.ModelChanged = true;
  RefreshModelView();
}

void TMainForm::Cellssummarzation1Click() {
  if (!flags.HasModel) return;
  if (!redeskrform) redeskrform = std::make_unique<Tredeskrform>();
  Tredeskrform& dialog = *redeskrform;
  const bool ip = view.ParamMode == 1;
  // Set at each opening, because the kept dialog may still have the factor of the other parameter.
  dialog.TModelSection2d1->DisplayFactor = ip ? display.IPUnitFactor : 1.0;
  dialog.ShowModelSection(*TModelSection2d1, !ip);
  RunModelToolDialog(dialog);
  // The dialog's answer is not asked for: the history state and the repaint follow however it was
  // closed.
  TModelSection2d1->SaveHistoryState();
  TModelSection2d1->RepaintImage();
}

}  // namespace qv
