#pragma once

#include <QObject>

// Two display options of the model views, each in the menu of its view: "DOI as
// transparence" in "Model" (the smooth block view fades its cells out by their
// depth-of-investigation index) and "Extra isolines color  settings " under View >
// "Model pane" (the setup of the other parameter's isolines over the contour view).
class QAction;

namespace qv {

class TMainForm;
class TPseudosetupForm;

class TModelViewMenus : public QObject {
  Q_OBJECT

 public:
  explicit TModelViewMenus(TMainForm& form);

  QAction* DOIastransparence1 = nullptr;  // "DOI as transparence"
  QAction* Isolinesetup1 = nullptr;       // "Extra isolines color  settings "

  // "DOI as transparence" is offered in the smooth block view while the calculation
  // object's DOI index grid has the shape of the model.
  bool DOITransparencyOffered() const;
  void DOIastransparence1Click();
  // The "Contour-section setup" of the other parameter's isolines, then a redraw; only
  // with IP in the contour view.
  void Isolinesetup1Click();
  // Shows that setup modally (replaced in tests).
  static void (*RunIsolineSetup)(TPseudosetupForm& form);

 private:
  TMainForm& form_;
};

}  // namespace qv
