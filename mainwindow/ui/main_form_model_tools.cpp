// The model tools of the main window: the data editor with its field display, the
// graphic topography editor and the isolines window.

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/data_editor_form.h"
#include "modeltools/ui/isolines_form.h"
#include "modeltools/ui/topo_graph_editor.h"

namespace qv {

void RegisterModelToolWindows() {
  RegisterWindowFactory("TEditForm", [] { return new TEditForm; });
  RegisterWindowFactory("Ttpedit", [] { return new Ttpedit; });
  RegisterWindowFactory("Tcntfrm", [] { return new Tcntfrm; });
}

bool MainFormHosts::EditTopographyGraphically(arofcomplexM& points) {
  auto* editor = qobject_cast<Ttpedit*>(ProgramWindow("Ttpedit"));
  if (!editor) return false;
  editor->SetPoints(points);
  editor->setResult(QDialog::Rejected);
  if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(*editor);
  if (editor->result() != QDialog::Accepted) return false;
  points = editor->Points();
  return true;
}

}  // namespace qv
