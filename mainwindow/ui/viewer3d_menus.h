#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "viewer3d/viewer_main_link.h"

// The main window's "3D fence diagram": the current model goes into row 1 of the 3D
// sections viewer, the viewer is shown modally, and the line of row 1 and the viewer's
// model files come back into the main window (its project keeps them).

class QAction;

namespace qv {

class MapBackground;
class TMainForm;
class Tsect3dfrm;

class TViewer3DMenus : public QObject {
  Q_OBJECT

 public:
  explicit TViewer3DMenus(TMainForm& form);
  ~TViewer3DMenus() override;

  QAction* N3Dsections1 = nullptr;  // Model > "3D fence diagram"

  // Only with data or a survey: fills the viewer, shows it and takes row 1's line and
  // the model files of rows 2 on back.
  void N3Dsections1Click();
  // What the main window hands the viewer for row 1.
  CurrentLineInput CurrentLine() const;
  // New data or a new survey: the viewer's rows go, but for the emptied slice row.
  void ClearViewer();
  // The program's viewer window (made here when the program made none).
  Tsect3dfrm& Viewer();

  // Shows the viewer modally; replaceable by tests.
  static void (*RunViewer)(Tsect3dfrm& viewer);

 private:
  TMainForm& form_;
  Tsect3dfrm* own_ = nullptr;
  std::unique_ptr<MapBackground> map_;  // the aerial map behind the viewer's plan
};

// Registers the viewer window with the program's window factory.
void RegisterViewer3DWindow();

}  // namespace qv
