#pragma once

#include <QObject>
#include <string>
// The display and calculation options of the main menu, and "Clear settings".
namespace qv {
class Tmodtools;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TDisplayOptionMenus : public QObject {
  Q_OBJECT

 public:
  explicit TDisplayOptionMenus(TMainForm& form);

  QAction* ErorrClearsettings1 = nullptr;  // "Erorr!!! Clear settings"
  QAction* ModelEditortoolbar1 = nullptr;  // "ModelEditor toolbar"
  Tmodtools* modtools = nullptr;           // the tool window of the model section's modes
  void ModelEditortoolbar1Click();
  void ErorrClearsettings1Click();
  // Starts a program by absolute path with no arguments; replaceable for tests. True
  // when started.
  static bool (*StartProgram)(const std::string& absolutePath);

 private:
  TMainForm& form_;
};

}  // namespace qv
