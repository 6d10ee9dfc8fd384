#pragma once

#include <QObject>

// "G-Res plot": the readings' resistances against their geometric factors in a window
// of their own; the water drawn over the model section; the release of the contour
// view's traced isoline; the user's cutting line dialog.
class QPainter;
namespace qv::platform {
class Chart;
}

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TOverlayMenus : public QObject {
  Q_OBJECT

 public:
  explicit TOverlayMenus(TMainForm& form);

  QAction* GResplot1 = nullptr;  // "G-Res plot" in View
  void GResplot1Click();
  // The water body over the model section (nothing without water); bound to the
  // section's after-draw.
  void drawwater(platform::Chart& chart, QPainter& painter);
  // The mouse release over the contour view frees the traced isoline.
  void PseudoSection2d3MouseUp();
  // "User defined cutting polygon" on a copy of the model section, modal; the line is
  // the state's. Falls back to "No cutting" when the line has fewer than two points.
  void ShowUserCuttingDialog();

 private:
  TMainForm& form_;
};

}  // namespace qv
