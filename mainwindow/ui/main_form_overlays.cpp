// "G-Res plot": the readings' resistances against their geometric factors in a window
// of their own.

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/window_registry.h"
#include "presentation/ui/resistance_plot_window.h"

namespace qv {

void RegisterOverlayWindows() {
  RegisterWindowFactory("Tkrplot", [] { return new Tkrplot; });
}

void TMainForm::BuildOverlayMenus() {
  QMenu* viewMenu = BarMenu(menuBar(), "View1", "View");
  GResplot1 = AddItem(viewMenu, "GResplot1", "G-Res plot");
  connect(GResplot1, &QAction::triggered, this, [this] { GResplot1Click(); });
}

void TMainForm::GResplot1Click() {
  auto* window = qobject_cast<Tkrplot*>(ProgramWindow("Tkrplot"));
  if (!window || !flags.HasData) return;
  window->Draw(data.Sources);
  window->show();
}

}  // namespace qv
