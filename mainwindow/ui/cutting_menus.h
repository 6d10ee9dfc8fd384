#pragma once

#include <QObject>

// The "Cutting" menu of Options: which part of the model views is shown as trusted, and
// the switches of the inversion and the exports that read the cut ("OFF in cut" in the
// Advanced menu, "Diagonal flatness filter" and "Complete jacobien" in Inversion). Every
// tick shows a field of the state and is set from it whenever the menu opens.

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TCuttingMenus : public QObject {
  Q_OBJECT

 public:
  explicit TCuttingMenus(TMainForm& form);

  QMenu* Cutting1 = nullptr;                   // Options > "Cutting"
  QAction* Nocutting1 = nullptr;               // "No cutting"
  QAction* Cuttingangle1 = nullptr;            // "Cut by angle"
  QAction* Cutbysensitivity1 = nullptr;        // "Cut by sensitivity"
  QAction* Userdefined1 = nullptr;             // "User defined"
  QAction* Cuttingangle2 = nullptr;            // "Cutting angle"
  QAction* Semitransparent1 = nullptr;         // "Semitransparent"
  QAction* Groupcells1 = nullptr;              // "Group cutted off cells"
  QAction* OFFoutofcut1 = nullptr;             // "OFF in cut" (Advanced)
  QAction* writepointsoutofcut1 = nullptr;     // "Write points out of cut"
  QAction* Diagonalflatnessfilter1 = nullptr;  // "Diagonal flatness filter" (Inversion)
  QAction* Completejacobien1 = nullptr;        // "Complete jacobien" (Inversion)

  void Cutting1Click();  // the submenu opens: the ticks and the angle in its caption
  void Nocutting1Click();
  void Cuttingangle1Click();
  // Without a survey and its model the item is greyed, and its handler (reached by the
  // keyboard) says what it needs.
  void Cutbysensitivity1Click();
  bool SensitivityCutCanAct() const;
  void Userdefined1Click();
  void Cuttingangle2Click();
  void Semitransparent1Click();
  // The user cutting-polygon window, shown modally on the state's polygon; replaceable
  // for tests.
  static void (*RunUserCuttingDialog)(TMainForm& form);

 private:
  TMainForm& form_;
};

}  // namespace qv
