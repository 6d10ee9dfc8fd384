// The display and calculation options of the main menu, and "Clear settings".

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

bool (*TMainForm::StartProgram)(const std::string& absolutePath) = &StartDetached;

void TMainForm::BuildDisplayOptionMenus() {
  modtools = new Tmodtools(this);
  modtools->SetSection(TModelSection2d1);
  QMenu* options = BarMenu(menuBar(), "Options1", "Options");
  ModelEditortoolbar1 = AddItem(options, "ModelEditortoolbar1", "ModelEditor toolbar");
  connect(ModelEditortoolbar1, &QAction::triggered, this, [this] { ModelEditortoolbar1Click(); });
  ErorrClearsettings1 = AddItem(options, "ErorrClearsettings1", "Erorr!!! Clear settings");
  connect(ErorrClearsettings1, &QAction::triggered, this, [this] { ErorrClearsettings1Click(); });
}

void TMainForm::ModelEditortoolbar1Click() {
  modtools->move(geometry().topLeft());
  modtools->show();
  modtools->raise();
}

void TMainForm::ErorrClearsettings1Click() {
  std::error_code ec;
  std::filesystem::remove(options_.settingsFileName, ec);
  SettingsCleared = true;
  platform::ShowMessage("Reload software");
  // The program starts again only once this one has closed (a refused close keeps the
  // window, and the settings stay deleted). By absolute path: never whatever program of
  // that name the current folder or the search path holds.
  if (!close()) return;
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  if (!program.empty() && StartProgram) StartProgram(program);
}

}  // namespace qv
