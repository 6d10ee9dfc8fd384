// The windows of imported models: one per parameter of an imported file, over the main
// window, until they close or the model is removed.

#include <algorithm>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/model_export_menus.h"
#include "modeltools/ui/imported_model_form.h"

namespace qv {

TImpform* TMainForm::NewImportedModelWindow(const QString& caption) {
  auto* window = new TImpform(this);
  window->setWindowTitle(caption);
  window->SameScale = [this](platform::Chart& chart) { ModelExportMenus1->samescale(chart); };
  window->CentreOn(*this);
  // Closed windows are gone from the list (their pointers turned null).
  std::erase_if(ImportedModelWindows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  ImportedModelWindows.push_back(window);
  return window;
}

void TMainForm::FreeImportedModelWindows() {
  for (QPointer<QWidget>& window : ImportedModelWindows) delete window.data();
  ImportedModelWindows.clear();
}

}  // namespace qv
