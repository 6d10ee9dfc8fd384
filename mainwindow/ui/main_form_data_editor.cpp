// The graphic topography editor as the data preparation's host for topography mode 77.

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/topo_graph_editor.h"

namespace qv {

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
