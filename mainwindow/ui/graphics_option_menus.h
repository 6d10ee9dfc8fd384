#pragma once

#include <QObject>

// Options > "Graphics": the smoothing of the contour grids, the isoline quality, the
// colours of the data taken over by the model, and the user's isolines.
class QDialog;

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TGraphicsOptionMenus : public QObject {
  Q_OBJECT

 public:
  explicit TGraphicsOptionMenus(TMainForm& form);

  QMenu* Graphics1 = nullptr;                 // Options > "Graphics"
  QAction* Smoothnessdegree1 = nullptr;       // "Smoothness degree"
  QAction* Highqualityisolines1 = nullptr;    // "High quality isolines"
  QAction* Axisbehind1 = nullptr;             // "Axis behind"
  QAction* Copypseudocolorstomodel1 = nullptr;  // "Copy pseudo colors to model"
  QAction* Setuserisolines1 = nullptr;        // "Set user isolines"
  void Graphics1Click();  // the submenu opens
  void Smoothnessdegree1Click();
  void Highqualityisolines1Click();
  void Axisbehind1Click();
  // The tick of "Axis behind" given to the model section, the contour view and the
  // polygon chart (the project file brings the tick back).
  void ApplyAxisBehind();
  void Copypseudocolorstomodel1Click();
  void Setuserisolines1Click();
  // The isolines window shown modally; true when closed with "Apply". Replaceable for
  // tests.
  static bool (*RunIsolinesDialog)(QDialog& dialog);

 private:
  TMainForm& form_;
};

}  // namespace qv
