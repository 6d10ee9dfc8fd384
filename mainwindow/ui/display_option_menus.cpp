// The display and calculation options of the main menu, and "Clear settings".

#include "mainwindow/ui/display_option_menus.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <filesystem>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/model_edit_tools.h"
#include "platform/messages.h"

namespace qv {

namespace {

bool StartDetached(const std::string& absolutePath) {
  return QProcess::startDetached(QString::fromStdString(absolutePath), {});
}

}  // namespace

bool (*TDisplayOptionMenus::StartProgram)(const std::string& absolutePath) = &StartDetached;

TDisplayOptionMenus::TDisplayOptionMenus(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("DisplayOptionMenus1");
  modtools = new Tmodtools(&form_);
  modtools->SetSection(form_.TModelSection2d1);
  QMenu* options = BarMenu(form_.menuBar(), "Options1", "Options");
  ModelEditortoolbar1 = AddItem(options, "ModelEditortoolbar1", "ModelEditor toolbar");
  connect(ModelEditortoolbar1, &QAction::triggered, this, [this] { ModelEditortoolbar1Click(); });
  ErorrClearsettings1 = AddItem(options, "ErorrClearsettings1", "Erorr!!! Clear settings");
  connect(ErorrClearsettings1, &QAction::triggered, this, [this] { ErorrClearsettings1Click(); });
}

void TDisplayOptionMenus::ModelEditortoolbar1Click() {
  modtools->move(form_.geometry().topLeft());
  modtools->show();
  modtools->raise();
}

void TDisplayOptionMenus::ErorrClearsettings1Click() {
  std::error_code ec;
  std::filesystem::remove(form_.SettingsFileName(), ec);
  form_.SettingsCleared = true;
  platform::ShowMessage("Reload software");
  // The program starts again only once this one has closed (a refused close keeps the
  // window, and the settings stay deleted). By absolute path: never whatever program of
  // that name the current folder or the search path holds.
  if (!form_.close()) return;
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  if (!program.empty() && StartProgram) StartProgram(program);
}

}  // namespace qv
