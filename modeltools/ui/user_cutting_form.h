#pragma once

#include <QDialog>
#include <QToolButton>
#include <optional>

#include "engine/survey_records.h"
#include "numeric/arrays.h"
#include "state/main_state.h"

// "User defined cutting polygon": a copy of the main window's model section on which
// the user draws the lower boundary of the visible model, from one point of the model's
// outline (its left side, its topography or its right side) to another, or lets the
// dialog build it from where the data reach. Closing the dialog, in whatever way,
// makes the rounded line the applied cutting polygon.
namespace qv {

namespace platform {
class LineSeries;
}
class TTModelSection2d;

class Tctngfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tctngfrm(QWidget* parent = nullptr);
  ~Tctngfrm() override;

  TTModelSection2d* TModelSection2d1;
  platform::LineSeries* Series1;  // the points placed so far, in click order
  platform::LineSeries* Series2;  // the rubber band: the last point and the mouse
  QToolButton* SpeedButton3;      // "Remove polygon"
  QToolButton* SpeedButton4;      // "Create from data"

  // The lines the dialog draws and applies: the main window binds its own; by default
  // the dialog's.
  CuttingSettings* Cutting;
  // The readings "Create from data" reads; none: the command does nothing.
  const Asource* Sources = nullptr;

  // The outline a line starts and ends on, built by ShowModelSection.
  arofcomplexM ModelOutline;
  int StartSide = -1;
  int EndSide = -1;

  // Copies the mesh, the shown parameter, the topography and the look of `section`
  // and builds ModelOutline.
  void ShowModelSection(const TTModelSection2d& section);
  // Series1 from the stored line (the main window, before showing the dialog again).
  void ShowUserLine();

  struct OutlinePoint {
    int side = 0;  // outlineside::Left, Surface or Right
    double x = 0.0;
    double z = 0.0;
  };
  // The point of the outline nearest to the chart pixel, when it is nearer than 3
  // pixels.
  std::optional<OutlinePoint> SnapToModelOutline(const QPointF& pixel) const;

  void TModelSection2d1MouseDown(QMouseEvent& event);
  void TModelSection2d1MouseMove(QMouseEvent& event);
  void SpeedButton3Click();
  void SpeedButton4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QPointF PixelOf(double x, double z) const;
  QPointF ModelPointOf(const QPointF& pixel) const;
  complex LeftCorner() const;
  complex RightCorner() const;

  CuttingSettings own_;
};

}  // namespace qv
