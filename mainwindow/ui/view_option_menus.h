#pragma once

#include <QObject>
#include <Qt>
// The view options of the main menu: the picture settings, the depth labels in absolute
// elevations, equal axis scales, the smooth section, the underwater values and the
// water body drawn under the contour view; and the window's two shortcuts.
class QPainter;

class QAction;
class QMenu;

namespace qv {

class TMainForm;

class TViewOptionMenus : public QObject {
  Q_OBJECT

 public:
  explicit TViewOptionMenus(TMainForm& form);

  // smooth section, the water body on the contour view and the underwater values
  QAction* Outputsettings1 = nullptr;       // Graphics: "Bitmap output settings"
  QAction* Realtopocoordinates1 = nullptr;  // "Absolute coordinates"
  QAction* XZscale1 = nullptr;              // "X:Z=1:1 scale"
  QAction* Smoothsection1 = nullptr;        // Model: "Smooth-section"
  QAction* invertwater1 = nullptr;          // Underwater options: "invert"
  QAction* sublayersnumber1 = nullptr;      // "sublayers number "
  QAction* waterresistivity1 = nullptr;     // "resistivity"
  void Outputsettings1Click();
  void Realtopocoordinates1Click();
  void XZscale1Click();
  void invertwater1Click();
  void sublayersnumber1Click();
  void waterresistivity1Click();
  // Paints the water body of an underwater survey under the contour view's series.
  void PseudoSection2d3BeforeDrawSeries(QPainter& canvas);
  // The window's shortcuts ahead of the controls: Ctrl+A zoom of the model section,
  // Ctrl+Z undo. True when the key was taken.
  bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);

 private:
  TMainForm& form_;
};

}  // namespace qv
