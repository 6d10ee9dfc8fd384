#pragma once

#include <QSplitter>
#include <QWidget>

#include "methods/gravimag.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "sections/ui/pseudo_section.h"

// "Gravity&Magnetic data": the observed and calculated gravity (left axis) and magnetic
// (right axis) curves along the line above a section pane in which the main window
// draws the density or magnetic model of the mesh inversion. A double click on the
// curves recomputes the responses of the polygon or layered model; Ctrl with a mouse
// release on the section gives it the main window's scale.
namespace qv {

// What the window needs of the main window; every call is answered there.
class GMWindowHost {
 public:
  virtual ~GMWindowHost() = default;
  virtual bool MeshMode() const = 0;
  // The polygon editor shows (polygon modelling).
  virtual bool PolygonMode() const = 0;
  virtual void ComputeGMResponse() = 0;
  // The layered model's gravity and magnetic response of the whole model.
  virtual void CalcLayeredGravMag() = 0;
  virtual void DrawGMData() = 0;
  // Resizes the window until its section has the main section's metres per pixel.
  virtual void SameScale(TPseudoSection2d& section) = 0;
};

class Tgmfrm : public QWidget, public GMCurveSink {
  Q_OBJECT

 public:
  explicit Tgmfrm(QWidget* parent = nullptr);

  // The main window's side of the window (not owned); none: a double click does nothing.
  GMWindowHost* Host = nullptr;

  QSplitter* abcBiSplit1 = nullptr;
  platform::Chart* Chart1 = nullptr;
  TPseudoSection2d* PseudoSection2d1 = nullptr;
  // The four curves in the order of gmcurve (observed and calculated gravity, observed
  // and calculated magnetic field).
  platform::LineSeries* Curves[4] = {};

  void Chart1DblClick();
  void PseudoSection2d1MouseUp(Qt::KeyboardModifiers modifiers);
  // Shows both panes (the section's share unlocked) or only the curves.
  void ShowSection(bool shown);

  // GMCurveSink
  void ClearCurves() override;
  void AddPoint(int curve, double x, double y) override;
  void ShowInLegend(int curve, bool shown) override;
};

}  // namespace qv
