/*
 * Makes the one registered TEditForm work on a given main window, by setting that window's link as
 * the editor's Host and passing its requests for state, graphs and drawing on to the form.
 * Editor() is the call that claims the editor, so code that merely wants to know the present host
 * asks the window registry itself. OpenPotentialFieldEditor fills NodePotentials before the modal
 * display and empties it afterwards, and SourcePotentialGrid reads it in between.
 */
#include "mainwindow/ui/data_editor_link.h"

#include <QAction>
#include <QMenu>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

DataEditorLink::DataEditorLink(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("DataEditorLink");
}

// An editor that another window's link has claimed since is left alone. As a child of the form,
// the link is deleted after the form's own destructor body has run, so nothing here may use form_.
DataEditorLink::~DataEditorLink() {
  auto* editor = qobject_cast<TEditForm*>(ProgramWindow("TEditForm"));
  if (editor && editor->Host == this) {
    editor->EndFieldDisplay();
    editor->Host = nullptr;
  }
}

// The search relies on the object name the constructor sets; a changed name there would give a new
// link, with empty NodePotentials, at each call.
DataEditorLink& DataEditorLink::Of(TMainForm& form) {
  if (auto* link = form.findChild<DataEditorLink*>("DataEditorLink", Qt::FindDirectChildrenOnly))
    return *link;
  return *new DataEditorLink(form);
}

TEditForm* DataEditorLink::Editor() {
  auto* editor = qobject_cast<TEditForm*>(ProgramWindow("TEditForm"));
  if (editor) editor->Host = this;
  return editor;
}

MainState& DataEditorLink::State() {
  return form_;
}

void DataEditorLink::DrawData(bool observed) {
  form_.DrawData(observed);
}

void DataEditorLink::ShowRecordGraph(int source, int receiver) {
  form_.ShowRecordGraph(source, receiver, false);
}

void DataEditorLink::ShowRecordGraphAt(int source, int receiver) {
  form_.ShowRecordGraphAt(source, receiver, false);
}

void DataEditorLink::ClearRecordMarkers() {
  for (TPseudoSection2d* pane : {form_.PseudoSection2d1, form_.PseudoSection2d2}) {
    pane->MarkerSeries->Clear();
    pane->Invalidate();
  }
}

TTModelSection2d* DataEditorLink::FieldSection() {
  return form_.TModelSection2d1;
}

bool DataEditorLink::SourcePotentialGrid(int a, int b, ararofdoubleM& grid) {
  // Outside the field display there are no potentials, and the caller gets false with its grid
  // untouched. The engine takes b after the grid, unlike this method.
  if (NodePotentials.IsEmpty()) return false;
  return form_.ForwardInvers->GetSourcePotentialGrid(NodePotentials, a, grid, b);
}

void DataEditorLink::ClipFieldPicture(platform::ChartImageTool& tool) {
  BindClipping(tool, CuttingPolygonClipping(form_, *form_.TModelSection2d1, form_.Hosts()));
}

EditorDrawMode* DataEditorLink::DataEditorDrawMode() {
  TEditForm* editor = Editor();
  return editor ? &editor->DrawMode : nullptr;
}

void DataEditorLink::OpenPotentialFieldEditor() {
  TMainForm& f = form_;
  TEditForm* editor = Editor();
  if (!editor || !(f.flags.HasData || f.flags.HasModel)) return;
  if (f.display.ModelType == 0) f.Blocksection1Click();
  const TTModelSection2d& model = *f.TModelSection2d1;
  ResForwardInvers& engine = *f.ForwardInvers;
  // The engine's grid follows the model's nodes before the fields are computed on it.
  if (engine.gridX.Length() != model.XNodes.Length() ||
      engine.gridDepth.Length() != model.ZNodes.Length() || f.flags.ModelChanged) {
    // A failed forward run ends the command before the editor is touched, so no field is shown on
    // a grid that does not match the model.
    if (!f.RunForward(false)) return;
  }
  if (!engine.CalcPotentialFields(NodePotentials)) return;
  editor->BeginFieldDisplay();
  editor->FillGrid();
  // The dialog object is reused, so a result left from an earlier showing is reset first.
  editor->setResult(QDialog::Rejected);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*editor);
  editor->EndFieldDisplay();
  // Frees the potentials and makes SourcePotentialGrid answer false again.
  NodePotentials = ararofdoubleM();
  if (f.display.Displaytwoparameters1) f.RefreshModelView();
}

void OpenDataEditor(TMainForm& form) {
  if (!form.flags.HasData && !form.flags.HasModel) return;
  TEditForm* editor = DataEditorLink::Of(form).Editor();
  if (!editor) return;
  editor->FillGrid();
  // A visible editor stays where the user put it. A hidden one is centred: with the window's
  // centre at (500, 400) and an editor of 300 x 200, whose own centre is (149, 99), it moves to
  // (351, 301).
  if (!editor->isVisible()) editor->move(form.geometry().center() - editor->rect().center());
  editor->show();
  editor->raise();
}

void DataEditorSeesDataChange(TMainForm& form) {
  auto* editor = qobject_cast<TEditForm*>(ProgramWindow("TEditForm"));
  // Compares Host instead of calling Editor(), which would take the editor away from another
  // window on a mere redraw.
  if (editor && editor->Host == &DataEditorLink::Of(form)) editor->DataSetChanged();
}

void BuildFieldDisplayMenu(TMainForm& form) {
  auto* view = qobject_cast<QMenu*>(form.Electrodeeditor1->parent());
  if (!view) return;
  auto* menu = new QMenu("Potential&&sensitivity in model", view);
  menu->setObjectName("Potentialsensitivity1");
  view->addMenu(menu);
  auto add = [&](const char* name, const char* text, void (*command)(EditorDrawHost&)) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    // The link is looked up at the click, not when the menu is built, so building the menu creates
    // none.
    QObject::connect(action, &QAction::triggered, &form,
                     [&form, command] { command(DataEditorLink::Of(form)); });
  };
  add("Potentialdistribution1", "Potential isolines", Potentialdistribution1Click);
  add("Sensitivity2", "Sensitivity isolines", Sensitivity2Click);
  add("Sensitivitycontour1", "Sensitivity contours", Sensitivitycontour1Click);
}

}  // namespace qv
