#pragma once

#include <QObject>
#include <memory>
#include <vector>

#include "mainwindow/ui/main_form.h"

// The a-priori boundaries of the main window: the "Set boundaries" tool window, the
// lines drawn over the model views with the mouse (or an isoline of the contour view
// taken over), the ".bnd" files, the smoothing between boundaries, and the isoline
// table the contour view puts on the clipboard outside the boundary mode. The lines
// themselves are the state's (`boundaries.Lines`).
class QMouseEvent;
class QToolButton;
class QWidget;

namespace qv {

class BoundaryViewHost;

class TBoundaryMenus : public QObject {
  Q_OBJECT

 public:
  // Builds the tool window (hidden) and takes the two model views' hooks.
  explicit TBoundaryMenus(TMainForm& form);
  ~TBoundaryMenus() override;

  // The floating tool window of the boundaries, and its buttons: the mode (2), add or
  // end a line (3, pressed while a line is drawn), remove all (4), save (5), load (6),
  // smooth cells between boundaries (8).
  QWidget* abcToolWindow1 = nullptr;
  QToolButton* abcToolbarButton2 = nullptr;
  QToolButton* abcToolbarButton3 = nullptr;
  QToolButton* abcToolbarButton4 = nullptr;
  QToolButton* abcToolbarButton5 = nullptr;
  QToolButton* abcToolbarButton6 = nullptr;
  QToolButton* abcToolbarButton8 = nullptr;
  // One chart series per line of the state's boundaries, in its order, on the chart of
  // the current model view.
  std::vector<platform::LineSeries*> BoundaryLines;
  // The isoline traced by a Ctrl+click on the contour view (created on first use).
  platform::LineSeries* IsolineSeries = nullptr;
  void Setboundaries1Click();
  void abcToolbarButton2Click();
  void abcToolbarButton3Click();
  void abcToolbarButton4Click();
  void abcToolbarButton5Click();
  void abcToolbarButton6Click();
  void abcToolbarButton8Click();
  // The boundary lines and the rubber band onto the chart of the current model view
  // (while the mode is on).
  void ChangeBModelmode();
  // The series of BoundaryLines made to match the state's lines.
  void SyncBoundarySeries();
  // The contour view's mouse-down: boundary points, isolines taken over as boundaries,
  // and the isoline table on the clipboard.
  void PseudoSection2d3MouseDown(QMouseEvent& event);
  // The lines of at least two points, as the calculation and the engine task take them.
  ararofcomplexM GetBoundaryPoints() const;
  // The isoline as a text table on the clipboard; geo: its geographic points or none.
  void CopyIsolineToClipboard(const arofcomplexM& polyline, const std::vector<PlanPoint>& geo,
                              double value);
  // "Add new boundary" is pressed: a line is being drawn (the last one).
  bool BoundaryDrawing() const;
  // The rubber band from the last point of the line being drawn to (x, z); false when
  // there is no point to draw it from.
  bool TrackBoundaryLine(double x, double z);
  // Appends a point to the line being drawn; finish: a right click ends the line.
  void AddBoundaryPoint(double x, double z, bool finish);
  // "Set by mouse": the boundary mode and "Add new boundary" on for a line that becomes
  // the surface when its right click ends it. False without a model.
  bool StartTopographyDrawing();
  // Esc while "Set by mouse" draws: the line is dropped and the surface stays as it was.
  // False when no surface is being drawn.
  bool CancelTopographyDrawing();
  // The boundary files' dialog (the model files' dialog by default); replaceable for
  // tests. False: cancelled.
  static bool (*RunBoundaryFileDialog)(TMainForm& form, TMainForm::ModelFileDialog& dialog);

 private:
  TMainForm& form_;
  // The model views' hooks of the boundary tool.
  std::unique_ptr<BoundaryViewHost> viewHost_;
};

}  // namespace qv
